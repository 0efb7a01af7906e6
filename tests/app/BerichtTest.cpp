#include "Bericht.h"

#include "Datum.h"
#include "JsonSchemaPruefung.h"
#include "TempOrdner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

QJsonObject schema()
{
    QFile f(QStringLiteral(BERICHT_SCHEMA));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

app::Berichtsdaten beispiel()
{
    app::Berichtsdaten d;
    d.programmVersion = QStringLiteral("0.1.0");
    d.argumente = {QStringLiteral("S:srv"), QStringLiteral("P:NCACN_IP_TCP"), QStringLiteral("L:/tmp/log")};
    d.beginn = QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);
    d.ende = d.beginn.addSecs(75);
    d.exitcode = 1;
    d.gelesenSätze = 3;
    import::Dateiergebnis neu;
    neu.importName = QStringLiteral("Orte.kon");
    neu.revision = QStringLiteral("2");
    neu.imJournal = true;
    neu.journal = {1, QString(), QString()};
    neu.entscheidung = import::Entscheidung::Fehler;
    neu.grund = QStringLiteral("Ungültiger Wert");
    neu.journalGeschrieben = true;
    neu.status = QStringLiteral("E");
    neu.fehler.push_back({8, -90000, QStringLiteral("Ungültiger Wert")});
    import::Dateiergebnis fehlt;
    fehlt.importName = QStringLiteral("Alt\\Fehlt.kon");
    fehlt.entscheidung = import::Entscheidung::Übergangen;
    d.dateien = {neu, fehlt};
    d.meldungen.HinweisHinzufügen(QStringLiteral("Leere Revision wird nicht gespeichert!"), QStringLiteral("orte.KON"),
                                  QString(), QStringLiteral("1"));
    d.meldungen.FehlerHinzufügen(QStringLiteral("Orte.kon"), QStringLiteral("2"), QStringLiteral("Ungültiger Wert"), -90000);
    return d;
}

} // namespace

TEST(Bericht, FollowsItsSchemaAndTheSchemaCheckCatchesWhatDoesNot)
{
    const QJsonObject json = app::BerichtAlsJson(beispiel());
    EXPECT_EQ(JsonSchemaPrüfen(json, schema()), QStringList());
    EXPECT_EQ(json[QLatin1String("ausgang")].toString(), QStringLiteral("mit_fehlern"));
    const QJsonObject orte = json[QLatin1String("dateien")][0].toObject();
    EXPECT_EQ(orte[QLatin1String("hinweise")].toArray(), QJsonArray{QStringLiteral("Leere Revision wird nicht gespeichert!")})
        << "hints belong to the file whatever the case of its name";
    EXPECT_TRUE(json[QLatin1String("dateien")][1][QLatin1String("journal_vorher")].isNull());

    // The check is only worth something if it finds faults.
    struct Fall {
        const char* name;
        std::function<void(QJsonObject&)> ändern;
    };
    const Fall fälle[] = {
        {"missing field", [](QJsonObject& o) { o.remove(QStringLiteral("exitcode")); }},
        {"unknown field", [](QJsonObject& o) { o.insert(QStringLiteral("neu"), 1); }},
        {"wrong type", [](QJsonObject& o) { o.insert(QStringLiteral("exitcode"), QStringLiteral("1")); }},
        {"not in enum", [](QJsonObject& o) { o.insert(QStringLiteral("ausgang"), QStringLiteral("gut")); }},
        {"no time", [](QJsonObject& o) { o.insert(QStringLiteral("beginn"), QStringLiteral("gestern")); }},
        {"deep in a file", [](QJsonObject& o) {
             QJsonArray d = o[QLatin1String("dateien")].toArray();
             QJsonObject erste = d[0].toObject();
             erste.insert(QStringLiteral("gelesen"), -1);
             d[0] = erste;
             o.insert(QStringLiteral("dateien"), d);
         }},
    };
    for (const Fall& f : fälle) {
        QJsonObject kaputt = json;
        f.ändern(kaputt);
        EXPECT_FALSE(JsonSchemaPrüfen(kaputt, schema()).isEmpty()) << f.name;
    }
}

