// Walks of the record cursor: every object once, in the order the storage
// gives the whole result, whatever the walk changes or adds on its way.

#include "TestServer.h"

#include "ServerKlassenObjekt.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

using namespace stammlader;
using namespace stammlader::objektserver;
using server::KlassenObjekt;

namespace {

// n objects of "Ort" written straight into the table: names and numbers of
// inhabitants repeat and are NULL now and then, so ties and NULLs meet
// at page ends.
void Füllen(const QString& ort, int n)
{
    if (n == 0)
        return;
    Speicher sp(ort);
    const QByteArray sql = QStringLiteral(
        "WITH RECURSIVE z(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM z WHERE i < %1) "
        "INSERT INTO \"k_Ort\" (\"Nummer\", \"Kennung\", \"Name\", \"Einwohner\") "
        "SELECT i, 'K' || i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'N' || (i % 13) END, "
        "CASE WHEN i % 11 = 0 THEN NULL ELSE i % 5 END FROM z").arg(n).toUtf8();
    sp.db().ausführen(sql.constData());
    sp.nummernkreiseReparieren();
    sp.bestätigen();
}

// The numbers of the objects the clause finds, read in one statement.
std::vector<qint64> AlleAufEinmal(KlassenObjekt& k, const QString& klausel)
{
    const Wert sätze = k.RecordSetLesen(Wert("Nummer"), klausel);
    std::vector<qint64> n;
    for (int i = 1; sätze.istListe() && i <= sätze.obergrenze(); ++i)
        n.push_back(sätze[i][1].alsLong());
    return n;
}

void Schreiben(KlassenObjekt& k, const QStringList& zeilen)
{
    Wert z = Zeilen(zeilen);
    Wert o = Optionen();
    k.Import(z, o);
    k.Update();
}

struct Fall {
    const char* bedingung;
    bool änderbar;   // a walk may change and add objects on its way
};

// Key order, orders by texts and numbers with NULLs in either direction,
// "Nummer" inside the order, and an order too long to page by its values.
const Fall kFälle[] = {
    {"", true},
    {"ORDER BY Name", true},
    {"Nummer > 0 ORDER BY Name DESC, Einwohner", true},
    {"Einwohner <> 3 ORDER BY Einwohner DESC, Name DESC", true},
    {"Name IS NULL OR Einwohner > 1 ORDER BY Einwohner, Nummer DESC, Name", true},
    {"ORDER BY Nummer DESC", true},
    {"ORDER BY Name, Einwohner, Name, Einwohner, Kennung", false},
};

void Prüfen(int anzahl, const std::vector<const Fall*>& fälle)
{
    TestServer server;
    Füllen(server.pfad, anzahl);
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    int neue = 0;
    for (const Fall* fall : fälle) {
        const QString bedingung = QString::fromUtf8(fall->bedingung);
        SCOPED_TRACE(QStringLiteral("%1 Objekte, \"%2\"").arg(anzahl).arg(bedingung).toStdString());
        const std::vector<qint64> erwartet = AlleAufEinmal(*ort, bedingung);

        // a plain walk, begun again halfway with MoveFirst
        std::vector<qint64> gesehen;
        ort->OpenRecordSet(bedingung);
        for (size_t i = 0; i < erwartet.size() / 2; ++i)
            ort->MoveNext();
        ort->MoveFirst();
        for (; !ort->Eof(); ort->MoveNext())
            gesehen.push_back(ort->Feld(QStringLiteral("Nummer")).alsLong());
        EXPECT_EQ(gesehen, erwartet);
        if (!fall->änderbar)
            continue;

        // A walk that moves objects in the order and out of the condition,
        // and adds objects: each stored object is visited once, in the
        // order it had, and nothing comes twice.
        const QSet<qint64> vorhanden(erwartet.begin(), erwartet.end());
        std::vector<qint64> alte;
        QSet<qint64> einmal;
        qint64 ersteNeue = 0;
        int i = 0;
        for (ort->OpenRecordSet(bedingung); !ort->Eof(); ort->MoveNext(), ++i) {
            const qint64 nummer = ort->Feld(QStringLiteral("Nummer")).alsLong();
            EXPECT_FALSE(einmal.contains(nummer)) << nummer;
            einmal.insert(nummer);
            if (vorhanden.contains(nummer))
                alte.push_back(nummer);
            if (i >= 400 && i % 997 != 0)
                continue;
            if (i % 3 == 0) {
                ort->Edit();
                Schreiben(*ort, {"[Ort]", i % 2 ? QStringLiteral("Name=ZZ%1").arg(i) : QStringLiteral("Name="),
                                 i % 4 ? QStringLiteral("Einwohner=9") : QStringLiteral("Einwohner=")});
                EXPECT_EQ(ort->Feld(QStringLiteral("Nummer")).alsLong(), nummer);
            }
            if (i % 10 == 0) {
                ort->AddNew();
                Schreiben(*ort, {"[Ort]", QStringLiteral("Kennung=Neu%1").arg(++neue), "Name=N5", "Einwohner=2"});
                if (i == 0)
                    ersteNeue = ort->Feld(QStringLiteral("Nummer")).alsLong();
            }
        }
        EXPECT_EQ(alte, erwartet);
        // in key order an object added on the first row comes after every stored one
        if (bedingung.isEmpty() && anzahl > 0) {
            EXPECT_TRUE(einmal.contains(ersteNeue));
            EXPECT_GT(ersteNeue, erwartet.back());
        }
        ort->CloseRecordSet();
    }
}

std::vector<const Fall*> AlleFälle()
{
    std::vector<const Fall*> f;
    for (const Fall& fall : kFälle)
        f.push_back(&fall);
    return f;
}

} // namespace

