// The journal as the people who look after master data use it from the
// command line: who imported each file where and how long it took, JSON
// lines for scripts, and one file imported again; on both storages.
#include "AngehaltenerLauf.h"
#include "Berichtlesen.h"
#include "Programmlauf.h"
#include "TestServer.h"

#include "Datenbank.h"
#include "DatenbankOeffnen.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

namespace {

QString anmeldename()
{
    const passwd* konto = ::getpwuid(::geteuid());
    return konto ? QString::fromLocal8Bit(konto->pw_name) : QString();
}

const QString Haupt = QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Kassen.kon)\n");

QString kassen(int revision, const QString& name)
{
    return QStringLiteral("( $REV: %1 $ )\n[Kostenträger]\nIK=101\nName=%2\nBetten=250\n[Kostenträger]\nIK=102\nName=Zweite\n")
        .arg(revision)
        .arg(name);
}

class JournalPflege : public ::testing::Test, protected Programmlauf {
protected:
    ServerOrt serverOrt{ordner};   // a file, or a schema of the test cluster in the run against PostgreSQL
    QString db = serverOrt.ort();

    void SetUp() override
    {
        serverAnlegen(db, R"({"klassen": [
            {"name": "Kostentraeger", "bezeichnungen": ["Kostenträger"], "identifikation": ["IK"],
             "felder": [{"name": "IK"}, {"name": "Name"}, {"name": "Betten", "typ": "Long"}]}]})");
        admin({QStringLiteral("dauerauftrag"), db, QStringLiteral("STATUS_PRÜFEN")});
        liefern(1, QStringLiteral("Erste"));
    }

    // The delivery; the files made a day old, as a copy that keeps times leaves them.
    void liefern(int revision, const QString& name)
    {
        lieferungSchreiben({{QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
                            {QStringLiteral("ImportDaten/Kassen.kon"), kassen(revision, name)}});
        for (const char* datei : {"ImportDaten/ImportStammDaten.kon", "ImportDaten/Kassen.kon"}) {
            QFile f(lieferung + QLatin1Char('/') + QLatin1String(datei));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
    }

    Ergebnis batch(QStringList argumente = {})
    {
        argumente << QStringLiteral("S:localhost") << QStringLiteral("P:NCACN_IP_TCP") << QStringLiteral("L:") + logs;
        return starten(lieferung + QStringLiteral("/stammlader-batch"), argumente);
    }
    Ergebnis server(const QStringList& argumente) { return starten(QStringLiteral(DEXTRION_SERVER), argumente); }

    // One JSON object per line, each line whole.
    static std::vector<QJsonObject> jsonZeilen(const Ergebnis& e)
    {
        EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
        EXPECT_TRUE(e.aus.endsWith(QLatin1Char('\n')));
        std::vector<QJsonObject> objekte;
        for (const QString& zeile : e.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QJsonParseError fehler;
            const QJsonDocument doc = QJsonDocument::fromJson(zeile.toUtf8(), &fehler);
            EXPECT_EQ(fehler.error, QJsonParseError::NoError) << zeile.toStdString();
            EXPECT_TRUE(doc.isObject()) << zeile.toStdString();
            objekte.push_back(doc.object());
        }
        return objekte;
    }
    QJsonObject journalSatz(const QString& datei)
    {
        for (const QJsonObject& o : jsonZeilen(server({QStringLiteral("journal"), db, QStringLiteral("--json")})))
            if (o[QLatin1String("Datei")].toString() == datei)
                return o;
        ADD_FAILURE() << "no journal record of " << datei.toStdString();
        return {};
    }
    QJsonObject bericht(const QString& name) { return BerichtLesen(ordner.datei(name)); }
};

} // namespace

