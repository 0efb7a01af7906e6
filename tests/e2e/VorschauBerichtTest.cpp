// The preview and the report of stammlader-batch, as an administrator uses
// them: programs copied into a delivery folder, a server of its own.
#include "JsonSchemaPruefung.h"
#include "Programmlauf.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <map>

namespace {

QJsonObject schema()
{
    QFile f(QStringLiteral(BERICHT_SCHEMA));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

class VorschauBericht : public ::testing::Test, protected Programmlauf {
protected:
    QString db = ordner.datei(QStringLiteral("server.db"));

    void SetUp() override
    {
        serverAnlegen(db, R"({"klassen": [
            {"name": "Kostentraeger", "bezeichnungen": ["Kostenträger"], "identifikation": ["IK"],
             "felder": [{"name": "IK"}, {"name": "Name"}, {"name": "Betten", "typ": "Long"}]}]})");
        admin({QStringLiteral("dauerauftrag"), db, QStringLiteral("STATUS_PRÜFEN")});
    }

    void dateien(const std::map<QString, QString>& inhalt) { lieferungSchreiben(inhalt); }
    Ergebnis batch(QStringList argumente)
    {
        argumente << QStringLiteral("S:localhost") << QStringLiteral("P:NCACN_IP_TCP") << QStringLiteral("L:") + logs;
        return starten(lieferung + QStringLiteral("/stammlader-batch"), argumente);
    }
    QByteArray serverDatei()
    {
        QFile f(db);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QJsonObject bericht(const QString& name)
    {
        QFile f(ordner.datei(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QJsonParseError fehler;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &fehler);
        EXPECT_EQ(fehler.error, QJsonParseError::NoError) << fehler.errorString().toStdString();
        EXPECT_EQ(JsonSchemaPrüfen(doc.object(), schema()), QStringList());
        return doc.object();
    }
    static QStringList entscheidungen(const QJsonObject& bericht)
    {
        QStringList l;
        for (const QJsonValue& d : bericht.value(QLatin1String("dateien")).toArray())
            l << d[QLatin1String("importname")].toString() + QLatin1Char(' ') + d[QLatin1String("entscheidung")].toString();
        return l;
    }
};

const QString Haupt = QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Kassen.kon)\n");
QString kassen(int revision, const QString& zusatz = {})
{
    return QStringLiteral("( $REV: %1 $ )\n[Kostenträger]\nIK=101\nName=Erste\n[Kostenträger]\nIK=102\nName=Zweite\n%2")
        .arg(revision)
        .arg(zusatz);
}

TEST_F(VorschauBericht, APreviewSaysWhatTheRunThenDoesAndChangesNothing)
{
    struct Schritt {
        const char* name;
        std::map<QString, QString> dateien;
        int code;                 // preview and run alike
        QStringList erwartet;     // the decisions of both
    };
    const Schritt schritte[] = {
        {"fresh delivery",
         {{QStringLiteral("DXImport.cfg"), QStringLiteral("ImportName:DXImport_20261201\n")},
          {QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
          {QStringLiteral("ImportDaten/Kassen.kon"), kassen(1)}},
         0,
         {QStringLiteral("ImportStammDaten.kon importieren"), QStringLiteral("Kassen.kon importieren")}},
        {"declined", {}, 0,
         {QStringLiteral("ImportStammDaten.kon bereits_importiert"), QStringLiteral("Kassen.kon bereits_importiert")}},
        {"one file bumped",
         {{QStringLiteral("ImportDaten/Kassen.kon"), kassen(2, QStringLiteral("[Kostenträger]\nIK=103\nName=Dritte\n"))}}, 0,
         {QStringLiteral("ImportStammDaten.kon bereits_importiert"), QStringLiteral("Kassen.kon importieren")}},
        {"faulty record",
         {{QStringLiteral("ImportDaten/Kassen.kon"), kassen(3, QStringLiteral("[Kostenträger]\nIK=104\nBetten=viele\n"))}},
         1, {QStringLiteral("ImportStammDaten.kon bereits_importiert"), QStringLiteral("Kassen.kon fehler")}},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.name);
        dateien(s.dateien);
        const QByteArray vorher = serverDatei();
        const QStringList protokolle = QDir(logs).entryList(QDir::Files);
        const Ergebnis v = batch({QStringLiteral("--vorschau"), QStringLiteral("--bericht"), ordner.datei(QStringLiteral("vorschau.json"))});
        EXPECT_EQ(v.code, s.code) << v.aus.toStdString() << v.fehler.toStdString();
        const QStringList zeilen = v.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(zeilen.size(), 3);
        EXPECT_TRUE(zeilen.first().startsWith(QStringLiteral("Vorschau: Es wird nichts geändert")));
        EXPECT_EQ(zeilen.last(), QStringLiteral("Vorschau beendet: Es wurde nichts geändert."));
        EXPECT_TRUE(v.aus.contains(QStringLiteral("Zusammenfassung: ")));
        EXPECT_EQ(serverDatei(), vorher) << "the server is byte for byte as before";
        EXPECT_EQ(QDir(logs).entryList(QDir::Files), protokolle) << "no protocol file";
        const QJsonObject vb = bericht(QStringLiteral("vorschau.json"));
        EXPECT_TRUE(vb[QLatin1String("vorschau")].toBool());

        const Ergebnis r = batch({QStringLiteral("--bericht"), ordner.datei(QStringLiteral("lauf.json"))});
        EXPECT_EQ(r.code, s.code) << r.aus.toStdString();
        const QJsonObject rb = bericht(QStringLiteral("lauf.json"));
        EXPECT_EQ(entscheidungen(vb), s.erwartet);
        EXPECT_EQ(entscheidungen(rb), entscheidungen(vb));
    }
}

TEST_F(VorschauBericht, TheReportOfARunWithFaultsNamesTheLineAndWithoutConnectionStillComes)
{
    dateien({{QStringLiteral("ImportDaten/ImportStammDaten.kon"), Haupt},
             {QStringLiteral("ImportDaten/Kassen.kon"), kassen(1, QStringLiteral("[Kostenträger]\nIK=104\nBetten=viele\n"))}});
    const QString pfad = ordner.datei(QStringLiteral("bericht.json"));
    // A server named by an address with a password: the password stays out of the report.
    const Ergebnis lauf = starten(lieferung + QStringLiteral("/stammlader-batch"),
                                  {QStringLiteral("S:postgresql://stamm:geheim@localhost/dx"), QStringLiteral("P:NCACN_IP_TCP"),
                                   QStringLiteral("L:") + logs, QStringLiteral("--bericht=") + pfad});
    ASSERT_EQ(lauf.code, 1) << lauf.aus.toStdString();
    const QJsonObject r = bericht(QStringLiteral("bericht.json"));
    EXPECT_EQ(r[QLatin1String("exitcode")].toInt(), 1);
    EXPECT_FALSE(QJsonDocument(r).toJson().contains("geheim")) << "no password in the report";
    EXPECT_EQ(r[QLatin1String("ausgang")].toString(), QStringLiteral("mit_fehlern"));
    EXPECT_EQ(r[QLatin1String("server")][QLatin1String("version")].toString(), QStringLiteral("3.24.0.1"));
    const QJsonArray dateienImBericht = r[QLatin1String("dateien")].toArray();
    ASSERT_EQ(dateienImBericht.size(), 2);
    const QJsonObject kassenDatei = dateienImBericht[1].toObject();
    EXPECT_EQ(kassenDatei[QLatin1String("importname")].toString(), QStringLiteral("Kassen.kon"));
    EXPECT_EQ(kassenDatei[QLatin1String("journalstatus")].toString(), QStringLiteral("E"));
    // the faulty record counts, as in the journal's record of the file
    EXPECT_EQ(kassenDatei[QLatin1String("angelegt")].toInt(), 3);
    const QJsonArray fehler = kassenDatei[QLatin1String("fehler")].toArray();
    ASSERT_EQ(fehler.size(), 1);
    EXPECT_EQ(fehler[0][QLatin1String("zeile")].toInt(), 8) << "the header line of the faulty record";
    EXPECT_TRUE(fehler[0][QLatin1String("text")].toString().contains(QStringLiteral("viele")));

    // Without a server the run cannot start; the report says so.
    umgebung.insert(QStringLiteral("DEXTRION_SERVER_DB"), ordner.datei(QStringLiteral("gibtsnicht.db")));
    const Ergebnis ohne = batch({QStringLiteral("--bericht"), pfad});
    EXPECT_EQ(ohne.code, 2);
    EXPECT_EQ(bericht(QStringLiteral("bericht.json"))[QLatin1String("ausgang")].toString(),
              QStringLiteral("nicht_ausgefuehrt"));
}

} // namespace