// Around a page's end (a first page of one, then pages of 100, 200, 400 and
// so on) and across many pages.
TEST(Cursor, WalksEveryObjectOnceInTheOrderOfTheWholeResult)
{
    for (int anzahl : {0, 1, 100, 101, 301, 2345})
        Prüfen(anzahl, AlleFälle());
}

// A large class in key order: each page starts where the last one ended.
TEST(Cursor, WalksALargeClass)
{
    Prüfen(250000, {&kFälle[0]});
}

// An order field whose name is longer than a storage keeps: its column has a
// shortened name, and every page after the first must name that column too.
TEST(Cursor, WalksPagesOrderedByAFieldWithALongName)
{
    const QString lang = QStringLiteral("Bezeichnung") + QString(53, u'X');   // 64 characters
    ASSERT_EQ(lang.size(), 64);
    TestServer server(QStringLiteral(R"({"klassen": [{"name": "Lang", "identifikation": ["Kennung"],
        "felder": [{"name": "Kennung"}, {"name": "%1"}]}]})").arg(lang).toUtf8());
    auto s = server.session();
    auto k = s->CreateObject(QStringLiteral("Lang"));
    const int anzahl = 250;
    for (int i = 0; i < anzahl; ++i) {
        k->AddNew();
        // descending texts against ascending numbers: the order is the field's, not the key's
        Schreiben(*k, {"[Lang]", QStringLiteral("Kennung=K%1").arg(i),
                       QStringLiteral("%1=T%2").arg(lang).arg(anzahl - i, 4, 10, QLatin1Char('0'))});
    }
    const QString bedingung = QStringLiteral("ORDER BY ") + lang;
    const std::vector<qint64> erwartet = AlleAufEinmal(*k, bedingung);
    ASSERT_EQ(erwartet.size(), size_t(anzahl));
    std::vector<qint64> gesehen;
    for (k->OpenRecordSet(bedingung); !k->Eof(); k->MoveNext())
        gesehen.push_back(k->Feld(QStringLiteral("Nummer")).alsLong());
    EXPECT_EQ(gesehen, erwartet);
    EXPECT_GT(erwartet.front(), erwartet.back());
}

