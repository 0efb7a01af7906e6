// Queued writes and look-ups answered from memory while a run holds the
// import lock: what is stored and what is written is always found, a failed
// write is never lost and takes its whole group with it.

#include "TestServer.h"

#include "Argumente.h"
#include "KennungsIndex.h"
#include "ServerFehler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace stammlader;
using namespace stammlader::objektserver;
using server::KlassenObjekt;

namespace {

const QByteArray kKatalog = R"({"klassen": [
  {"name": "Partner", "identifikation": ["Kennung"], "eindeutig": true,
   "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"}]},
  {"name": "Stelle", "identifikation": ["Kreis", "Nr"],
   "felder": [{"name": "Kreis", "typ": "String"}, {"name": "Nr", "typ": "Long"}, {"name": "Name", "typ": "String"}]},
  {"name": "Kasse", "identifikation": ["IK"], "felder": [{"name": "IK", "typ": "Long"}, {"name": "Name", "typ": "String"}],
   "teile": [{"name": "Termine", "felder": [{"name": "Tag", "typ": "Long"}, {"name": "Text", "typ": "String"}]}]}]})";

void Anlegen(KlassenObjekt& k, const QStringList& zeilen)
{
    k.AddNew();
    Wert z = Zeilen(zeilen);
    Wert o = Optionen();
    k.Import(z, o);
    k.Update();
    k.CloseRecordSet();
}

FeldDef Feld(const char* name, FeldTyp typ)
{
    FeldDef f;
    f.name = QString::fromUtf8(name);
    f.typ = typ;
    return f;
}

} // namespace

TEST(KennungsIndex, EveryAddedFingerprintIsFoundAndOthersAlmostNever)
{
    const FeldDef kennung = Feld("Kennung", FeldTyp::String);
    const std::vector<const FeldDef*> felder{&kennung};
    auto streuung = [&](const QString& text) {
        const SqlWert w(text);
        const SqlWert* z[] = {&w};
        return *KennungsIndex::Streuung(felder, z);
    };
    // below the exact table's end, at it, and well into the filter
    for (const int anzahl : {1000, int(KennungsIndex::GenauBis), 300000}) {
        SCOPED_TRACE(anzahl);
        KennungsIndex index;
        EXPECT_FALSE(index.vielleicht(streuung(QStringLiteral("K1")))) << "an empty index holds nothing";
        for (int i = 0; i < anzahl; ++i)
            ASSERT_TRUE(index.hinzufügen(streuung(QStringLiteral("K%1").arg(i))));
        EXPECT_EQ(index.anzahl(), size_t(anzahl));
        int fehlend = 0;
        int falsch = 0;
        for (int i = 0; i < anzahl; ++i) {
            fehlend += index.vielleicht(streuung(QStringLiteral("K%1").arg(i))) ? 0 : 1;
            falsch += index.vielleicht(streuung(QStringLiteral("L%1").arg(i))) ? 1 : 0;
        }
        EXPECT_EQ(fehlend, 0);
        EXPECT_LT(falsch, 3);
    }
}

