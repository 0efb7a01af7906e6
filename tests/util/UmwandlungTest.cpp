#include "DatumAddieren.h"
#include "Datum.h"
#include "Fehler.h"
#include "SqlLiteral.h"
#include "Umwandlung.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace stammlader;

namespace {

// Runs each test once per supported user locale: neutral conversions must not care.
class Umwandlung : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (const char* alt = std::getenv("STAMMLADER_LOCALE"))
            m_alt = alt;
        setenv("STAMMLADER_LOCALE", GetParam(), 1);
    }
    void TearDown() override
    {
        if (m_alt.empty())
            unsetenv("STAMMLADER_LOCALE");
        else
            setenv("STAMMLADER_LOCALE", m_alt.c_str(), 1);
    }
    std::string m_alt;
};

void ErwarteUmwandlungsfehler(const std::function<void()>& f, const QString& text)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text.toStdString();
    } catch (const Fehler& e) {
        EXPECT_EQ(e.nummer(), -90000);
        EXPECT_EQ(e.text(), text);
    }
}

TEST_P(Umwandlung, AlsDoubleNeutral)
{
    const struct {
        Wert wert;
        double ergebnis;
    } fälle[] = {
        {Wert(u"1,5"_qs), 1.5},   {Wert(u"1.5"_qs), 1.5},     {Wert(1.5), 1.5},
        {Wert(u" -2,5e2 "_qs), -250}, {Wert(u"+.5"_qs), 0.5}, {Wert(u"7."_qs), 7},
        {Wert(), 0},              {Wert(true), -1},           {Wert::währung(12345), 1.2345},
        {Wert::datum(2.5), 2.5},  {Wert::integer(-3), -3},
    };
    for (const auto& f : fälle)
        EXPECT_DOUBLE_EQ(AlsDoubleNeutral(f.wert), f.ergebnis);
}

TEST_P(Umwandlung, AlsDoubleNeutralFehler)
{
    const struct {
        Wert wert;
        const char16_t* text;
    } fälle[] = {
        {Wert(u"1.234,5"_qs), u"1.234.5"},   // both marks became decimal points
        {Wert(u"abc"_qs), u"abc"},
        {Wert(u""_qs), u""},
        {Wert(u"1e"_qs), u"1e"},
        {Wert(u"1e999"_qs), u"1e999"},
        {Wert::null(), u"Null"},
        {Wert::fehlercode(5), u"Fehler 5"},
    };
    for (const auto& f : fälle)
        ErwarteUmwandlungsfehler([&] { AlsDoubleNeutral(f.wert); },
                                 u"Fehler bei Typumwandlung: >"_qs + QString::fromUtf16(f.text) + u"< in Typ 5"_qs);
}

TEST_P(Umwandlung, AlsDoubleFolgtDemGebietsschema)
{
    EXPECT_DOUBLE_EQ(AlsDouble(Wert(u"3.5"_qs), Wert(Locale::Deutsch)), 3.5);
    EXPECT_DOUBLE_EQ(AlsDouble(Wert(u"3,5"_qs), Wert(Locale::Deutsch)), 3.5);
    EXPECT_EQ(DezimaltrennerAnpassen(u"1.234,5"_qs, Locale::Deutsch), u"1,234,5");
    EXPECT_EQ(DezimaltrennerAnpassen(u"1.234,5"_qs, Locale::Neutral), u"1.234.5");
    EXPECT_EQ(LocaleOderStandard(Wert()), 1024);
    EXPECT_EQ(LocaleOderStandard(Wert::nichtAngegeben()), 1024);
    EXPECT_EQ(LocaleOderStandard(Wert(1031)), 1031);
}

TEST_P(Umwandlung, AlsDatumNeutral)
{
    const struct {
        Wert wert;
        double ergebnis;
    } fälle[] = {
        {Wert(u"2024-01-02 10:00:00"_qs), DatumAus(2024, 1, 2, 10)},
        {Wert(u"13.02.2024"_qs), DatumAus(2024, 2, 13)},
        {Wert(u"01.02.2024"_qs), DatumAus(2024, 2, 1)},   // German reading is later than 2 January
        {Wert(u"02/01/2024"_qs), DatumAus(2024, 2, 1)},   // the German 2 January is earlier: not taken
        {Wert(u"1/2/24 1:05 PM"_qs), DatumAus(2024, 2, 1, 13, 5)},
        {Wert(u"31.12.99"_qs), DatumAus(1999, 12, 31)},
        {Wert(u"31.12.29"_qs), DatumAus(2029, 12, 31)},
        {Wert(u"12:30"_qs), DatumAus(1899, 12, 30, 12, 30)},
        {Wert::datum(45000.25), 45000.25},
        {Wert(45000), 45000},
        {Wert(), 0},
    };
    for (const auto& f : fälle)
        EXPECT_DOUBLE_EQ(AlsDatumNeutral(f.wert), f.ergebnis);
}

TEST_P(Umwandlung, AlsDatumNeutralFehler)
{
    for (const char16_t* text : {u"abc", u"31.02.2024", u"2024-13-01", u"25:00", u"1.2.2024 10", u"", u"45000"})
        ErwarteUmwandlungsfehler([&] { AlsDatumNeutral(Wert(QString::fromUtf16(text))); },
                                 u"Fehler bei Typumwandlung: >"_qs + QString::fromUtf16(text) + u"< in Typ 7"_qs);
    EXPECT_THROW(AlsDatumNeutral(Wert(1e10)), Fehler);
}