// A walk that names the fields it reads gets exactly those and refuses
// what would need another.
TEST(Cursor, AWalkOfSomeFieldsGivesThoseAndRefusesTheRest)
{
    TestServer server;
    Füllen(server.pfad, 250);
    auto s = server.session();
    auto k = s->CreateObject(QStringLiteral("Ort"));
    auto& objekt = dynamic_cast<ServerKlassenObjekt&>(*k);
    const KlassenDef& ort = *s->speicher().katalog().klasse(QStringLiteral("Ort"));
    std::vector<bool> felder(ort.felder.size(), false);
    felder[size_t(ort.feldIndex(QStringLiteral("Einwohner")))] = true;
    objekt.nurFelderLesen(felder);
    qint64 summe = 0;
    int anzahl = 0;
    for (k->OpenRecordSet(QString()); !k->Eof(); k->MoveNext()) {
        summe += k->Feld(QStringLiteral("Einwohner")).alsLong();
        ++anzahl;
    }
    EXPECT_EQ(anzahl, 250);
    qint64 erwartet = 0;
    for (int i = 1; i <= 250; ++i)
        erwartet += i % 11 == 0 ? 0 : i % 5;
    EXPECT_EQ(summe, erwartet);
    k->OpenRecordSet(QString());
    EXPECT_FALSE(FehlerText([&] { k->Feld(QStringLiteral("Name")); }).isEmpty());
    EXPECT_FALSE(FehlerText([&] { k->Edit(); }).isEmpty());
    EXPECT_FALSE(FehlerText([&] { k->AddNew(); }).isEmpty());
}

// A look-up by identification in a class the planner has no statistics of
// yet, as right after a large import: it reads the matching row through the
// identification's index, not every row before it in key order.
TEST(Cursor, ALookUpByIdentificationReadsOnlyTheRowsThatMatch)
{
    if (!MitPostgres())
        GTEST_SKIP() << "the rows a statement read are PostgreSQL's count";
    TestServer server;
    Füllen(server.pfad, 20000);
    auto s = server.session();
    auto k = s->CreateObject(QStringLiteral("Ort"));
    Datenbank& db = s->speicher().db();
    db.schreibenBeginnen();   // the counts of one transaction
    for (int i = 19950; i < 20000; ++i) {
        k->OpenRecordSet(QStringLiteral("Kennung = 'K%1'").arg(i));
        ASSERT_FALSE(k->Eof());
        EXPECT_EQ(k->Feld(QStringLiteral("Nummer")).alsLong(), i);
    }
    Anweisung a = db.anweisung(QStringLiteral(
        "SELECT coalesce(idx_tup_fetch, 0) + coalesce(seq_tup_read, 0) FROM pg_stat_xact_user_tables WHERE relname = 'k_Ort'"));
    ASSERT_TRUE(a.schritt());
    EXPECT_LT(a.ganzzahl(0), 1000);
    db.zurücknehmen();
}

// A walk's pages reuse the room of the rows before: every text handed out
// keeps what it said when the cursor has long moved on, plain or not.
TEST(Cursor, TextsHandedOutKeepTheirValueWhenPagesAreReused)
{
    TestServer server;
    Füllen(server.pfad, 1000);
    {
        Speicher sp(server.pfad);
        sp.db().ausführen("UPDATE \"k_Ort\" SET \"Name\" = 'Ä' || \"Nummer\" WHERE \"Nummer\" % 3 = 0");
        sp.db().ausführen("UPDATE \"k_Ort\" SET \"Name\" = '' WHERE \"Nummer\" % 5 = 0");
    }
    auto s = server.session();
    auto k = s->CreateObject(QStringLiteral("Ort"));
    std::vector<Wert> namen;
    for (k->OpenRecordSet(QString()); !k->Eof(); k->MoveNext())
        namen.push_back(k->Feld(QStringLiteral("Name")));
    ASSERT_EQ(namen.size(), 1000u);
    for (size_t i = 0; i < namen.size(); ++i) {
        const qint64 n = qint64(i) + 1;
        QString erwartet;
        if (n % 5 == 0)
            erwartet = QString();
        else if (n % 3 == 0)
            erwartet = QStringLiteral("Ä%1").arg(n);
        else if (n % 7 == 0)
            erwartet = QStringLiteral("(null)");
        else
            erwartet = QStringLiteral("N%1").arg(n % 13);
        const QString gesehen = namen[i].istText() ? namen[i].textRef() : QStringLiteral("(null)");
        EXPECT_EQ(gesehen, erwartet) << "object " << n;
    }
}
