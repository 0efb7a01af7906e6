/*
 * Checks how an import's faults and hints are collected and turned into text: faults pile up in
 * call order, while a hint is keyed by its file name and replaces an earlier one in place. Both
 * lists count from 1, so Obergrenze() is the number of entries and index 0 is refused even when
 * entries exist further up. The expected strings pin the text layout down to the CR LF pairs.
 */
#include "ImportMeldungen.h"

#include "Fehler.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::import;

namespace {

TEST(ImportMeldungen, EmptyListsHaveOnlyTheUnusedIndexZero)
{
    ImportMeldungen m;
    EXPECT_EQ(m.ImportFehler.Obergrenze(), 0);
    EXPECT_EQ(m.ImportHinweise.Obergrenze(), 0);
    EXPECT_EQ(m.FehlerlisteText(), QStringLiteral("Es liegt keine Fehlermeldung vor!"));
    EXPECT_EQ(m.HinweislisteText(), QStringLiteral("Es liegen keine Hinweise vor!"));
    EXPECT_THROW(m.ImportFehler[0], Fehler);
    EXPECT_THROW(m.ImportFehler[1], Fehler);
}

TEST(ImportMeldungen, FaultsAreAppendedEveryTime)
{
    ImportMeldungen m;
    m.FehlerHinzufügen(QStringLiteral("Orte.kon"), QStringLiteral("3"), QStringLiteral("Kaputt"), -90000);
    // An empty revision keeps its label and trailing blank, and a line break inside the text
    // passes through unchanged.
    m.FehlerHinzufügen(QStringLiteral("Orte.kon"), QString(), QStringLiteral("Zeile1\r\nZeile2"), 13);
    ASSERT_EQ(m.ImportFehler.Obergrenze(), 2);
    EXPECT_EQ(m.ImportFehler[1].Nummer, -90000);
    EXPECT_EQ(m.FehlerlisteText(), QStringLiteral("Orte.kon   Rev: 3\r\nFehler -90000: Kaputt\r\n\r\n"
                                                  "Orte.kon   Rev: \r\nFehler 13: Zeile1\r\nZeile2\r\n\r\n"));
}

TEST(ImportMeldungen, OneHintPerFileTheLastOneWins)
{
    ImportMeldungen m;
    m.HinweisHinzufügen(QStringLiteral("erst"), QStringLiteral("Orte.kon"), QStringLiteral("1"), QStringLiteral("2"));
    // Opens a second entry; the next call then overwrites entry 1 without moving it, so "zweit" is
    // listed before "anders".
    m.HinweisHinzufügen(QStringLiteral("anders"), QStringLiteral("orte.kon"), QString(), QString());
    m.HinweisHinzufügen(QStringLiteral("zweit"), QStringLiteral("Orte.kon"), QStringLiteral("6"), QStringLiteral("7"));
    ASSERT_EQ(m.ImportHinweise.Obergrenze(), 2);   // file names compared with case
    EXPECT_EQ(m.ImportHinweise[1], (ImportMeldung{"Orte.kon", "6", "7", "zweit", 0}));
    EXPECT_EQ(m.HinweislisteText(), QStringLiteral("Orte.kon   Rev: 6   RevDB: 7\r\nHinweis: zweit\r\n\r\n"
                                                   "orte.kon   Rev:    RevDB: \r\nHinweis: anders\r\n\r\n"));
    m.ImportHinweise.Leeren();
    EXPECT_EQ(m.ImportHinweise.Obergrenze(), 0);
    EXPECT_EQ(m.HinweislisteText(), QStringLiteral("Es liegen keine Hinweise vor!"));
}

} // namespace
