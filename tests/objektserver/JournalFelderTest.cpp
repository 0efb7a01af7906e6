// The journal's fields of who, where, how long, the file's size and time,
// and the mark to import a file again, on both storages.

#include "TestServer.h"

#include "DatenbankOeffnen.h"
#include "Journalpflege.h"
#include "Schema.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

const QStringList NeueFelder{QStringLiteral("Benutzer"),     QStringLiteral("Rechner"),
                             QStringLiteral("Programmversion"), QStringLiteral("DauerMs"),
                             QStringLiteral("Dateigroesse"), QStringLiteral("Dateizeit"),
                             QStringLiteral("NeuEinlesen"),  QStringLiteral("NeuEinlesenVon")};

// A field of a file's journal record as text: "-" for none, numbers plainly.
QString feld(server::Session& s, const QString& datei, const QString& name)
{
    auto journal = s.CreateObject(QStringLiteral("ImportProtokoll"));
    journal->OpenRecordSet(QStringLiteral("Datei = '%1'").arg(datei));
    if (journal->Eof())
        return QStringLiteral("kein Satz");
    const Wert w = journal->Feld(name);
    journal->CloseRecordSet();
    if (w.istLeer() || w.istNull())
        return QStringLiteral("-");
    if (w.art() == Art::Boolean)
        return w.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    if (w.istText())
        return w.text();
    return QString::number(w.alsDouble(), 'f', 6);
}

void schreiben(server::Session& s, const server::ImportProtokollSchreibenArgumente& a)
{
    auto journal = s.CreateObject(QStringLiteral("ImportProtokoll"));
    journal->OpenRecordSet(QStringLiteral("Datei = '%1'").arg(a.Datei));
    if (journal->Eof())
        journal->AddNew();
    else
        journal->Edit();
    journal->ImportProtokollSchreiben(a);
    journal->Update();
    journal->CloseRecordSet();
}

} // namespace

// Each write of a record names its writer; size and time go with the sum
// and stay with it when a write leaves the sum alone.
TEST(JournalFelder, EveryWriteNamesItsWriterAndTheFileStampGoesWithTheSum)
{
    TestServer t;
    auto s = t.session();
    struct Schritt {
        const char* name;
        std::function<void(server::ImportProtokollSchreibenArgumente&)> setzen;
        QStringList erwartet;   // Prüfsumme, Dateigroesse, Dateizeit, Benutzer, Rechner, Programmversion, DauerMs, NeuEinlesen
    };
    const Schritt schritte[] = {
        {"a new record with everything",
         [](auto& a) {
             a.Prüfsumme = QStringLiteral("ab12");
             a.Dateigröße = 1234;
             a.Dateizeit = 46000.5;
             a.Benutzer = QStringLiteral("anna");
             a.Rechner = QStringLiteral("pc-17");
             a.Programmversion = QStringLiteral("Stammlader 9.8.7");
             a.DauerMs = 1500;
         },
         {"ab12", "1234.000000", "46000.500000", "anna", "pc-17", "Stammlader 9.8.7", "1500.000000", "False"}},
        {"a sum without a stamp drops the old stamp",
         [](auto& a) {
             a.Prüfsumme = QStringLiteral("cd34");
             a.Benutzer = QStringLiteral("bernd");
             a.Rechner = QStringLiteral("pc-18");
             a.Programmversion = QStringLiteral("Stammlader 9.8.8");
             a.DauerMs = 0;
         },
         {"cd34", "-", "-", "bernd", "pc-18", "Stammlader 9.8.8", "0.000000", "False"}},
        {"a stamp again",
         [](auto& a) {
             a.Prüfsumme = QStringLiteral("ef56");
             a.Dateigröße = 99;
             a.Dateizeit = 46001.25;
         },
         {"ef56", "99.000000", "46001.250000", "-", "-", "-", "-", "False"}},
        {"no sum keeps sum and stamp; an unknown writer is none",
         [](auto& a) { a.Benutzer = QStringLiteral("carla"); },
         {"ef56", "99.000000", "46001.250000", "carla", "-", "-", "-", "False"}},
    };
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.name);
        server::ImportProtokollSchreibenArgumente a;
        a.Datei = QStringLiteral("Orte.kon");
        a.Revision = QStringLiteral("1");
        schritt.setzen(a);
        schreiben(*s, a);
        QStringList ist;
        for (const char* f : {"Prüfsumme", "Dateigroesse", "Dateizeit", "Benutzer", "Rechner", "Programmversion",
                              "DauerMs", "NeuEinlesen"})
            ist << feld(*s, a.Datei, QString::fromUtf8(f));
        EXPECT_EQ(ist, schritt.erwartet);
    }
}