TEST(Bericht, NamesTheWayTakenTheServersIdentityAndWhyTheNetworkWayFailed)
{
    struct Fall {
        const char* name;
        QString weg, kennung, grund;
    };
    const Fall fälle[] = {
        {"the network way", QStringLiteral("netz"), QStringLiteral("6f1c0c51-0d43-4c8f-9a51-3b1fa1e0c2d7"), QString()},
        {"the local way after a failed network way", QStringLiteral("lokal"),
         QStringLiteral("6f1c0c51-0d43-4c8f-9a51-3b1fa1e0c2d7"), QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos")},
        {"no way", QString(), QString(), QStringLiteral("Der Datenbankserver ist nicht erreichbar")},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        app::Berichtsdaten d = beispiel();
        d.serverWeg = f.weg;
        d.serverKennung = f.kennung;
        d.netzwegGrund = f.grund;
        const QJsonObject json = app::BerichtAlsJson(d);
        EXPECT_EQ(JsonSchemaPrüfen(json, schema()), QStringList());
        const QJsonObject server = json[QLatin1String("server")].toObject();
        auto textOderNull = [](const QString& t) { return t.isEmpty() ? QJsonValue() : QJsonValue(t); };
        EXPECT_EQ(server[QLatin1String("weg")], textOderNull(f.weg));
        EXPECT_EQ(server[QLatin1String("kennung")], textOderNull(f.kennung));
        EXPECT_EQ(server[QLatin1String("netzweg_fehler")], textOderNull(f.grund));
    }
}

TEST(Bericht, NoTextOfTheReportShowsASecret)
{
    app::Berichtsdaten d = beispiel();
    d.argumente = {QStringLiteral("--bericht"), QStringLiteral("b.json"),
                   QStringLiteral("S:host=db password = 'a geheim1' P:IIOP"), QStringLiteral("L:/var/log/dx")};
    d.serverName = QStringLiteral("postgresql://stamm:geheim2@db.example/dx");
    d.status = QStringLiteral("host=db password='geheim3'");
    d.dateien[0].grund = QStringLiteral("Der Datenbankserver 'host=db sslpassword=geheim4' ist nicht erreichbar");
    d.dateien[0].fehler.push_back({9, -90000, QStringLiteral("postgresql://db/dx?sslpassword=geheim5")});
    const QJsonObject json = app::BerichtAlsJson(d);
    const QByteArray text = QJsonDocument(json).toJson();
    EXPECT_FALSE(text.contains("geheim")) << text.toStdString();
    EXPECT_EQ(json[QLatin1String("kommandozeile")][2].toString(), QStringLiteral("S:host=db password = *** P:IIOP"));
    EXPECT_EQ(json[QLatin1String("server")][QLatin1String("name")].toString(),
              QStringLiteral("postgresql://stamm:***@db.example/dx"));
    EXPECT_EQ(JsonSchemaPrüfen(json, schema()), QStringList());
}

TEST(Bericht, IsWrittenWholeOrNotAtAll)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("bericht.json"), "alt");
    app::BerichtSchreiben(pfad, beispiel());
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    EXPECT_TRUE(inhalt.contains("\"Orte.kon\"")) << "UTF-8 JSON replaces the old file";
    EXPECT_TRUE(inhalt.contains("Ungültiger Wert"));
    // the same texts as the protocol, so the user's alone
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // A folder that does not exist: an error, and nothing left behind.
    EXPECT_THROW(app::BerichtSchreiben(ordner.datei(QStringLiteral("fehlt/bericht.json")), beispiel()), std::exception);
    EXPECT_EQ(QDir(ordner.pfad()).entryList(QDir::Files), QStringList{QStringLiteral("bericht.json")});
}

