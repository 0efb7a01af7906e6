#include "Fehler.h"
#include "Datum.h"
#include "Wert.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace stammlader;

namespace {

struct TextFall {
    const char* name;
    Wert wert;
    const char* deutsch;
    const char* englisch;
};

void PrintTo(const TextFall& f, std::ostream* os) { *os << f.name; }

class WertTextTest : public ::testing::TestWithParam<TextFall> {};

TEST_P(WertTextTest, DefaultTextFormInBothLocales)
{
    const auto& f = GetParam();
    unsetenv("STAMMLADER_LOCALE");
    EXPECT_EQ(f.wert.text(), QString::fromUtf8(f.deutsch));
    setenv("STAMMLADER_LOCALE", "en-US", 1);
    EXPECT_EQ(f.wert.text(), QString::fromUtf8(f.englisch));
    unsetenv("STAMMLADER_LOCALE");
}

INSTANTIATE_TEST_SUITE_P(
    Arten, WertTextTest,
    ::testing::Values(
        TextFall{"leer", Wert(), "", ""},
        TextFall{"long_negativ", Wert(-42), "-42", "-42"},
        TextFall{"integer", Wert::integer(-7), "-7", "-7"},
        TextFall{"byte", Wert::byte(200), "200", "200"},
        TextFall{"double_bruch", Wert(1.5), "1,5", "1.5"},
        TextFall{"double_ganz", Wert(3.0), "3", "3"},
        TextFall{"double_klein", Wert(0.0001), "0,0001", "0.0001"},
        TextFall{"double_exponent_klein", Wert(0.00001), "1E-05", "1E-05"},
        TextFall{"double_15_stellen", Wert(123456789012345.0), "123456789012345", "123456789012345"},
        TextFall{"double_exponent_gross", Wert(1234567890123456.0), "1,23456789012346E+15",
                 "1.23456789012346E+15"},
        TextFall{"single", Wert::single(0.1f), "0,1", "0.1"},
        TextFall{"waehrung", Wert::währung(12345000), "1234,5", "1234.5"},
        TextFall{"waehrung_negativ", Wert::währung(-1), "-0,0001", "-0.0001"},
        TextFall{"datum_mitternacht", Wert::datum(DatumAus(2024, 3, 15)), "15.03.2024", "3/15/2024"},
        TextFall{"datum_zeit", Wert::datum(DatumAus(2024, 1, 2, 13, 45, 0)), "02.01.2024 13:45:00",
                 "1/2/2024 1:45:00 PM"},
        TextFall{"nur_zeit", Wert::datum(0.5), "12:00:00", "12:00:00 PM"},
        TextFall{"wahr", Wert(true), "Wahr", "True"},
        TextFall{"falsch", Wert(false), "Falsch", "False"},
        TextFall{"text", Wert("Ä b"), "Ä b", "Ä b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wert, NullObjectsAndListsHaveNoTextForm)
{
    EXPECT_THROW(Wert::null().text(), Fehler);
    EXPECT_THROW(Wert::liste().text(), Fehler);
    try {
        (void)Wert::null().text();
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), Fehlernummer::NullVerwendung);
    }
}

TEST(Wert, KindCodes)
{
    EXPECT_EQ(Wert().artCode(), 0);
    EXPECT_EQ(Wert::null().artCode(), 1);
    EXPECT_EQ(Wert::integer(1).artCode(), 2);
    EXPECT_EQ(Wert(1).artCode(), 3);
    EXPECT_EQ(Wert::single(1).artCode(), 4);
    EXPECT_EQ(Wert(1.0).artCode(), 5);
    EXPECT_EQ(Wert::währung(1).artCode(), 6);
    EXPECT_EQ(Wert::datum(1).artCode(), 7);
    EXPECT_EQ(Wert("x").artCode(), 8);
    EXPECT_EQ(Wert::fehlercode(448).artCode(), 10);
    EXPECT_EQ(Wert(true).artCode(), 11);
    EXPECT_EQ(Wert::byte(1).artCode(), 17);
    EXPECT_EQ(Wert::liste(0, 0, Art::Text).artCode(), 8192 + 8);
    EXPECT_EQ(Wert::liste().artCode(), 8192 + 12);
}

struct Probe : Objekt {
    QString KlassenName() const override { return QStringLiteral("Probe"); }
    int n = 0;
};

TEST(Wert, ListsCopyObjectsShare)
{
    auto o = std::make_shared<Probe>();
    Wert a = Wert::listeAb1({Wert(1), Wert(o)});
    Wert b = a;
    b[1] = Wert(2);
    EXPECT_EQ(a[1], Wert(1));
    EXPECT_EQ(b[2].objekt().get(), o.get());   // same object in both copies
    EXPECT_FALSE(a == b);
}

TEST(Wert, ListBoundsAndIndexError)
{
    Wert l = Wert::liste(1, 3);
    EXPECT_EQ(l.untergrenze(), 1);
    EXPECT_EQ(l.obergrenze(), 3);
    l.setzeObergrenze(5);
    EXPECT_EQ(l.obergrenze(), 5);
    for (int falsch : {0, 6, -100}) {
        try {
            (void)l[falsch];
            ADD_FAILURE() << falsch;
        } catch (const Fehler& f) {
            EXPECT_EQ(f.nummer(), Fehlernummer::Index);
        }
    }
    Wert neu = Wert::liste();
    EXPECT_EQ(neu.untergrenze(), 0);
    EXPECT_EQ(neu.obergrenze(), 0);
}

TEST(Wert, IstNichtAngegeben)
{
    EXPECT_TRUE(IstNichtAngegeben(Wert()));
    EXPECT_TRUE(IstNichtAngegeben(Wert::nichtAngegeben()));
    EXPECT_FALSE(IstNichtAngegeben(Wert::null()));
    EXPECT_FALSE(IstNichtAngegeben(Wert::fehlercode(447)));
    EXPECT_FALSE(IstNichtAngegeben(Wert(0)));
    EXPECT_FALSE(IstNichtAngegeben(Wert("")));
}

TEST(Wert, LongRoundsHalfToEvenAndOverflows)
{
    EXPECT_EQ(Wert(2.5).alsLong(), 2);
    EXPECT_EQ(Wert(3.5).alsLong(), 4);
    EXPECT_EQ(Wert(-2.5).alsLong(), -2);
    EXPECT_EQ(Wert::währung(25000).alsLong(), 2);
    EXPECT_EQ(Wert::währung(35000).alsLong(), 4);
    EXPECT_EQ(Wert(true).alsLong(), -1);
    EXPECT_THROW(Wert(3e9).alsLong(), Fehler);
    EXPECT_THROW(Wert("1").alsLong(), Fehler);
}

TEST(Datum, NegativeDatesKeepAPositiveTimeOfDay)
{
    const QDateTime t = DatumZuDateTime(-1.25);
    EXPECT_EQ(t.date(), QDate(1899, 12, 29));
    EXPECT_EQ(t.time(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(DateTimeZuDatum(t), -1.25);
    EXPECT_DOUBLE_EQ(DatumAus(1900, 1, 1), 2.0);
}

} // namespace