// A server of schema version 3 gains the fields when it is next opened; its
// records keep their content and read the new fields as empty.
TEST(JournalFelder, AnOlderServerGainsTheFieldsAndKeepsItsRecords)
{
    TestServer t;
    {
        auto s = t.session();
        server::ImportProtokollSchreibenArgumente a;
        a.Datei = QStringLiteral("Alt.kon");
        a.Revision = QStringLiteral("3");
        a.Prüfsumme = QStringLiteral("ab12");
        schreiben(*s, a);
    }
    {
        const std::unique_ptr<Datenbank> db = DatenbankÖffnen(t.pfad, SpeicherartVon(t.pfad), false);
        for (const QString& f : NeueFelder)
            db->ausführen(QStringLiteral("ALTER TABLE \"k_ImportProtokoll\" DROP COLUMN \"%1\"").arg(f).toUtf8().constData());
        db->ausführen("UPDATE meta SET wert = '3' WHERE schluessel = 'schema'");
        ASSERT_EQ(schema::schemaVersion(*db), 3);
    }

    auto s = t.session();
    EXPECT_EQ(feld(*s, QStringLiteral("Alt.kon"), QStringLiteral("Revision")), QStringLiteral("3"));
    EXPECT_EQ(feld(*s, QStringLiteral("Alt.kon"), QStringLiteral("Prüfsumme")), QStringLiteral("ab12"));
    for (const QString& f : NeueFelder)
        EXPECT_EQ(feld(*s, QStringLiteral("Alt.kon"), f), QStringLiteral("-")) << f.toStdString();

    server::ImportProtokollSchreibenArgumente a;
    a.Datei = QStringLiteral("Alt.kon");
    a.Revision = QStringLiteral("4");
    a.Prüfsumme = QStringLiteral("cd34");
    a.Dateigröße = 10;
    a.Dateizeit = 46000;
    a.Benutzer = QStringLiteral("anna");
    a.DauerMs = 7;
    schreiben(*s, a);
    EXPECT_EQ(feld(*s, a.Datei, QStringLiteral("Benutzer")), QStringLiteral("anna"));
    EXPECT_EQ(feld(*s, a.Datei, QStringLiteral("Dateigroesse")), QStringLiteral("10.000000"));
    EXPECT_EQ(feld(*s, a.Datei, QStringLiteral("DauerMs")), QStringLiteral("7.000000"));

    const std::unique_ptr<Datenbank> db = DatenbankÖffnen(t.pfad, SpeicherartVon(t.pfad), false);
    EXPECT_EQ(schema::schemaVersion(*db), Speicher::SchemaVersion);
    const std::set<QString> spalten = db->spaltenVon(QStringLiteral("k_ImportProtokoll"));
    for (const QString& f : NeueFelder)
        EXPECT_TRUE(spalten.count(f.toLower())) << f.toStdString();
}

