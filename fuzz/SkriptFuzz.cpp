// Import scripts, carried out against an embedded server that already holds
// records. The input is one or more files: "(#DATEI name)" on a line of its
// own starts the next file (a comment to the script reader). Whatever the
// scripts say, nothing stored before may be lost, and a run that reports
// success has written its end block.
#include "FuzzHilfe.h"

#include "Fehler.h"
#include "Fortschritt.h"
#include "Importdienst.h"
#include "ObjektFabrik.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "Uhr.h"
#include "Wert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace stammlader;

namespace {

class StilleAnzeige : public import::Fortschrittsanzeige {
public:
    void FortschrittAnzeigen(int, const QString&) override {}
};

struct Vorlage {
    QTemporaryDir ordner;
    QString db;
    std::map<QString, int> bestand;   // stored objects per class before any input
};

const QStringList Klassen = {QStringLiteral("Verfahren"), QStringLiteral("Schluessel"),
                             QStringLiteral("Kostentraeger"), QStringLiteral("Fachabteilung"),
                             QStringLiteral("ImportProtokoll")};

int Anzahl(objektserver::ServerSession& session, const QString& klasse)
{
    auto objekt = session.CreateObject(klasse);
    objekt->OpenRecordSet(QString());
    int n = 0;
    while (!objekt->Eof()) {
        ++n;
        objekt->MoveNext();
    }
    objekt->CloseRecordSet();
    return n;
}

QByteArray DateiLesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void DateiSchreiben(const QString& pfad, const QByteArray& inhalt)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size())
        std::abort();
}

QString Demo(const char* name) { return QStringLiteral(DEMO_ORDNER "/lieferung/ImportDaten/") + QLatin1String(name); }

TestUhr& Zeit()
{
    static TestUhr uhr{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC)};
    return uhr;
}

// A server with the demo catalogue that holds part of the demo delivery.
Vorlage& Bestand()
{
    static Vorlage* v = [] {
        auto* neu = new Vorlage;
        neu->db = neu->ordner.filePath(QStringLiteral("vorlage.db"));
        objektserver::Speicher::Anlegen(neu->db, DateiLesen(QStringLiteral(DEMO_ORDNER "/katalog.json")), QString());
        const QString daten = neu->ordner.filePath(QStringLiteral("ImportDaten"));
        DateiSchreiben(daten + QStringLiteral("/Verfahren.kon"), DateiLesen(Demo("Verfahren.kon")));
        DateiSchreiben(daten + QStringLiteral("/Kataloge/Bundesland.kon"), DateiLesen(Demo("Kataloge/Bundesland.kon")));
        DateiSchreiben(daten + QStringLiteral("/ImportStammDaten.kon"),
                       "( $REV: 1 $ )\r\n(#INCLUDE Verfahren.kon)\r\n(#INCLUDE Kataloge\\*.kon)\r\n");
        {
            objektserver::ServerSession session(neu->db);
            session.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
            server::LeereObjektFabrik fabrik;
            import::Importdienst dienst(fabrik);
            StilleAnzeige anzeige;
            dienst.setzeFortschrittsanzeige(&anzeige);
            dienst.ImportDurchführen(session, daten + QStringLiteral("/ImportStammDaten.kon"),
                                     neu->ordner.filePath(QStringLiteral("vorlage.log")), Wert::nichtAngegeben(), true,
                                     Wert::nichtAngegeben(), true);
            for (const QString& k : Klassen)
                neu->bestand[k] = Anzahl(session, k);
        }
        if (neu->bestand[QStringLiteral("Verfahren")] == 0)
            std::abort();   // the stored records are what the run must keep
        return neu;
    }();
    return *v;
}

// A file name the input may choose, kept inside the delivery folder.
QString Dateiname(QByteArray name)
{
    QByteArray sauber;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')
            sauber += c;
    if (sauber.isEmpty() || sauber.startsWith('.'))
        sauber.prepend('x');
    return QString::fromLatin1(sauber.left(40));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    SetzeProgrammUhr(&Zeit());
    Bestand();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t größe)
{
    const Vorlage& vorlage = Bestand();
    QTemporaryDir lauf;
    const QString db = lauf.filePath(QStringLiteral("server.db"));
    QFile::copy(vorlage.db, db);
    const QString ordner = lauf.filePath(QStringLiteral("ImportDaten"));
    QDir().mkpath(ordner + QStringLiteral("/Kataloge"));

    // split into files
    const QByteArray roh = Eingabe(daten, größe);
    QString name = QStringLiteral("ImportStammDaten.kon");
    QByteArray inhalt;
    std::map<QString, QByteArray> dateien;
    for (const QByteArray& zeile : roh.split('\n')) {
        if (zeile.startsWith("(#DATEI ")) {
            dateien[name] += inhalt;
            inhalt.clear();
            QByteArray n = zeile.mid(8);
            const bool unten = n.startsWith("Kataloge\\");
            n = n.mid(unten ? 9 : 0);
            n = n.left(n.indexOf(')'));
            name = (unten ? QStringLiteral("Kataloge/") : QString()) + Dateiname(n);
            continue;
        }
        inhalt += zeile + '\n';
    }
    inhalt.chop(1);
    dateien[name] += inhalt;
    for (const auto& [n, text] : dateien)
        DateiSchreiben(ordner + QLatin1Char('/') + n, text);

    objektserver::ServerSession session(db);
    session.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
    server::LeereObjektFabrik fabrik;
    import::Importdienst dienst(fabrik);
    StilleAnzeige anzeige;
    dienst.setzeFortschrittsanzeige(&anzeige);
    const QString log = lauf.filePath(QStringLiteral("Stammlader.Log"));
    bool ergebnis = false;
    bool fehler = false;
    try {
        ergebnis = dienst.ImportDurchführen(session, ordner + QStringLiteral("/ImportStammDaten.kon"), log,
                                            Wert::nichtAngegeben(), true, Wert::nichtAngegeben(), true);
    } catch (const Fehler& f) {
        fehler = true;
        PRUEFEN(f.nummer() == -90000 && f.text().startsWith(QStringLiteral("Service Import : Fehler beim Import der Datei ")),
                QStringLiteral("%1 %2").arg(f.nummer()).arg(f.text()));
    }
    if (ergebnis) {
        PRUEFEN(DateiLesen(log).contains("--- Ende der Importfunktion ---"), QStringLiteral("no end block"));
        PRUEFEN(dienst.GelesenSätze >= 0, QString::number(dienst.GelesenSätze));
    } else if (!fehler) {
        PRUEFEN(dienst.GelesenSätze == -1 || dienst.GelesenSätze == -2, QString::number(dienst.GelesenSätze));
    }
    for (const QString& k : Klassen) {
        const int vorher = vorlage.bestand.at(k);
        const int nachher = Anzahl(session, k);
        PRUEFEN(nachher >= vorher, QStringLiteral("%1: %2 stored before, %3 after").arg(k).arg(vorher).arg(nachher));
    }
    return 0;
}