TEST_F(JournalPflege, TheJournalShowsWhoImportedEachFileWhereWithWhatAndHowLongAsTextAndAsJsonLines)
{
    const Ergebnis lauf = batch();
    ASSERT_EQ(lauf.code, 0) << lauf.aus.toStdString() << lauf.fehler.toStdString();

    const Ergebnis roh = server({QStringLiteral("journal"), db, QStringLiteral("--json")});
    EXPECT_TRUE(roh.aus.startsWith(QStringLiteral("{\"Nummer\":1,\"Datei\":"))) << "fields in their order";
    const std::vector<QJsonObject> journal = jsonZeilen(roh);
    ASSERT_EQ(journal.size(), 2u);
    const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    for (const QJsonObject& satz : journal) {
        SCOPED_TRACE(satz[QLatin1String("Datei")].toString().toStdString());
        EXPECT_EQ(satz[QLatin1String("Benutzer")].toString(), anmeldename());
        EXPECT_EQ(satz[QLatin1String("Rechner")].toString(), QSysInfo::machineHostName());
        EXPECT_TRUE(satz[QLatin1String("Programmversion")].toString().startsWith(QStringLiteral("Stammlader ")));
        EXPECT_TRUE(satz[QLatin1String("DauerMs")].isDouble());
        EXPECT_GE(satz[QLatin1String("DauerMs")].toDouble(), 0);
        EXPECT_TRUE(satz[QLatin1String("SammelDatei")].isBool());
        EXPECT_TRUE(iso.match(satz[QLatin1String("ZeitpunktEnde")].toString()).hasMatch())
            << satz[QLatin1String("ZeitpunktEnde")].toString().toStdString();
        EXPECT_EQ(satz[QStringLiteral("Prüfsumme")].toString().size(), 64);
        EXPECT_EQ(satz[QLatin1String("NeuEinlesen")], QJsonValue(false));
        EXPECT_TRUE(satz[QLatin1String("NeuEinlesenVon")].isNull());
    }
    const QJsonObject kassenSatz = journalSatz(QStringLiteral("Kassen.kon"));
    EXPECT_EQ(kassenSatz[QLatin1String("Dateigroesse")].toDouble(),
              double(QFileInfo(lieferung + QStringLiteral("/ImportDaten/Kassen.kon")).size()));
    EXPECT_TRUE(iso.match(kassenSatz[QLatin1String("Dateizeit")].toString()).hasMatch());

    // The text form has the same fields, TAB between them.
    const Ergebnis text = server({QStringLiteral("journal"), db, QStringLiteral("--felder"),
                                  QStringLiteral("Datei,Benutzer,Rechner,NeuEinlesen")});
    EXPECT_EQ(text.code, 0) << text.fehler.toStdString();
    EXPECT_TRUE(text.aus.contains(QStringLiteral("Kassen.kon\t") + anmeldename() + QLatin1Char('\t')
                                  + QSysInfo::machineHostName() + QStringLiteral("\tFalse\n")))
        << text.aus.toStdString();

    // Objects as JSON lines: texts as they are stored, numbers as numbers.
    const std::vector<QJsonObject> kassen = jsonZeilen(server({QStringLiteral("abfrage"), db, QStringLiteral("Kostentraeger"),
                                                              QStringLiteral("--felder"), QStringLiteral("IK,Name,Betten"),
                                                              QStringLiteral("--json")}));
    ASSERT_EQ(kassen.size(), 2u);
    EXPECT_EQ(kassen[0], (QJsonObject{{QStringLiteral("IK"), QStringLiteral("101")},
                                      {QStringLiteral("Name"), QStringLiteral("Erste")},
                                      {QStringLiteral("Betten"), 250}}));
    EXPECT_EQ(kassen[1][QLatin1String("Betten")], QJsonValue());
}

TEST_F(JournalPflege, TextsWithQuotesBackslashesTabsAndUmlautsComeBackExactlyFromTheJsonLines)
{
    const QString name = QStringLiteral("Kasse \"Nord\" \\ Süd\tTab €");
    liefern(1, name);
    const Ergebnis lauf = batch();
    ASSERT_EQ(lauf.code, 0) << lauf.aus.toStdString() << lauf.fehler.toStdString();
    const Ergebnis e = server({QStringLiteral("abfrage"), db, QStringLiteral("Kostentraeger"), QStringLiteral("IK = '101'"),
                               QStringLiteral("--felder"), QStringLiteral("Name"), QStringLiteral("--json")});
    EXPECT_EQ(e.aus, QStringLiteral("{\"Name\":\"Kasse \\\"Nord\\\" \\\\ Süd\\tTab €\"}\n"));
    const std::vector<QJsonObject> zeilen = jsonZeilen(e);
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0][QLatin1String("Name")].toString(), name);
}