// The mark finds the file as the run does: without regard to case, either
// separator; records that differ only in case are one file.
TEST(NeuEinlesen, MarksTheFileAsTheRunFindsItAndTheNextRecordOfItClearsTheMark)
{
    struct Fall {
        const char* name;
        QString gegeben;
        QStringList markiert;
    };
    const Fall fälle[] = {
        {"as written", QStringLiteral("Kataloge\\Orte.kon"), {QStringLiteral("Kataloge\\Orte.kon")}},
        {"other case, other separator", QStringLiteral("kataloge/ORTE.KON"), {QStringLiteral("Kataloge\\Orte.kon")}},
        {"two records of one file", QStringLiteral("verfahren.kon"),
         {QStringLiteral("Verfahren.kon"), QStringLiteral("VERFAHREN.KON")}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        TestServer t;
        auto s = t.session();
        for (const char* datei : {"ImportStammDaten.kon", "Kataloge\\Orte.kon", "Kataloge\\Orte2.kon", "Verfahren.kon",
                                  "VERFAHREN.KON"})
            JournalEintragen(*s, QString::fromUtf8(datei), QStringLiteral("1"));
        s->Festschreiben();

        EXPECT_EQ(NeuEinlesenMarkieren(t.pfad, fall.gegeben, QStringLiteral("anna")), fall.markiert);
        for (const char* datei : {"ImportStammDaten.kon", "Kataloge\\Orte.kon", "Kataloge\\Orte2.kon", "Verfahren.kon",
                                  "VERFAHREN.KON"}) {
            const QString d = QString::fromUtf8(datei);
            const bool markiert = fall.markiert.contains(d);
            EXPECT_EQ(feld(*s, d, QStringLiteral("NeuEinlesen")), markiert ? QStringLiteral("True") : QStringLiteral("False"))
                << datei;
            EXPECT_EQ(feld(*s, d, QStringLiteral("NeuEinlesenVon")), markiert ? QStringLiteral("anna") : QStringLiteral("-"))
                << datei;
        }

        // the record an import writes ends the request; who asked stays
        server::ImportProtokollSchreibenArgumente a;
        a.Datei = fall.markiert.first();
        a.Revision = QStringLiteral("1");
        schreiben(*s, a);
        EXPECT_EQ(feld(*s, a.Datei, QStringLiteral("NeuEinlesen")), QStringLiteral("False"));
        EXPECT_EQ(feld(*s, a.Datei, QStringLiteral("NeuEinlesenVon")), QStringLiteral("anna"));
    }
}

TEST(NeuEinlesen, AnUnknownNameIsAFaultThatListsTheNearestNames)
{
    struct Fall {
        const char* name;
        QStringList journal;
        QString gegeben;
        QString fehler;
    };
    const Fall fälle[] = {
        {"nearest by the whole name or its last part",
         {QStringLiteral("ImportStammDaten.kon"), QStringLiteral("Kataloge\\Orte.kon"), QStringLiteral("Kataloge\\Orte2.kon"),
          QStringLiteral("Verfahren.kon")},
         QStringLiteral("Ort.kon"),
         QStringLiteral("Die Datei 'Ort.kon' steht nicht im Importjournal; am nächsten kommen: Kataloge\\Orte.kon, "
                        "Kataloge\\Orte2.kon, Verfahren.kon, ImportStammDaten.kon")},
        {"at most five",
         {QStringLiteral("A1.kon"), QStringLiteral("A2.kon"), QStringLiteral("A3.kon"), QStringLiteral("A4.kon"),
          QStringLiteral("A5.kon"), QStringLiteral("A6.kon"), QStringLiteral("Zzzzzzzz.kon")},
         QStringLiteral("A.kon"),
         QStringLiteral("Die Datei 'A.kon' steht nicht im Importjournal; am nächsten kommen: A1.kon, A2.kon, A3.kon, "
                        "A4.kon, A5.kon")},
        {"an empty journal", {}, QStringLiteral("Orte.kon"),
         QStringLiteral("Die Datei 'Orte.kon' steht nicht im Importjournal; das Journal ist leer")},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        TestServer t;
        auto s = t.session();
        for (const QString& datei : fall.journal)
            JournalEintragen(*s, datei, QStringLiteral("1"));
        s->Festschreiben();
        EXPECT_EQ(FehlerText([&] { NeuEinlesenMarkieren(t.pfad, fall.gegeben, QStringLiteral("anna")); }), fall.fehler);
        for (const QString& datei : fall.journal)
            EXPECT_EQ(feld(*s, datei, QStringLiteral("NeuEinlesen")), QStringLiteral("False"));
    }
}

// A run that holds the import lock loaded the journal at its start and
// writes it at its end: a mark set meanwhile would be lost or half seen.
TEST(NeuEinlesen, IsRefusedWhileARunHoldsTheImportLock)
{
    TestServer t;
    auto s = t.session();
    JournalEintragen(*s, QStringLiteral("Orte.kon"), QStringLiteral("1"));
    s->Festschreiben();
    const std::unique_ptr<Datenbank> lauf = DatenbankÖffnen(t.pfad, SpeicherartVon(t.pfad), false);
    ASSERT_TRUE(lauf->importSperreVersuchen());

    const QString text = FehlerText([&] { NeuEinlesenMarkieren(t.pfad, QStringLiteral("Orte.kon"), QStringLiteral("anna")); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die Datei 'Orte.kon' kann jetzt nicht zum erneuten Einlesen markiert "
                                               "werden: Auf dem Server läuft ein Import")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Bitte nach seinem Ende wiederholen."))) << text.toStdString();
    EXPECT_EQ(feld(*s, QStringLiteral("Orte.kon"), QStringLiteral("NeuEinlesen")), QStringLiteral("False"));

    lauf->importSperreFreigeben();
    EXPECT_EQ(NeuEinlesenMarkieren(t.pfad, QStringLiteral("Orte.kon"), QStringLiteral("anna")),
              QStringList{QStringLiteral("Orte.kon")});
    EXPECT_EQ(feld(*s, QStringLiteral("Orte.kon"), QStringLiteral("NeuEinlesen")), QStringLiteral("True"));
    // the mark gives the lock back
    EXPECT_TRUE(lauf->importSperreVersuchen());
    lauf->importSperreFreigeben();
}