TEST(Bericht, CarriesWhoRunsWhereHowLongEachFileTookAndWhoImportedItBefore)
{
    struct Fall {
        const char* name;
        import::Journalstand vorher;
        qint64 dauerMs;
        QJsonObject erwartetVorher;
        QJsonValue erwartetDauer;
    };
    import::Journalstand voll;
    voll.revision = 1;
    voll.benutzer = QStringLiteral("bernd");
    voll.rechner = QStringLiteral("pc-18");
    voll.programmversion = QStringLiteral("Stammlader 0.0.9");
    voll.dauerMs = 420;
    voll.neuEinlesen = true;
    import::Journalstand alt;
    alt.revision = 1;
    const Fall fälle[] = {
        {"a record with every field", voll, 1500,
         QJsonObject{{QStringLiteral("revision"), 1}, {QStringLiteral("status"), QString()},
                     {QStringLiteral("benutzer"), QStringLiteral("bernd")}, {QStringLiteral("rechner"), QStringLiteral("pc-18")},
                     {QStringLiteral("programmversion"), QStringLiteral("Stammlader 0.0.9")},
                     {QStringLiteral("dauer_ms"), 420}, {QStringLiteral("neu_einlesen"), true}},
         QJsonValue(1500)},
        {"a record written before the journal kept them", alt, -1,
         QJsonObject{{QStringLiteral("revision"), 1}, {QStringLiteral("status"), QString()},
                     {QStringLiteral("benutzer"), QJsonValue()}, {QStringLiteral("rechner"), QJsonValue()},
                     {QStringLiteral("programmversion"), QJsonValue()}, {QStringLiteral("dauer_ms"), QJsonValue()},
                     {QStringLiteral("neu_einlesen"), false}},
         QJsonValue()},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        app::Berichtsdaten d = beispiel();
        d.benutzer = QStringLiteral("anna");
        d.rechner = QStringLiteral("pc-17");
        d.dateien[0].journal = f.vorher;
        d.dateien[0].dauerMs = f.dauerMs;
        const QJsonObject json = app::BerichtAlsJson(d);
        EXPECT_EQ(JsonSchemaPrüfen(json, schema()), QStringList());
        EXPECT_EQ(json[QLatin1String("benutzer")].toString(), QStringLiteral("anna"));
        EXPECT_EQ(json[QLatin1String("rechner")].toString(), QStringLiteral("pc-17"));
        const QJsonArray dateien = json[QLatin1String("dateien")].toArray();
        EXPECT_EQ(dateien[0][QLatin1String("journal_vorher")].toObject(), f.erwartetVorher);
        EXPECT_EQ(dateien[0][QLatin1String("dauer_ms")], f.erwartetDauer);
        EXPECT_TRUE(dateien[1][QLatin1String("dauer_ms")].isNull()) << "no journal record, no duration";
    }
}