TEST_P(Umwandlung, DatumVersuchen)
{
    double d = -1;
    EXPECT_FALSE(DatumVersuchen(Wert(u"12/31/2024"_qs), d, Wert(Locale::Deutsch)));
    EXPECT_EQ(d, -1);   // German does not read it and tries nothing else
    EXPECT_TRUE(DatumVersuchen(Wert(u"31.12.2024"_qs), d, Wert(Locale::Neutral)));
    EXPECT_DOUBLE_EQ(d, DatumAus(2024, 12, 31));
    EXPECT_FALSE(DatumVersuchen(Wert(u"kein Datum"_qs), d, Wert(Locale::Neutral)));
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(DatumVersuchen(Wert::null(), d));
    EXPECT_FALSE(DatumVersuchen(Wert(u"1.1.2024"_qs), d, Wert(u"kein Locale"_qs)));
}

TEST_P(Umwandlung, DatumAddieren)
{
    const double start = DatumAus(2024, 1, 31, 23, 59, 55);
    const struct {
        const char16_t* intervall;
        double anzahl;
        double ergebnis;
    } fälle[] = {
        {u"s", 10, DatumAus(2024, 2, 1, 0, 0, 5)},   {u"s", -10, DatumAus(2024, 1, 31, 23, 59, 45)},
        {u"n", 1.9, DatumAus(2024, 2, 1, 0, 0, 55)}, {u"h", -24, DatumAus(2024, 1, 30, 23, 59, 55)},
        {u"d", 29, DatumAus(2024, 2, 29, 23, 59, 55)}, {u"m", 1, DatumAus(2024, 2, 29, 23, 59, 55)},
        {u"yyyy", 1, DatumAus(2025, 1, 31, 23, 59, 55)}, {u"ww", 1, DatumAus(2024, 2, 7, 23, 59, 55)},
        {u"q", -1, DatumAus(2023, 10, 31, 23, 59, 55)}, {u"S", 5, DatumAus(2024, 2, 1)},
    };
    for (const auto& f : fälle)
        EXPECT_DOUBLE_EQ(DatumAddieren(QString::fromUtf16(f.intervall), f.anzahl, Wert::datum(start)), f.ergebnis)
            << QString::fromUtf16(f.intervall).toStdString() << " " << f.anzahl;
    EXPECT_DOUBLE_EQ(DatumAddieren(u"h"_qs, 1, Wert(u"2024-03-31 01:30:00"_qs)), DatumAus(2024, 3, 31, 2, 30));
    EXPECT_DOUBLE_EQ(DatumAddieren(u"s"_qs, 30, Wert::datum(-1.25)), DatumAus(1899, 12, 29, 6, 0, 30));
    EXPECT_THROW(DatumAddieren(u"x"_qs, 1, Wert::datum(start)), Fehler);
    EXPECT_THROW(DatumAddieren(u"yyyy"_qs, 9000, Wert::datum(start)), Fehler);
    EXPECT_THROW(DatumAddieren(u"s"_qs, 1, Wert(u"kein Datum"_qs)), Fehler);
}

INSTANTIATE_TEST_SUITE_P(Gebietsschema, Umwandlung, ::testing::Values("de-DE", "en-US"),
                         [](const auto& info) { return std::string(info.param) == "de-DE" ? "Deutsch" : "Englisch"; });

TEST(SqlLiteral, Zahl)
{
    EXPECT_EQ(SqlZahl(0), u"0");
    EXPECT_EQ(SqlZahl(-1234567), u"-1234567");
    EXPECT_EQ(SqlZahl(2147483647), u"2147483647");
}

TEST(SqlLiteral, Datum)
{
    EXPECT_EQ(SqlDatum(DatumAus(2024, 1, 2, 13, 45)), u"{ts '2024-01-02 13:45:00'}");
    EXPECT_EQ(SqlDatum(DatumAus(2024, 1, 2)), u"{ts '2024-01-02 00:00:00'}");
    EXPECT_EQ(SqlDatum(0), u"{ts '1899-12-30 00:00:00'}");
}

TEST(SqlLiteral, Text)
{
    const struct {
        const char16_t *text, *literal;
    } fälle[] = {
        {u"O'Neil", u"'O''Neil'"}, {u"'", u"''''"}, {u"", u"''"}, {u"''", u"''''''"}, {u"a\\' OR 1=1 --", u"'a\\'' OR 1=1 --'"},
        {u"a'", u"'a'''"}, {u"'b", u"'''b'"}, {u"x'y'z", u"'x''y''z'"},
    };
    for (const auto& f : fälle) {
        EXPECT_EQ(SqlText(QString::fromUtf16(f.text)), QString::fromUtf16(f.literal));
        // appended behind what is there, which stays untouched
        QString aus = QStringLiteral("Kennung=");
        SqlTextAnhängen(aus, QString::fromUtf16(f.text));
        EXPECT_EQ(aus, QStringLiteral("Kennung=") + QString::fromUtf16(f.literal));
    }
}

} // namespace