TEST_F(JournalPflege, AMarkedFileIsImportedAgainByTheNextRunWhichSaysSoAndClearsTheMark)
{
    const Ergebnis erst = batch({QStringLiteral("--bericht"), ordner.datei(QStringLiteral("erst.json"))});
    ASSERT_EQ(erst.code, 0) << erst.aus.toStdString() << erst.fehler.toStdString();
    const QJsonObject b1 = bericht(QStringLiteral("erst.json"));
    EXPECT_EQ(b1[QLatin1String("benutzer")].toString(), anmeldename());
    EXPECT_EQ(b1[QLatin1String("rechner")].toString(), QSysInfo::machineHostName());
    EXPECT_TRUE(DateiImBericht(b1, QStringLiteral("Kassen.kon"))[QLatin1String("dauer_ms")].isDouble());

    // A corrected file under the same revision is not imported by itself.
    liefern(1, QStringLiteral("Erste korrigiert"));
    const Ergebnis ohne = batch();
    EXPECT_EQ(ohne.code, 0);
    EXPECT_TRUE(ohne.aus.contains(QStringLiteral("Import wurde bereits ausgeführt am:"))) << ohne.aus.toStdString();

    const Ergebnis markiert = server({QStringLiteral("journal"), db, QStringLiteral("--neu-einlesen"), QStringLiteral("kassen.KON")});
    EXPECT_EQ(markiert.code, 0) << markiert.fehler.toStdString();
    EXPECT_EQ(markiert.aus, QStringLiteral("Zum erneuten Einlesen markiert: Kassen.kon\n"));
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("NeuEinlesen")], QJsonValue(true));
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("NeuEinlesenVon")].toString(), anmeldename());

    const Ergebnis wieder = batch({QStringLiteral("--bericht"), ordner.datei(QStringLiteral("wieder.json"))});
    ASSERT_EQ(wieder.code, 0) << wieder.aus.toStdString() << wieder.fehler.toStdString();
    EXPECT_TRUE(wieder.aus.contains(QStringLiteral("Zum erneuten Einlesen markiert: Kassen.kon"))) << wieder.aus.toStdString();
    const QJsonObject k = DateiImBericht(bericht(QStringLiteral("wieder.json")), QStringLiteral("Kassen.kon"));
    EXPECT_EQ(k[QLatin1String("entscheidung")].toString(), QStringLiteral("importieren"));
    EXPECT_EQ(k[QLatin1String("grund")].toString(), QStringLiteral("Zum erneuten Einlesen markiert: Kassen.kon"));
    EXPECT_EQ(k[QLatin1String("gelesen")].toInt(), 2);
    EXPECT_EQ(k[QLatin1String("journal_vorher")][QLatin1String("neu_einlesen")], QJsonValue(true));
    EXPECT_EQ(k[QLatin1String("journal_vorher")][QLatin1String("benutzer")].toString(), anmeldename());
    const std::vector<QJsonObject> namen = jsonZeilen(server({QStringLiteral("abfrage"), db, QStringLiteral("Kostentraeger"),
                                                             QStringLiteral("IK = '101'"), QStringLiteral("--felder"),
                                                             QStringLiteral("Name"), QStringLiteral("--json")}));
    ASSERT_EQ(namen.size(), 1u);
    EXPECT_EQ(namen[0][QLatin1String("Name")].toString(), QStringLiteral("Erste korrigiert"));
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("NeuEinlesen")], QJsonValue(false));

    const Ergebnis danach = batch();
    EXPECT_EQ(danach.code, 0);
    EXPECT_TRUE(danach.aus.contains(QStringLiteral("Import wurde bereits ausgeführt am:"))) << danach.aus.toStdString();
}

