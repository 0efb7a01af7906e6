// The run report's entries per file: one per import name whatever its case,
// and what the check of the delivery said of the journal survives the run.

#include "Aenderungsliste.h"
#include "Laufbericht.h"

#include <gtest/gtest.h>

using namespace stammlader::import;

namespace {

Journalstand Stand(qint32 revision, const char* status)
{
    Journalstand s;
    s.revision = revision;
    s.status = QString::fromUtf8(status);
    return s;
}

} // namespace

TEST(Dateiberichte, OneEntryPerImportNameWhateverItsCaseInTheOrderFirstSeen)
{
    Dateiberichte b;
    b.Geprüft(QStringLiteral("a.kon"), QStringLiteral("DXImport_Ärzte"), QStringLiteral("3"), Stand(2, "O"), true, false, {});
    b.Geprüft(QStringLiteral("b.kon"), QStringLiteral("DXImport_B"), QStringLiteral("1"), {}, false, false, {});
    b.Beendet(QStringLiteral("a.kon"), QStringLiteral("dximport_ärzte"), QStringLiteral("3"), false, true, 5, 5, 0, 5);
    b.Eingetragen(QStringLiteral("DXIMPORT_ÄRZTE"), QStringLiteral("O"), 1234);
    b.Gescheitert(QStringLiteral("b.kon"), QStringLiteral("dxImport_b"), QStringLiteral("1"), 7, 4, QStringLiteral("kaputt"), 1, 0, 0);

    const std::vector<Dateiergebnis>& e = b.Ergebnisse();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].importName, QStringLiteral("DXImport_Ärzte"));   // spelled as first seen
    EXPECT_EQ(e[0].sätze, 5);
    EXPECT_TRUE(e[0].journalGeschrieben);
    EXPECT_EQ(e[0].status, QStringLiteral("O"));
    EXPECT_EQ(e[0].dauerMs, 1234);
    EXPECT_EQ(e[1].importName, QStringLiteral("DXImport_B"));
    EXPECT_EQ(e[1].entscheidung, Entscheidung::Fehler);
    ASSERT_EQ(e[1].fehler.size(), 1u);
    EXPECT_EQ(e[1].fehler[0].zeile, 7);
}

TEST(Dateiberichte, TheRunKeepsWhatTheCheckSaidOfTheJournalAndStartsItsOwnList)
{
    Dateiberichte b;
    b.Geprüft(QStringLiteral("a.kon"), QStringLiteral("DXImport_A"), QStringLiteral("4"), Stand(3, "O"), true, false, {});
    b.Geprüft(QStringLiteral("c.kon"), QStringLiteral("DXImport_C"), QStringLiteral("1"), {}, false, false, {});
    b.Neubeginn();
    EXPECT_TRUE(b.Ergebnisse().empty());
    // by then the run has written the journal: the check's view of it stands
    b.Geprüft(QStringLiteral("a.kon"), QStringLiteral("dximport_a"), QStringLiteral("4"), Stand(4, "O"), true, true, {});
    b.Geprüft(QStringLiteral("d.kon"), QStringLiteral("DXImport_D"), QStringLiteral("1"), Stand(1, "O"), true, true, {});
    const std::vector<Dateiergebnis>& e = b.Ergebnisse();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].importName, QStringLiteral("dximport_a"));
    EXPECT_EQ(e[0].journal.revision, 3);
    EXPECT_TRUE(e[0].imJournal);
    EXPECT_EQ(e[1].journal.revision, 1);   // unknown to the check: as the run found it

    b.Leeren();
    b.Geprüft(QStringLiteral("a.kon"), QStringLiteral("DXImport_A"), QStringLiteral("4"), Stand(9, "O"), false, false, {});
    ASSERT_EQ(b.Ergebnisse().size(), 1u);
    EXPECT_EQ(b.Ergebnisse()[0].journal.revision, 9);
    EXPECT_FALSE(b.Ergebnisse()[0].imJournal);
}

namespace {

stammlader::server::Satzvorschau Vorschau(stammlader::server::Satzvorschau::Art art, int nummer)
{
    stammlader::server::Satzvorschau s;
    s.art = art;
    s.klasse = QStringLiteral("Ort");
    s.nummer = nummer;
    return s;
}

} // namespace

