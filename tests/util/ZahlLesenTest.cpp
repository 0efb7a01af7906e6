#include "Fehler.h"
#include "ZahlLesen.h"

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

TEST(ZahlLesen, Beispiele)
{
    const struct {
        const char16_t* text;
        qint64 zehntausendstel;
    } fälle[] = {
        {u"1.234,5", 12345000},
        {u"1,234.5", 12345000},
        {u"1.234.567", 12345670000},
        {u"1,234,567", 12345670000},
        {u"1,5", 15000},
        {u"1.5", 15000},
        {u"&H1F", 310000},
        {u"&h10", 160000},
        {u"0&H10", 160000},
        {u"5&H10", 50000},
        {u"&O17", 150000},
        {u"&o8", 0},          // 8 is no octal digit
        {u"&X1", 0},
        {u"&", 0},
        {u"- 42", -420000},
        {u"--3", 30000},
        {u"+-+7", -70000},
        {u"4-2", 40000},
        {u"1 000", 10000000},
        {u"\t12\t", 120000},
        {u"0,00001", 0},
        {u"0,12345", 1234},
        {u"2,5,1", 2510000},   // "," twice: group separator
        {u"2.5,1", 251000},     // "." before the only ",": "." groups, "," is decimal
        {u"1,2.3", 123000},
        {u"1.2,3.4", 123400},    // "." twice: it groups even after the decimal mark
        {u"&H1.8", 15000},
        {u"&HFF", 2550000},
        {u"12abc", 120000},
        {u"ab", 0},
        {u"", 0},
        {u"-", 0},
        {u"922337203685477", 9223372036854770000},
    };
    for (const auto& f : fälle) {
        const QString text = QString::fromUtf16(f.text);
        EXPECT_EQ(ZahlLesen(text).zehntausendstel, f.zehntausendstel) << text.toStdString();
    }
}

TEST(ZahlLesen, ÜberlaufIstDerEinzigeFehler)
{
    for (const char16_t* text : {u"922337203685478", u"99999999999999999999", u"-&HFFFFFFFFFFFFFFFF"}) {
        try {
            ZahlLesen(QString::fromUtf16(text));
            FAIL() << QString::fromUtf16(text).toStdString();
        } catch (const Fehler& f) {
            EXPECT_EQ(f.nummer(), Fehlernummer::Überlauf);
        }
    }
}

TEST(ZahlLesen, BeliebigerTextLiefertEinenWert)
{
    // Every short text over the characters that matter either reads or overflows.
    const QString zeichen = QStringLiteral("0&Hh-+.,9F x");
    QString text;
    for (int n = 0; n < 200000; ++n) {
        text.clear();
        for (int k = n; k; k /= int(zeichen.size()))
            text += zeichen[k % zeichen.size()];
        EXPECT_NO_THROW(ZahlLesen(text)) << text.toStdString();
    }
}

} // namespace
