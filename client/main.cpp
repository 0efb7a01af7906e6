// dextrion-client: stands in for the installed Dextrion client. It runs until
// it is ended or its user is logged off, and publishes its logon so that
// "quiLOGAComClient.LocalSession" can see it.
#include "ClientAnmeldung.h"
#include "Fehler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <csignal>

using namespace stammlader;
using namespace stammlader::client;

namespace {

volatile std::sig_atomic_t g_endeSignal = 0;

void endeSignal(int) { g_endeSignal = 1; }

bool benutzerGültig(const QString& name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c == QLatin1Char('='))
            return false;
    return true;
}

const char* const hilfe = R"(Aufruf: dextrion-client --benutzer NAME [--anmelden-nach SEKUNDEN]

Dextrion-Client: meldet einen Benutzer an und stellt seine lokale Sitzung bereit,
bis er beendet oder der Benutzer abgemeldet wird.

Optionen:
  --benutzer NAME            anzumeldender Benutzer
  --anmelden-nach SEKUNDEN   erst nach so vielen Sekunden anmelden (Vorgabe 0)
  -h, --help                 diese Hilfe

Stammlader nimmt die Verbindung eines laufenden Clients nur, wenn er als
"quiLOGA Dextrion Client.exe" in einem Client-Ordner neben oder unter dessen
quiLOGA.ini liegt. Ohne laufenden Client fragt das Fenster stammlader beim
ersten "Starten" nach dem Server.
)";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dextrion-client"));
    QTextStream aus(stdout);
    QTextStream fehler(stderr);

    // The help and the faults are the program's own: Qt's parser would speak English.
    QCommandLineParser parser;
    const QCommandLineOption hilfeOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(hilfeOption);
    const QCommandLineOption benutzerOption(QStringLiteral("benutzer"), QStringLiteral("Anzumeldender Benutzer."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption nachOption(QStringLiteral("anmelden-nach"),
                                        QStringLiteral("Erst nach so vielen Sekunden anmelden (Vorgabe 0)."),
                                        QStringLiteral("SEKUNDEN"), QStringLiteral("0"));
    parser.addOption(benutzerOption);
    parser.addOption(nachOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unbekannt = parser.unknownOptionNames();
        if (!unbekannt.isEmpty()) {
            const QString name = unbekannt.front();
            fehler << "dextrion-client: unbekannte Option '" << (name.size() == 1 ? "-" : "--") << name << "'\n";
        }
        else
            fehler << "dextrion-client: einer Option fehlt ihr Wert\n";
        fehler << "Hilfe: dextrion-client --help\n";
        return 2;
    }
    if (parser.isSet(hilfeOption)) {
        aus << QString::fromUtf8(hilfe);
        return 0;
    }

    const QString benutzer = parser.value(benutzerOption);
    if (!benutzerGültig(benutzer)) {
        fehler << "dextrion-client: --benutzer NAME fehlt oder ist ungültig\n";
        return 2;
    }
    bool zahl = false;
    const double nach = parser.value(nachOption).toDouble(&zahl);
    if (!zahl || nach < 0 || nach > 86400) {
        fehler << "dextrion-client: --anmelden-nach erwartet Sekunden von 0 bis 86400\n";
        return 2;
    }

    struct sigaction sa {};
    sa.sa_handler = endeSignal;
    sigemptyset(&sa.sa_mask);
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);

    const qint64 prozess = QCoreApplication::applicationPid();
    bool angemeldet = false;
    int rückgabe = 0;

    QTimer anmelden;
    anmelden.setSingleShot(true);
    QObject::connect(&anmelden, &QTimer::timeout, [&] {
        if (g_endeSignal)
            return;
        try {
            AnmeldungVeröffentlichen({prozess, benutzer, QString::fromUtf16(ClientVersion)});
            angemeldet = true;
            aus << "Angemeldet: " << benutzer << Qt::endl;
        } catch (const Fehler& f) {
            fehler << "dextrion-client: " << f.text() << Qt::endl;
            rückgabe = 1;
            app.quit();
        }
    });
    if (nach > 0)
        aus << "Anmeldung in " << nach << " s: " << benutzer << Qt::endl;
    anmelden.start(int(nach * 1000));

    // The logoff arrives as the withdrawn file; a signal ends the client too.
    QTimer wache;
    QObject::connect(&wache, &QTimer::timeout, [&] {
        if (g_endeSignal) {
            if (angemeldet)
                AnmeldungZurückziehen(prozess);
            app.quit();
            return;
        }
        if (!angemeldet)
            return;
        std::optional<ClientAnmeldung> a;
        try {
            a = AnmeldungLesen();
        } catch (const Fehler&) {
        }
        if (!a || a->prozess != prozess) {
            aus << "Abgemeldet: " << benutzer << Qt::endl;
            app.quit();
        }
    });
    wache.start(100);

    const int ergebnis = app.exec();
    return rückgabe ? rückgabe : ergebnis;
}
