#include "TestServer.h"

#include "Sqlite.h"

#include <gtest/gtest.h>

using namespace stammlader;

// A server made before the journal kept checksums gets the field when it is
// next opened; its records keep their content and read without a sum.
TEST(JournalSchema, AnOlderServerGainsTheChecksumAndKeepsItsRecords)
{
    TestServer t;
    JournalEintragen(*t.session(), QStringLiteral("Alt.kon"), QStringLiteral("3"));
    {
        objektserver::SqliteDatenbank db(t.pfad, false);
        db.ausführen("ALTER TABLE \"k_ImportProtokoll\" DROP COLUMN \"Prüfsumme\";"
                      "UPDATE meta SET wert = '1' WHERE schluessel = 'schema'");
    }

    auto s = t.session();
    {
        auto journal = s->CreateObject(QStringLiteral("ImportProtokoll"));
        journal->AddNew();
        server::ImportProtokollSchreibenArgumente a;
        a.Datei = QStringLiteral("Neu.kon");
        a.Revision = QStringLiteral("1");
        a.Prüfsumme = QStringLiteral("ab12");
        journal->ImportProtokollSchreiben(a);
        journal->Update();
        // Left out, the sum stays what it was.
        journal->OpenRecordSet(QStringLiteral("Datei = 'Neu.kon'"));
        journal->Edit();
        a.Prüfsumme.reset();
        a.Revision = QStringLiteral("2");
        journal->ImportProtokollSchreiben(a);
        journal->Update();
        journal->CloseRecordSet();
    }
    const Wert sätze = s->CreateObject(QStringLiteral("ImportProtokoll"))
                           ->RecordSetLesen(Wert::listeAb1({Wert("Datei"), Wert("Revision"), Wert("Prüfsumme")}),
                                            QStringLiteral("WHERE Nummer >= 1 ORDER BY Nummer"));
    ASSERT_EQ(sätze.obergrenze(), 2);
    EXPECT_EQ(sätze[1][1].text(), QStringLiteral("Alt.kon"));
    EXPECT_TRUE(sätze[1][3].istNull() || sätze[1][3].istLeer() || sätze[1][3].text().isEmpty());
    EXPECT_EQ(sätze[2][2].text(), QStringLiteral("2"));
    EXPECT_EQ(sätze[2][3].text(), QStringLiteral("ab12"));

    objektserver::SqliteDatenbank db(t.pfad, false);
    objektserver::Anweisung a = db.anweisung(QStringLiteral("SELECT wert FROM meta WHERE schluessel = 'schema'"));
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.text(0), QString::number(objektserver::Speicher::SchemaVersion));
}
