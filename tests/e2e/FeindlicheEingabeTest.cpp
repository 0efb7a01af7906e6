// Hostile deliveries against the real programs: each case must end with the
// outcome it names, and the records a clean delivery stored before stay. The
// suite runs once per storage; what is stored is read through the server.
#include "Programmlauf.h"
#include "TestServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

namespace {

class Lieferung : public Programmlauf {
public:
    QString daten = lieferung + QStringLiteral("/ImportDaten");
    ServerOrt server{ordner};   // a file, or a schema of the test cluster
    QString db = server.ort();

    Lieferung() { serverNennen(db); }

    // A script as deliveries write it: CR LF, Windows-1252.
    void skript(const QString& name, const QByteArray& text)
    {
        QByteArray inhalt = text;
        inhalt.replace("\n", "\r\n");
        ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/") + name, inhalt);
    }

    Ergebnis lauf() { return starten(lieferung + QStringLiteral("/stammlader-batch"), {kommandozeile}); }

    QStringList verfahren()
    {
        const Ergebnis e = starten(QStringLiteral(DEXTRION_SERVER),
                                   {QStringLiteral("abfrage"), db, QStringLiteral("Verfahren"), QStringLiteral("--felder"),
                                    QStringLiteral("Kennung,Bezeichnung")});
        EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
        return e.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // What the run wrote: its console lines and its protocol file.
    QString protokoll(const Ergebnis& e) const
    {
        QString text = e.aus + e.fehler;
        // links are left alone: a link to a device could be read forever
        for (const QString& name :
             QDir(logs).entryList({QStringLiteral("Protokoll Import *.txt")}, QDir::Files | QDir::NoSymLinks)) {
            QFile f(logs + QLatin1Char('/') + name);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(f.readAll());
        }
        return text;
    }

    QString kommandozeile = QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs;
};

// Bytes without line ends that start no directive, record or part.
QByteArray Müll(int länge, bool zeilenenden)
{
    QRandomGenerator zufall(4711);
    QByteArray m;
    while (m.size() < länge) {
        const char c = char(zufall.bounded(256));
        if (!zeilenenden && (c == '\r' || c == '\n'))
            continue;
        if (c == '[' || c == '(' || c == '<')
            continue;
        m.append(c);
    }
    if (zeilenenden)
        m.replace('\n', "\n ");   // no line begins with a marker after trimming either
    return m;
}

// A comment line of the given size, written sparse so that it costs no disk.
void RiesigeZeile(const QString& pfad, qint64 größe, const QByteArray& davor, const QByteArray& danach)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(davor);
    f.write("(");
    ASSERT_TRUE(f.resize(davor.size() + größe));
    ASSERT_TRUE(f.seek(davor.size() + größe));
    f.write(")\r\n");
    f.write(danach);
}

const QByteArray Verfahren1 = "( $REV: 1 $ )\n[Verfahren]\nKennung=AUFN\nBezeichnung=Aufnahmesatz\n"
                              "[Verfahren]\nKennung=ENTL\nBezeichnung=Entlassungsanzeige\n";
const QStringList Gespeichert = {QStringLiteral("AUFN\tAufnahmesatz"), QStringLiteral("ENTL\tEntlassungsanzeige")};
const QByteArray NeuerSatz = "[Verfahren]\nKennung=NEU\nBezeichnung=Neu\n";
const QByteArray NeuerSatzCrLf = "( $REV: 1 $ )\r\n[Verfahren]\r\nKennung=NEU\r\nBezeichnung=Neu\r\n";

// A line of hundreds of megabytes; under the sanitizers every byte costs more.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 RiesigeZeileMB = 32;
#else
constexpr qint64 RiesigeZeileMB = 200;
#endif

struct Fall {
    const char* name;
    std::function<void(Lieferung&)> vorbereiten;   // the second delivery
    int code;                                        // exit code of the run
    QStringList texte;                               // in its console lines or protocol
    bool neuerSatz;                                  // "NEU" was stored
    bool nurLeser = false;                           // the hostile part never reaches the server
};

void PrintTo(const Fall& f, std::ostream* os) { *os << f.name; }

class FeindlicheEingabe : public testing::TestWithParam<Fall> {};

TEST_P(FeindlicheEingabe, EndsAsNamedAndKeepsWhatWasStored)
{
    const Fall& fall = GetParam();
    if (fall.nurLeser && MitPostgres())
        GTEST_SKIP() << "the hostile part stays in the script reader; the run with the embedded server covers it";
    Lieferung l;
    const QString katalog = l.ordner.schreiben(
        QStringLiteral("katalog.json"),
        R"({"klassen": [{"name": "Verfahren", "identifikation": ["Kennung"],
            "felder": [{"name": "Kennung"}, {"name": "Bezeichnung"}]}]})");
    l.admin({QStringLiteral("anlegen"), l.db, katalog});
    l.admin({QStringLiteral("setzen"), l.db, QStringLiteral("version"), QStringLiteral("3.24.0.1")});
    l.ordner.schreiben(QStringLiteral("Lieferung/DXImport.cfg"), "ImportName:DXImport_20261201\r\n");
    l.skript(QStringLiteral("ImportStammDaten.kon"), "( $REV: 1 $ )\n(#INCLUDE Verfahren.kon)\n");
    l.skript(QStringLiteral("Verfahren.kon"), Verfahren1);
    const Ergebnis erst = l.lauf();
    ASSERT_EQ(erst.code, 0) << erst.aus.toStdString();
    ASSERT_EQ(l.verfahren(), Gespeichert);
    QDir(l.logs).removeRecursively();
    QDir().mkpath(l.logs);

    fall.vorbereiten(l);
    const Ergebnis e = l.lauf();
    const QString text = l.protokoll(e);
    EXPECT_EQ(e.code, fall.code) << text.toStdString();
    for (const QString& t : fall.texte)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    const QStringList nachher = l.verfahren();
    for (const QString& satz : Gespeichert)
        EXPECT_TRUE(nachher.contains(satz)) << satz.toStdString();
    EXPECT_EQ(nachher.contains(QStringLiteral("NEU\tNeu")), fall.neuerSatz);
}