// Each open file keeps its figures and first objects apart, whatever files
// it includes, and hands them on once at its end or fault; every object
// created or changed goes on at once, no unchanged one.
TEST(Änderungsliste, EachFileKeepsItsFirstObjectsAndFiguresUntilItEndsOrFails)
{
    using Art = stammlader::server::Satzvorschau::Art;
    std::vector<Dateiänderungen> enden;
    QStringList objekte;
    Änderungsliste liste([&](const Dateiänderungen& d) { enden.push_back(d); },
                         [&](const QString& name, const stammlader::server::Satzvorschau& s, bool verglichen) {
                             objekte << QStringLiteral("%1 %2%3").arg(name).arg(s.nummer).arg(verglichen ? "" : "?");
                         });
    EXPECT_TRUE(liste.SätzeGewünscht());
    // a.kon: 25 created, 3 unchanged, around b.kon, which changes one object
    for (int i = 1; i <= 10; ++i)
        liste.Satz(QStringLiteral("a.kon"), Vorschau(Art::Anlegen, i), true);
    liste.Satz(QStringLiteral("A.KON"), Vorschau(Art::Unverändert, 99), true);
    liste.Satz(QStringLiteral("b.kon"), Vorschau(Art::Ändern, 50), false);
    liste.Satz(QStringLiteral("b.kon"), Vorschau(Art::Unverändert, 51), true);
    liste.Beendet(QStringLiteral("b.kon"), QStringLiteral("b.kon"), QStringLiteral("1"), false, true, 2, 2, 2, 0);
    for (int i = 11; i <= 25; ++i)
        liste.Satz(QStringLiteral("a.kon"), Vorschau(Art::Anlegen, i), true);
    liste.Satz(QStringLiteral("a.kon"), Vorschau(Art::Unverändert, 98), true);
    liste.Satz(QStringLiteral("a.kon"), Vorschau(Art::Unverändert, 97), true);
    liste.Beendet(QStringLiteral("a.kon"), QStringLiteral("a.kon"), QStringLiteral("1"), false, true, 28, 30, 4, 25);
    // c.kon fails after one change: what came before its fault is handed on
    liste.Satz(QStringLiteral("c.kon"), Vorschau(Art::Ändern, 60), true);
    liste.Gescheitert(QStringLiteral("c.kon"), QStringLiteral("c.kon"), QStringLiteral("1"), 4, 1, QStringLiteral("kaputt"), 2, 1, 0);
    // a file without records of its own hands on nothing
    liste.Beendet(QStringLiteral("d.kon"), QStringLiteral("d.kon"), QStringLiteral("1"), false, true, 0, 0, 0, 0);

    ASSERT_EQ(enden.size(), 3u);
    EXPECT_EQ(enden[0].importName, QStringLiteral("b.kon"));
    ASSERT_EQ(enden[0].erste.size(), 1u);
    EXPECT_FALSE(enden[0].erste[0].verglichen);
    EXPECT_EQ(enden[1].importName, QStringLiteral("a.kon"));
    EXPECT_EQ(enden[1].zahlen.angelegt, 25);
    EXPECT_EQ(enden[1].zahlen.geändert, 0);
    EXPECT_EQ(enden[1].zahlen.unverändert, 3);
    ASSERT_EQ(enden[1].erste.size(), Änderungsliste::Grenze);
    EXPECT_EQ(enden[1].erste.back().satz.nummer, 20);
    EXPECT_EQ(enden[2].importName, QStringLiteral("c.kon"));
    EXPECT_EQ(enden[2].zahlen.geändert, 1);
    EXPECT_EQ(objekte.size(), 27);
    EXPECT_TRUE(objekte.contains(QStringLiteral("b.kon 50?")));
    EXPECT_FALSE(objekte.contains(QStringLiteral("a.kon 99")));
    EXPECT_EQ(liste.Zahlen().value(QStringLiteral("a.kon")).angelegt, 25);
    EXPECT_FALSE(liste.Zahlen().contains(QStringLiteral("d.kon")));
}

// A list of listeners tells each the same events; records only to those who want them.
TEST(Beobachterliste, TellsEachListenerAndRecordsOnlyToThoseWhoWantThem)
{
    Dateiberichte berichte;
    int dateien = 0;
    Änderungsliste änderungen([&](const Dateiänderungen&) { ++dateien; });
    Beobachterliste liste;
    liste.Hinzufügen(&berichte);
    EXPECT_FALSE(liste.SätzeGewünscht());
    liste.Hinzufügen(&änderungen);
    EXPECT_TRUE(liste.SätzeGewünscht());
    liste.Satz(QStringLiteral("a.kon"), Vorschau(stammlader::server::Satzvorschau::Art::Anlegen, 1), true);
    liste.Beendet(QStringLiteral("a.kon"), QStringLiteral("a.kon"), QStringLiteral("1"), false, true, 1, 1, 0, 1);
    EXPECT_EQ(dateien, 1);
    ASSERT_EQ(berichte.Ergebnisse().size(), 1u);
    EXPECT_EQ(berichte.Ergebnisse()[0].neu, 1);
    liste.Entfernen(&änderungen);
    EXPECT_FALSE(liste.SätzeGewünscht());
    liste.Satz(QStringLiteral("b.kon"), Vorschau(stammlader::server::Satzvorschau::Art::Anlegen, 2), true);
    liste.Beendet(QStringLiteral("b.kon"), QStringLiteral("b.kon"), QStringLiteral("1"), false, true, 1, 1, 0, 1);
    EXPECT_EQ(dateien, 1);
}
