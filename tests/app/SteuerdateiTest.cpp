#include "Aufbau.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::app;

namespace {

// One row of the rule table. Fault text and date are compared on successful and failing rows
// alike, so a row also fixes what a refused file leaves behind.
struct CfgFall {
    // Becomes the suffix of the test name, so it must be unique in the table and consist of ASCII
    // letters, digits and underscores.
    const char* name;
    QByteArray inhalt;
    bool gültig;
    QString fehler;
    QString datum;   // ImportDatum afterwards
};

// The three fault texts are compared word for word; a changed wording in the reader has to be
// changed here too.
const QString FehltZeile = QStringLiteral("In der CFG-Datei fehlt die Zeile <ImportName:>");
const QString FalscherName = QStringLiteral("Der Importname muss mit <DXImport> beginnen");
const QString FalschesFormat = QStringLiteral("Die Zeichenfolge nach <DXImport> muss das Format <yyyymmdd> haben");

class CfgDateiLesen : public testing::TestWithParam<CfgFall> {};

TEST_P(CfgDateiLesen, PrüftDieRegeln)
{
    const CfgFall& f = GetParam();
    Aufbau a;
    a.Lieferung(f.inhalt);
    // Asserted rather than expected, because reading without a found path would test something
    // else than the row's content.
    ASSERT_TRUE(a.st.ImportDateiVorhanden());
    ASSERT_TRUE(a.st.CfgDateiVorhanden());
    EXPECT_EQ(a.st.CfgDateiLesen(), f.gültig);
    EXPECT_EQ(a.st.Zustand().CfgFehler, f.fehler);
    EXPECT_EQ(a.st.Zustand().ImportDatum, f.datum);
}

// The date left behind depends on how far reading came. Without a name line it is empty, with a
// wrong prefix it is everything after the colon including a leading blank, and with a bad format
// it is what follows DXImport_. Month and day are checked separately, so 20240231 passes with
// month 02 and day 31, while month 13, day 32 and day 00 fail. Leading blanks before the key are
// skipped, a tab is not. In the last row the text after the CR LF begins with x, so the second
// name does not count and 20240315 stays.
INSTANTIATE_TEST_SUITE_P(
    Regeln, CfgDateiLesen,
    testing::Values(
        CfgFall{"gueltig", "ImportName:DXImport_20240315\r\n", true, {}, QStringLiteral("20240315")},
        CfgFall{"ohneZeilenende", "ImportName:DXImport_20240315", true, {}, QStringLiteral("20240315")},
        CfgFall{"nameNachAnderenZeilen", "; Kommentar\r\n\r\nIrgendwas\r\n  ImportName:DXImport_20240315  \r\n", true,
                {}, QStringLiteral("20240315")},
        CfgFall{"letzteNameZeileZaehlt", "ImportName:DXImport_20240101\r\nImportName:DXImport_20240315\r\n", true, {},
                QStringLiteral("20240315")},
        CfgFall{"tagUndMonatNichtGegeneinander", "ImportName:DXImport_20240231\r\n", true, {},
                QStringLiteral("20240231")},
        CfgFall{"leer", "", false, FehltZeile, {}},
        CfgFall{"auskommentiert", "   ;ImportName:DXImport_20240315\r\n", false, FehltZeile, {}},
        CfgFall{"schluesselMitGrossKlein", "importname:DXImport_20240315\r\n", false, FehltZeile, {}},
        CfgFall{"tabVorDemSchluessel", "\tImportName:DXImport_20240315\r\n", false, FehltZeile, {}},
        // the whole import name stays for the registration
        CfgFall{"leerzeichenNachDoppelpunkt", "ImportName: DXImport_20240315\r\n", false, FalscherName,
                QStringLiteral(" DXImport_20240315")},
        CfgFall{"praefixKlein", "ImportName:dximport_20240315\r\n", false, FalscherName,
                QStringLiteral("dximport_20240315")},
        CfgFall{"jahr2012", "ImportName:DXImport_20120101\r\n", false, FalschesFormat, QStringLiteral("20120101")},
        CfgFall{"monat13", "ImportName:DXImport_20131301\r\n", false, FalschesFormat, QStringLiteral("20131301")},
        CfgFall{"tag32", "ImportName:DXImport_20240132\r\n", false, FalschesFormat, QStringLiteral("20240132")},
        CfgFall{"tag00", "ImportName:DXImport_20240100\r\n", false, FalschesFormat, QStringLiteral("20240100")},
        CfgFall{"siebenZiffern", "ImportName:DXImport_2024031\r\n", false, FalschesFormat, QStringLiteral("2024031")},
        CfgFall{"buchstabe", "ImportName:DXImport_2024031a\r\n", false, FalschesFormat, QStringLiteral("2024031a")},
        // written on Linux: line feeds alone end the lines
        CfgFall{"nurLf", "ImportName:DXImport_20240315\nBenoetigt:DXImport_20240101\n", true, {},
                QStringLiteral("20240315")},
        // in a file of CR LF lines a lone line feed stays in the line
        CfgFall{"crLfMitLf", "ImportName:DXImport_20240315\r\nx\nImportName:DXImport_20240316\r\n", true, {},
                QStringLiteral("20240315")}),
    [](const testing::TestParamInfo<CfgFall>& i) { return std::string(i.param.name); });

TEST(CfgDateiListen, BenötigtUndZurücksetzen)
{
    Aufbau a;
    a.Lieferung("ImportName:DXImport_20240315\r\n"
                "Benoetigt: DXImport_20240101; DXImport_20240201 \r\n"
                "Benötigt:DXImport_20990101\r\n"
                "100JahreZurueckSetzen:20000101\r\n"
                "100JahreZuruecksetzen:20100101;;20200101\r\n");
    ASSERT_TRUE(a.st.ImportDateiVorhanden() && a.st.CfgDateiVorhanden());
    ASSERT_TRUE(a.st.CfgDateiLesen());
    const Laufzustand& z = a.st.Zustand();
    // the blank after the semicolon shifts the cut of the second item
    EXPECT_EQ(z.BenötigtListe, (QStringList{QStringLiteral("20240101"), QStringLiteral("_20240201")}));
    EXPECT_TRUE(z.BenötigtVorhanden);
    EXPECT_EQ(z.ZurücksetzenListe,
              (QStringList{QStringLiteral("20100101"), QString(), QStringLiteral("20200101")}));
    EXPECT_TRUE(z.ZurücksetzenVorhanden);
}

TEST(CfgDateiListen, NachEinemFehlerBleibenSieLeer)
{
    Aufbau a;
    a.Lieferung("ImportName:DXImport_2012\r\nBenoetigt:DXImport_20240101\r\n");
    ASSERT_TRUE(a.st.ImportDateiVorhanden() && a.st.CfgDateiVorhanden());
    EXPECT_FALSE(a.st.CfgDateiLesen());
    EXPECT_TRUE(a.st.Zustand().BenötigtListe.isEmpty());
    EXPECT_FALSE(a.st.Zustand().BenötigtVorhanden);
}

TEST(Lieferdateien, NamenOhneGroßKlein)
{
    Aufbau a;
    a.ordner.schreiben(QStringLiteral("ImportDaten/importstammdaten.KON"), "x");
    a.ordner.schreiben(QStringLiteral("dximport.CFG"), "ImportName:DXImport_20240315\r\n");
    ASSERT_TRUE(a.st.ImportDateiVorhanden());
    EXPECT_EQ(a.st.Zustand().ImportDatei, a.ordner.datei(QStringLiteral("ImportDaten/importstammdaten.KON")));
    EXPECT_EQ(a.st.Zustand().ProgrammPfad, a.ordner.pfad() + QLatin1Char('/'));
    ASSERT_TRUE(a.st.CfgDateiVorhanden());
    EXPECT_EQ(a.st.Zustand().CfgDatei, a.ordner.datei(QStringLiteral("dximport.CFG")));
}

TEST(Lieferdateien, OrdnerStattDateiZähltNicht)
{
    Aufbau a;
    a.ordner.schreiben(QStringLiteral("ImportDaten/ImportStammDaten.kon/x"), "x");
    a.ordner.schreiben(QStringLiteral("DXImport.cfg/x"), "x");
    EXPECT_FALSE(a.st.ImportDateiVorhanden());
    EXPECT_FALSE(a.st.CfgDateiVorhanden());
    EXPECT_TRUE(a.st.Zustand().ImportDatei.isEmpty());
}

// The number of parts is the number of separators plus one: "a;" gives "a" and an empty part, and
// an empty text gives one empty part. Blanks around a part stay, so callers trim where they need
// to.
TEST(TextZerlegen, LeereTeileBleiben)
{
    struct Fall {
        QString text;
        QStringList teile;
    };
    // Qt treats a null QString and an empty one as equal, so these rows do not distinguish between
    // them.
    const Fall fälle[] = {
        {QStringLiteral("a;;b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a;"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("abc"), {QStringLiteral("abc")}},
        {QString(), {QString()}},
        {QStringLiteral(" a ; b "), {QStringLiteral(" a "), QStringLiteral(" b ")}},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(TextZerlegen(f.text, QStringLiteral(";")), f.teile) << f.text.toStdString();
    // A separator of two characters counts as a whole; splitting at each dash would put an empty
    // part between a and b.
    EXPECT_EQ(TextZerlegen(QStringLiteral("a--b"), QStringLiteral("--")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace

namespace {

// The path is put straight into the state, past the search that would have refused it. A folder
// and a missing file must both end in a false return with a fault text, not in an exception.
TEST(CfgDateiFehler, NichtLesbarIstEinFehlerDerDateiKeinAbbruch)
{
    Aufbau a;
    a.Lieferung();
    a.ordner.schreiben(QStringLiteral("Ordner/x"), "x");
    for (const QString& name : {QStringLiteral("Ordner"), QStringLiteral("weg.cfg")}) {
        a.st.Zustand().CfgDatei = a.ordner.datei(name);
        EXPECT_FALSE(a.st.CfgDateiLesen());
        // Only the beginning is compared, since the reason after the colon may differ from case to
        // case.
        EXPECT_TRUE(a.st.Zustand().CfgFehler.startsWith(QStringLiteral("Die CFG-Datei kann nicht gelesen werden: ")))
            << a.st.Zustand().CfgFehler.toStdString();
    }
}

} // namespace