TEST_F(JournalPflege, TheMarkIsRefusedWithTheReasonWhileARunHoldsTheImportLock)
{
    using namespace stammlader::objektserver;
    ASSERT_EQ(batch().code, 0);
    liefern(2, QStringLiteral("Erste neu"));
    // The run cannot get past its first record: it surely holds the import lock then.
    AngehaltenerLauf angehalten;
    ASSERT_TRUE(angehalten.starten(db, "k_Kostentraeger", umgebung, ordner.pfad(), lieferung + QStringLiteral("/stammlader-batch"),
                                   {QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs}))
        << angehalten.fortschritt.toStdString();
    QProcess& lauf = angehalten.lauf;

    const Ergebnis abgelehnt = server({QStringLiteral("journal"), db, QStringLiteral("--neu-einlesen"), QStringLiteral("Kassen.kon")});
    angehalten.loslassen();
    EXPECT_EQ(abgelehnt.code, 1);
    EXPECT_TRUE(abgelehnt.fehler.startsWith(
        QStringLiteral("dextrion-server: Die Datei 'Kassen.kon' kann jetzt nicht zum erneuten Einlesen markiert werden: "
                       "Auf dem Server läuft ein Import")))
        << abgelehnt.fehler.toStdString();
    EXPECT_TRUE(abgelehnt.aus.isEmpty());

    ASSERT_TRUE(lauf.waitForFinished(60000));
    EXPECT_EQ(lauf.exitCode(), 0) << QString::fromUtf8(lauf.readAllStandardOutput()).toStdString();
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("NeuEinlesen")], QJsonValue(false));
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("Revision")].toString(), QStringLiteral("2"));
    // Once the run is over, the mark is taken.
    const Ergebnis danach = server({QStringLiteral("journal"), db, QStringLiteral("--neu-einlesen"), QStringLiteral("Kassen.kon")});
    EXPECT_EQ(danach.code, 0) << danach.fehler.toStdString();
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("NeuEinlesen")], QJsonValue(true));
}

TEST_F(JournalPflege, AnUnknownNameAndAWrongCallAreFaultsThatSayWhy)
{
    ASSERT_EQ(batch().code, 0);
    struct Fall {
        const char* name;
        QStringList argumente;
        int code;
        QString fehler;
    };
    const Fall fälle[] = {
        {"an unknown name", {QStringLiteral("journal"), db, QStringLiteral("--neu-einlesen"), QStringLiteral("Kasse.kon")}, 1,
         QStringLiteral("dextrion-server: Die Datei 'Kasse.kon' steht nicht im Importjournal; am nächsten kommen: "
                        "Kassen.kon, ImportStammDaten.kon\n")},
        {"no name", {QStringLiteral("journal"), db, QStringLiteral("--neu-einlesen")}, 2,
         QStringLiteral("dextrion-server: --neu-einlesen braucht einen Wert\nHilfe: dextrion-server --help\n")},
        {"with --json", {QStringLiteral("journal"), db, QStringLiteral("--neu-einlesen"), QStringLiteral("Kassen.kon"),
                         QStringLiteral("--json")},
         2,
         QStringLiteral("dextrion-server: --neu-einlesen verträgt sich nicht mit --felder und --json\n"
                        "Hilfe: dextrion-server --help\n")},
        {"for another command", {QStringLiteral("abfrage"), db, QStringLiteral("Kostentraeger"),
                                 QStringLiteral("--neu-einlesen"), QStringLiteral("Kassen.kon")},
         2, QStringLiteral("dextrion-server: --neu-einlesen gilt nur für journal\nHilfe: dextrion-server --help\n")},
        {"--json elsewhere", {QStringLiteral("einstellungen"), db, QStringLiteral("DXImport"), QStringLiteral("--json")}, 2,
         QStringLiteral("dextrion-server: --felder und --json gelten nur für abfrage und journal\n"
                        "Hilfe: dextrion-server --help\n")},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const Ergebnis e = server(f.argumente);
        EXPECT_EQ(e.code, f.code);
        EXPECT_EQ(e.fehler, f.fehler);
        EXPECT_TRUE(e.aus.isEmpty());
    }
    EXPECT_EQ(journalSatz(QStringLiteral("Kassen.kon"))[QLatin1String("NeuEinlesen")], QJsonValue(false));
}
