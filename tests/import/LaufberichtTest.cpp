// The run report's entries per file: one per import name whatever its case,
// and what the check of the delivery said of the journal survives the run.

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