// Each filter's size is fixed: at the bound absent values seldom seem present,
// and beyond it nothing more is taken. What the exact table held before is
// found in the filter.
TEST(KennungsIndex, AtItsBoundAbsentValuesStaySeldomMaybesAndNoMoreAreTaken)
{
    KennungsIndex index;
    quint64 x = 0x0123456789abcdefULL;
    auto nächste = [&] {   // a 64-bit generator: fingerprints are mixes, so any good spread does
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    std::vector<quint64> stichprobe;
    for (size_t i = 0; i < KennungsIndex::MaxAnzahl; ++i) {
        const quint64 s = nächste();
        ASSERT_TRUE(index.hinzufügen(s));
        if (i % 4096 == 0)
            stichprobe.push_back(s);
    }
    EXPECT_FALSE(index.hinzufügen(nächste()));
    EXPECT_EQ(index.anzahl(), KennungsIndex::MaxAnzahl);
    for (const quint64 s : stichprobe)
        ASSERT_TRUE(index.vielleicht(s));
    int falsch = 0;
    constexpr int versuche = 1000000;
    for (int i = 0; i < versuche; ++i)
        falsch += index.vielleicht(nächste()) ? 1 : 0;
    EXPECT_LT(falsch, versuche / 10000) << "at most one absent value in 10,000 seems present";
}

TEST(KennungsIndex, OnlyValuesThatSqlComparesExactlyGetAFingerprint)
{
    const FeldDef text = Feld("Kreis", FeldTyp::String);
    const FeldDef zahl = Feld("Nr", FeldTyp::Long);
    const FeldDef datum = Feld("Tag", FeldTyp::Date);
    const std::vector<const FeldDef*> felder{&text, &zahl};
    auto streuung = [&](SqlWert a, SqlWert b) {
        const SqlWert* z[] = {&a, &b};
        return KennungsIndex::Streuung(felder, z);
    };
    EXPECT_EQ(streuung(QStringLiteral("X"), qint64(1)), streuung(QStringLiteral("X"), qint64(1)));
    EXPECT_NE(streuung(QStringLiteral("X"), qint64(1)), streuung(QStringLiteral("X"), qint64(2)));
    EXPECT_NE(streuung(QStringLiteral("Ä€\U0001D11E"), qint64(1)), streuung(QStringLiteral("A€\U0001D11E"), qint64(1)));
    EXPECT_FALSE(streuung(std::monostate{}, qint64(1)));                  // null: never equal
    EXPECT_FALSE(streuung(QStringLiteral("X"), QStringLiteral("1")));     // not the column's kind
    EXPECT_FALSE(streuung(QString(QChar(0xD800)), qint64(1)));            // a lone surrogate
    EXPECT_FALSE(KennungsIndex::Geeignet({&text, &datum}));
    EXPECT_TRUE(KennungsIndex::Geeignet(felder));
}

// Whatever was stored before the lock and whatever the run writes under it
// is found again, by any form of the condition.
TEST(Sammeln, LookUpsUnderTheImportLockFindStoredAndWrittenObjects)
{
    TestServer server(kKatalog);
    {
        auto vorher = server.session();
        Anlegen(*vorher->CreateObject(QStringLiteral("Partner")), {"[Partner]", "Kennung=P1", "Name=Eins"});
        Anlegen(*vorher->CreateObject(QStringLiteral("Stelle")), {"[Stelle]", "Kreis=X", "Nr=1"});
        vorher->SessionAbmelden();
    }
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto partner = s->CreateObject(QStringLiteral("Partner"));
    auto stelle = s->CreateObject(QStringLiteral("Stelle"));
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'P1'")), 1);
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'P2'")), 0);
    FindenOderAnlegen(*partner, QStringLiteral("Kennung = 'P2'"), {"[Partner]", "Kennung=P2"});
    FindenOderAnlegen(*partner, QStringLiteral("Kennung = 'Ä€\U0001D11E'"), {"[Partner]", "Kennung=Ä€\U0001D11E"});
    FindenOderAnlegen(*partner, QStringLiteral("Kennung = 'P2'"), {"[Partner]", "Name=Zwei"});   // found: changed, not doubled
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'P2'")), 1);
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'Ä€\U0001D11E'")), 1);
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'A€\U0001D11E'")), 0);

    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'X' AND Nr = 1")), 1);
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Nr = 1 AND Kreis = 'X'")), 1);
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'X' AND Nr = 2")), 0);
    FindenOderAnlegen(*stelle, QStringLiteral("Kreis = 'X' AND Nr = 2"), {"[Stelle]", "Kreis=X", "Nr=2"});
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'X' AND Nr = 2")), 1);
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'X' AND Nr = '2'")), 1);

    // a changed identification is found by its new value only
    FindenOderAnlegen(*partner, QStringLiteral("Kennung = 'P1'"), {"[Partner]", "Kennung=P9"});
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'P9'")), 1);
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'P1'")), 0);
    FindenOderAnlegen(*partner, QStringLiteral("Kennung = 'P1'"), {"[Partner]", "Kennung=P1"});
    EXPECT_EQ(Anzahl(*partner, QStringLiteral("Kennung = 'P1'")), 1);
    s->ImportFreigeben();
    s->SessionAbmelden();

    auto danach = server.session();
    EXPECT_EQ(Anzahl(*danach->CreateObject(QStringLiteral("Partner"))), 4);
    EXPECT_EQ(Anzahl(*danach->CreateObject(QStringLiteral("Stelle"))), 2);
}

// A first import under the lock asks the storage nothing per record: the
// look-ups miss in memory and the writes travel in batches.
TEST(Sammeln, AFirstImportUnderTheLockNeedsFarFewerRoundTripsThanRecords)
{
    TestServer server(kKatalog);
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto partner = s->CreateObject(QStringLiteral("Partner"));
    const quint64 vorher = s->speicher().db().rundreisen();
    for (int i = 0; i < 3000; ++i)
        FindenOderAnlegen(*partner, QStringLiteral("Kennung = 'K%1'").arg(i), {"[Partner]", QStringLiteral("Kennung=K%1").arg(i)});
    partner->CloseObject();
    EXPECT_LT(s->speicher().db().rundreisen() - vorher, 30u);
    s->ImportFreigeben();
    EXPECT_EQ(Anzahl(*server.session()->CreateObject(QStringLiteral("Partner"))), 3000);
}

// A first import's journal is looked up once per file by its name; with the
// journal empty at the first look-up the misses are answered from memory, and
// a file written twice is found again, not doubled.
TEST(Sammeln, TheJournalOfAFirstImportIsLookedUpFromMemoryAndFoundAgain)
{
    TestServer server(kKatalog);
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto journal = s->CreateObject(QStringLiteral("ImportProtokoll"));
    auto schreiben = [&](const QString& datei, const QString& status) {
        journal->OpenRecordSet(QStringLiteral("Datei = '%1'").arg(QString(datei).replace(QLatin1Char('\''), QStringLiteral("''"))));
        if (journal->Eof())
            journal->AddNew();
        else
            journal->Edit();
        server::ImportProtokollSchreibenArgumente a;
        a.Datei = datei;
        a.Revision = QStringLiteral("1");
        a.Status = status;
        journal->ImportProtokollSchreiben(a);
        journal->Update();
        journal->CloseRecordSet();
    };
    const quint64 vorher = s->speicher().db().rundreisen();
    for (int i = 0; i < 200; ++i)
        schreiben(QStringLiteral("Teile\\Größe %1.kon").arg(i), QStringLiteral("O"));
    EXPECT_LT(s->speicher().db().rundreisen() - vorher, 20u);
    schreiben(QStringLiteral("Ä'x.kon"), QStringLiteral("O"));
    EXPECT_EQ(Auskunft(s->speicher(), QStringLiteral("ImportProtokoll"), {QStringLiteral("nie.kon")}), Auskunftsart::Fehlt)
        << "the journal's misses were answered from memory";
    schreiben(QStringLiteral("Teile\\Größe 7.kon"), QStringLiteral("E"));
    schreiben(QStringLiteral("Ä'x.kon"), QStringLiteral("E"));
    EXPECT_EQ(Anzahl(*journal), 201);
    EXPECT_EQ(Anzahl(*journal, QStringLiteral("Status = 'E'")), 2);
    EXPECT_EQ(Anzahl(*journal, QStringLiteral("Datei = 'Teile\\Größe 7.kon' AND Status = 'E'")), 1);
    s->ImportFreigeben();
}

// A class that is empty when the run first looks it up holds only what the
// run creates, so every storage answers its misses from memory; a class with
// stored objects is asked of the storage itself, at first on every storage,
// so that a re-run of a few records does not load every stored key.
TEST(Sammeln, AClassEmptyAtItsFirstLookUpIsAnsweredFromMemoryOnEveryStorage)
{
    TestServer server(kKatalog);
    {
        auto vorher = server.session();
        Anlegen(*vorher->CreateObject(QStringLiteral("Partner")), {"[Partner]", "Kennung=P1"});
        vorher->SessionAbmelden();
    }
    auto s = server.session();
    Speicher& sp = s->speicher();
    const std::vector<SqlWert> stelle99 = {QStringLiteral("Ü"), qint64(99)};
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Stelle"), stelle99), Auskunftsart::Fragen) << "only under the import lock";
    ASSERT_TRUE(s->ImportSperren());
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Stelle"), stelle99), Auskunftsart::Fehlt);
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Partner"), {QStringLiteral("P7")}), Auskunftsart::Fragen);

    auto stelle = s->CreateObject(QStringLiteral("Stelle"));
    for (int nr = 1; nr <= 50; ++nr)
        FindenOderAnlegen(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = %1").arg(nr), {"[Stelle]", "Kreis=Ü", QStringLiteral("Nr=%1").arg(nr)});
    // a new object whose values are not those looked up is known by its own
    FindenOderAnlegen(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 60"), {"[Stelle]", "Kreis=Ü", "Nr=61"});
    FindenOderAnlegen(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 61"), {"[Stelle]", "Name=Einundsechzig"});
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 61")), 1);
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 60")), 0);
    FindenOderAnlegen(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 7"), {"[Stelle]", "Name=Sieben"});   // found, not doubled
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 7")), 1);
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'U' AND Nr = 7")), 0);
    FindenOderAnlegen(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 8"), {"[Stelle]", "Nr=80"});
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 80")), 1);
    EXPECT_EQ(Anzahl(*stelle, QStringLiteral("Kreis = 'Ü' AND Nr = 8")), 0);
    stelle->CloseObject();
    s->ImportFreigeben();
    EXPECT_EQ(Anzahl(*server.session()->CreateObject(QStringLiteral("Stelle"))), 51);
}

// Parts travel with their record: no round trip per row, and a record
// whose part cannot be stored leaves neither itself nor any row behind.
TEST(Sammeln, RecordsWithPartsTravelInBatchesAndStandOrFallWithTheirParts)
{
    TestServer server(kKatalog);
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto kasse = s->CreateObject(QStringLiteral("Kasse"));
    const quint64 vorher = s->speicher().db().rundreisen();
    for (int i = 0; i < 1000; ++i)
        FindenOderAnlegen(*kasse, QStringLiteral("IK = %1").arg(i),
                  {"[Kasse]", QStringLiteral("IK=%1").arg(i), "<Termine>", "Tag=1", "<Termine>", "Tag=2", "Text=x"});
    EXPECT_LT(s->speicher().db().rundreisen() - vorher, 30u);
    // a text with the character 0: the embedded server keeps it, the shared one refuses it
    const QString fehler = FehlerText([&] {
        FindenOderAnlegen(*kasse, QStringLiteral("IK = 5000"),
                  {"[Kasse]", "IK=5000", "Name=Neu", "<Termine>", "Tag=1", "<Termine>", QStringLiteral("Text=a") + QChar(0) + u'b'});
    });
    EXPECT_EQ(fehler.isEmpty(), !MitPostgres()) << fehler.toStdString();
    FindenOderAnlegen(*kasse, QStringLiteral("IK = 5001"), {"[Kasse]", "IK=5001", "<Termine>", "Tag=3"});   // the run goes on
    kasse->CloseObject();
    s->ImportFreigeben();
    s->SessionAbmelden();

    const int gespeichert = fehler.isEmpty() ? 1 : 0;
    auto danach = server.session();
    EXPECT_EQ(Anzahl(*danach->CreateObject(QStringLiteral("Kasse"))), 1001 + gespeichert);
    Speicher sp(server.pfad);
    Anweisung a = sp.db().anweisung(QStringLiteral("SELECT count(*) FROM \"t_Kasse_Termine\""));
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.ganzzahl(0), 2001 + 2 * gespeichert);
}

// A write that fails is reported at the latest by the journal record that
// would close its group; a journal record never stands without the group's
// records. Every storage learns of a queued write's failure late, rolls the
// whole group back and takes no more writes on that connection.
TEST(Sammeln, AFailedWriteIsNeverLostAndNoJournalRecordStandsWithoutItsRecords)
{
    struct Fall {
        const char* name;
        int danach;   // records written after the failing one
    } fälle[] = {{"journal record next", 0}, {"many records next", 2500}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        TestServer server(kKatalog);
        auto s = server.session();
        ASSERT_TRUE(s->ImportSperren());
        auto partner = s->CreateObject(QStringLiteral("Partner"));
        QString erster;
        auto merken = [&](const QString& text) {
            if (erster.isEmpty())
                erster = text;
        };
        Anlegen(*partner, {"[Partner]", "Kennung=A"});
        Anlegen(*partner, {"[Partner]", "Kennung=B"});
        merken(FehlerText([&] { Anlegen(*partner, {"[Partner]", "Kennung=A"}); }));   // a second A
        for (int i = 0; i < fall.danach; ++i)
            merken(FehlerText([&] { Anlegen(*partner, {"[Partner]", QStringLiteral("Kennung=C%1").arg(i)}); }));
        merken(FehlerText([&] { JournalEintragen(*s, QStringLiteral("Partner.kon"), QStringLiteral("1")); }));
        EXPECT_TRUE(erster.contains(QLatin1String("Partner"))) << erster.toStdString();
        EXPECT_TRUE(erster.contains(QLatin1String("gesammelter Schreibvorgang"))) << erster.toStdString();
        // the connection takes nothing more, with the same reason, and the lock goes back
        EXPECT_EQ(FehlerText([&] { Anzahl(*partner); }), erster);
        EXPECT_EQ(FehlerText([&] { s->ImportFreigeben(); }), erster);
        EXPECT_EQ(FehlerText([&] { s->SessionAbmelden(); }), erster);

        auto danach = server.session();
        EXPECT_TRUE(danach->ImportSperren());   // the lock went back
        const int journal = Anzahl(*danach->CreateObject(QStringLiteral("ImportProtokoll")));
        auto p = danach->CreateObject(QStringLiteral("Partner"));
        EXPECT_EQ(Anzahl(*p, QStringLiteral("Kennung = 'A'")), journal);
        EXPECT_EQ(Anzahl(*p, QStringLiteral("Kennung = 'B'")), journal);
        EXPECT_EQ(journal, 0);
    }
}

// Whichever call waits first for the queued writes reports the failure, and
// every later call of the session answers with it: nothing ends as if the
// writes had been stored.
TEST(Sammeln, AFailedWriteIsReportedByTheNextCallThatWaitsWhicheverItIs)
{
    struct Fall {
        const char* name;
        std::function<void(ServerSession&, KlassenObjekt&)> aufruf;
    } fälle[] = {
        {"a read", [](ServerSession&, KlassenObjekt& p) { Anzahl(p); }},
        {"a commit", [](ServerSession& s, KlassenObjekt&) { s.Festschreiben(); }},
        {"logoff", [](ServerSession& s, KlassenObjekt&) { s.SessionAbmelden(); }},
        {"the lock's release", [](ServerSession& s, KlassenObjekt&) { s.ImportFreigeben(); }},
        {"statements leaving the cache, then a commit",
         [](ServerSession& s, KlassenObjekt&) {
             // the queued write's statement is the oldest and goes first
             for (int i = 0; i < int(Datenbank::MaxVorbereitet) + 8; ++i)
                 s.speicher().db().anweisung(QStringLiteral("SELECT %1").arg(i));
             s.Festschreiben();
         }},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        TestServer server(kKatalog);
        auto s = server.session();
        ASSERT_TRUE(s->ImportSperren());
        auto partner = s->CreateObject(QStringLiteral("Partner"));
        Anlegen(*partner, {"[Partner]", "Kennung=A"});
        Anlegen(*partner, {"[Partner]", "Kennung=B"});
        const QString text = FehlerText([&] {
            Anlegen(*partner, {"[Partner]", "Kennung=A"});   // a second A, queued
            fall.aufruf(*s, *partner);
        });
        EXPECT_TRUE(text.startsWith(QLatin1String("Ein gesammelter Schreibvorgang ist gescheitert"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("Partner"))) << text.toStdString();
        // a session still logged on answers every later call with it
        if (!s->SessionId().isEmpty()) {
            EXPECT_EQ(FehlerText([&] { s->Festschreiben(); }), text);
            EXPECT_EQ(FehlerText([&] { s->Version(); }), text);
            EXPECT_EQ(FehlerText([&] { s->CreateObject(QStringLiteral("Partner")); }), text);
            EXPECT_EQ(FehlerText([&] { s->SessionAbmelden(); }), text);
        }
        EXPECT_TRUE(s->SessionId().isEmpty()) << "logged off all the same";

        auto danach = server.session();
        EXPECT_TRUE(danach->ImportSperren());   // the lock went back
        EXPECT_EQ(Anzahl(*danach->CreateObject(QStringLiteral("Partner"))), 0);
        danach->ImportFreigeben();
    }
}