const QByteArray Haupt2 = "( $REV: 2 $ )\n(#INCLUDE Verfahren.kon)\n";

INSTANTIATE_TEST_SUITE_P(
    Lieferungen, FeindlicheEingabe,
    testing::Values(
        Fall{"MuellAlsFeldzeile",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"), Haupt2);
                 l.skript(QStringLiteral("Verfahren.kon"),
                          "( $REV: 2 $ )\n[Verfahren]\nKennung=AUFN\n" + Müll(65536, false) + "\n" + NeuerSatz);
             },
             1, {QStringLiteral("Fehler ")}, false},
        Fall{"MuellOhneSatzkopf",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"), Haupt2);
                 l.skript(QStringLiteral("Verfahren.kon"), "( $REV: 2 $ )\n" + Müll(65536, true) + "\n" + NeuerSatz);
             },
             0, {}, true},
        Fall{"ZeileVonHundertenMB",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"), Haupt2);
                 RiesigeZeile(l.daten + QStringLiteral("/Verfahren.kon"), RiesigeZeileMB << 20, "( $REV: 2 $ )\r\n",
                              "[Verfahren]\r\nKennung=NEU\r\nBezeichnung=Neu\r\n");
             },
             0, {}, true, true},
        Fall{"ZyklischeEinbindung",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"), Haupt2);
                 l.skript(QStringLiteral("Verfahren.kon"), "( $REV: 2 $ )\n(#INCLUDE Verfahren.kon)\n" + NeuerSatz);
             },
             1, {QStringLiteral("Zyklische Einbindung: Die Datei Verfahren.kon bindet die Datei Verfahren.kon ein")}, false},
        Fall{"EinbindungMitPunktPunkt",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"),
                          "( $REV: 2 $ )\n(#INCLUDE ..\\Extra\\Neu.kon)\n(#INCLUDE ..\\..\\..\\..\\nirgends\\x.kon)\n");
                 l.ordner.schreiben(QStringLiteral("Lieferung/Extra/Neu.kon"), NeuerSatzCrLf);
             },
             0, {}, true},
        Fall{"AbsoluterPfad",
             [](Lieferung& l) {
                 const QString neu = l.ordner.schreiben(QStringLiteral("anderswo/Neu.kon"), NeuerSatzCrLf);
                 l.skript(QStringLiteral("ImportStammDaten.kon"), "( $REV: 2 $ )\n(#INCLUDE " + neu.toUtf8() + ")\n");
             },
             0, {}, true},
        Fall{"AnfuehrungszeichenImNamen",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("Neu \"A\".kon"), "( $REV: 1 $ )\n" + NeuerSatz);
                 l.skript(QStringLiteral("ImportStammDaten.kon"),
                          "( $REV: 2 $ )\n(#INCLUDE \"Verfahren.kon\")\n(#INCLUDE Neu \"A\".kon)\n(#INCLUDE ')\n");
             },
             0, {}, true},
        Fall{"UnlesbareDatei",
             [](Lieferung& l) {
                 // a folder where the script should be fails to open for everyone, root included
                 l.skript(QStringLiteral("ImportStammDaten.kon"), "( $REV: 2 $ )\n(#INCLUDE Neu.kon)\n(#INCLUDE Verfahren.kon)\n");
                 QDir().mkpath(l.daten + QStringLiteral("/Neu.kon"));
                 l.skript(QStringLiteral("Verfahren.kon"), "( $REV: 2 $ )\n" + NeuerSatz);
             },
             0, {}, true},
        Fall{"SchreibgeschuetzterLogOrdner",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"), Haupt2);
                 l.skript(QStringLiteral("Verfahren.kon"), "( $REV: 2 $ )\n" + NeuerSatz);
                 l.kommandozeile = QStringLiteral("S:localhost P:NCACN_IP_TCP L:/proc");
             },
             0, {QStringLiteral("Protokollordner nicht beschreibbar: /proc/")}, true},
        Fall{"VollerLogOrdner",
             [](Lieferung& l) {
                 l.skript(QStringLiteral("ImportStammDaten.kon"), Haupt2);
                 l.skript(QStringLiteral("Verfahren.kon"), "( $REV: 2 $ )\n" + NeuerSatz);
                 // every name the protocol file may get in the next minutes leads to a full device
                 const QDateTime jetzt = QDateTime::currentDateTime();
                 for (int s = -5; s < 600; ++s)
                     QFile::link(QStringLiteral("/dev/full"),
                                 l.logs + jetzt.addSecs(s).toString(QStringLiteral("'/Protokoll Import 'dd.MM.yyyy HH mm ss'.txt'")));
             },
             1, {QStringLiteral("nicht schreiben")}, false}),
    [](const testing::TestParamInfo<Fall>& info) { return std::string(info.param.name); });

} // namespace