// The objects of a preview of changes stream into the report: every value
// in its JSON kind, texts escaped and without a secret, and the whole still
// one document that follows the schema, which catches what does not.
TEST(Bericht, ThePreviewOfChangesStreamsEveryObjectIntoTheDocument)
{
    using server::Satzvorschau;
    TempOrdner ordner;
    app::Änderungsstrom strom;
    Satzvorschau geändert;
    geändert.art = Satzvorschau::Art::Ändern;
    geändert.klasse = QStringLiteral("Kasse");
    geändert.kennung = {{QStringLiteral("IK"), Wert(101)}, {QStringLiteral("Kreis"), Wert(QStringLiteral("Nord"))}};
    geändert.nummer = 7;
    geändert.felder = {{QStringLiteral("Name"), Wert(QStringLiteral("Alt")), Wert(QStringLiteral("\"Neu\"\t\\\n\x01"))},
                       {QStringLiteral("Satz"), Wert(), Wert(1.5)},
                       {QStringLiteral("Aktiv"), Wert(true), Wert(false)},
                       {QStringLiteral("Seit"), Wert::datum(DatumAus(2024, 1, 2)), Wert::datum(DatumAus(2024, 1, 2, 13, 45))},
                       {QStringLiteral("Zugang"), Wert(QStringLiteral("host=db password=geheim")), Wert(QString())}};
    geändert.teile = {{QStringLiteral("Termine"), 1, 3}};
    Satzvorschau neu;
    neu.klasse = QStringLiteral("Ort");
    neu.kennung = {{QStringLiteral("Kennung"), Wert(QStringLiteral("Köln"))}};
    strom.Satz(QStringLiteral("Kassen.kon"), geändert, true);
    strom.Satz(QStringLiteral("Orte.kon"), neu, false);
    EXPECT_EQ(strom.Anzahl(), 2);

    app::Berichtsdaten d = beispiel();
    d.mitÄnderungen = true;
    d.änderungszahlen.insert(QStringLiteral("orte.kon"), {1, 0, 2});
    d.änderungen = &strom;
    const QString pfad = ordner.datei(QStringLiteral("bericht.json"));
    app::BerichtSchreiben(pfad, d);
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray inhalt = f.readAll();
    EXPECT_FALSE(inhalt.contains("geheim"));
    QJsonParseError fehler;
    const QJsonObject json = QJsonDocument::fromJson(inhalt, &fehler).object();
    ASSERT_EQ(fehler.error, QJsonParseError::NoError) << fehler.errorString().toStdString();
    EXPECT_EQ(JsonSchemaPrüfen(json, schema()), QStringList());
    EXPECT_EQ(json[QLatin1String("dateien")][0][QLatin1String("aenderungen")].toObject(),
              (QJsonObject{{QStringLiteral("angelegt"), 1}, {QStringLiteral("geaendert"), 0}, {QStringLiteral("unveraendert"), 2}}))
        << "the figures of a file whatever the case of its name";
    const QJsonArray objekte = json[QLatin1String("aenderungen")].toArray();
    ASSERT_EQ(objekte.size(), 2);
    const QJsonObject erstes = objekte[0].toObject();
    EXPECT_EQ(erstes[QLatin1String("art")].toString(), QStringLiteral("geaendert"));
    EXPECT_EQ(erstes[QLatin1String("nummer")].toInt(), 7);
    EXPECT_EQ(erstes[QLatin1String("identifikation")][1][QLatin1String("wert")].toString(), QStringLiteral("Nord"));
    const QJsonArray felder = erstes[QLatin1String("felder")].toArray();
    ASSERT_EQ(felder.size(), 5);
    EXPECT_EQ(felder[0][QLatin1String("geliefert")].toString(), QStringLiteral("\"Neu\"\t\\\n\x01"));
    EXPECT_TRUE(felder[1][QLatin1String("gespeichert")].isNull());
    EXPECT_EQ(felder[1][QLatin1String("geliefert")].toDouble(), 1.5);
    EXPECT_EQ(felder[2][QLatin1String("gespeichert")], QJsonValue(true));
    EXPECT_EQ(felder[3][QLatin1String("gespeichert")].toString(), QStringLiteral("2024-01-02"));
    EXPECT_EQ(felder[3][QLatin1String("geliefert")].toString(), QStringLiteral("2024-01-02T13:45:00"));
    EXPECT_EQ(erstes[QLatin1String("teile")][0][QLatin1String("zeilen_geliefert")].toInt(), 3);
    EXPECT_EQ(objekte[1][QLatin1String("identifikation")][0][QLatin1String("wert")].toString(), QStringLiteral("Köln"));
    EXPECT_TRUE(objekte[1][QLatin1String("nummer")].isNull());
    EXPECT_FALSE(objekte[1][QLatin1String("verglichen")].toBool());

    // Without a stream the list is empty, and the document as valid.
    d.änderungen = nullptr;
    app::BerichtSchreiben(pfad, d);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject leer = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(leer[QLatin1String("aenderungen")].toArray(), QJsonArray());
    EXPECT_EQ(JsonSchemaPrüfen(leer, schema()), QStringList());

    struct Fall {
        const char* name;
        std::function<void(QJsonObject&)> ändern;
    };
    const Fall fälle[] = {
        {"unknown kind", [](QJsonObject& o) { o.insert(QStringLiteral("art"), QStringLiteral("geloescht")); }},
        {"missing identification", [](QJsonObject& o) { o.remove(QStringLiteral("identifikation")); }},
        {"a value as a list", [](QJsonObject& o) {
             QJsonArray f = o[QLatin1String("felder")].toArray();
             QJsonObject erstes = f[0].toObject();
             erstes.insert(QStringLiteral("geliefert"), QJsonArray{1});
             f[0] = erstes;
             o.insert(QStringLiteral("felder"), f);
         }},
    };
    for (const Fall& fall : fälle) {
        QJsonObject kaputt = json;
        QJsonArray liste = kaputt[QLatin1String("aenderungen")].toArray();
        QJsonObject o = liste[0].toObject();
        fall.ändern(o);
        liste[0] = o;
        kaputt.insert(QStringLiteral("aenderungen"), liste);
        EXPECT_FALSE(JsonSchemaPrüfen(kaputt, schema()).isEmpty()) << fall.name;
    }
}
