#include "Fehler.h"
#include "Typumwandlung.h"

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

struct Fall {
    Wert eingabe;
    int art;
    Wert erwartet;   // empty: an error with the number below
    int fehler = 0;
};

TEST(Typumwandlung, ReadsTextsOfTheUserLocaleAndRoundsHalfToEven)
{
    const Fall fälle[] = {
        {Wert("12"), 2, Wert::integer(12)},
        {Wert(" -7 "), 3, Wert(-7)},
        {Wert("1,5"), 3, Wert(2)},
        {Wert("2,5"), 3, Wert(2)},
        {Wert(2.5), 2, Wert::integer(2)},
        {Wert("1,25"), 4, Wert::single(1.25f)},
        {Wert("300"), 17, Wert::byte(44)},   // the low 8 bits
        {Wert("Wahr"), 11, Wert(true)},
        {Wert("true"), 11, Wert(true)},
        {Wert("Falsch"), 11, Wert(false)},
        {Wert("0"), 11, Wert(false)},
        {Wert("-1"), 11, Wert(true)},
        {Wert(0), 11, Wert(false)},
        {Wert("abc"), 3, Wert(), 13},
        {Wert(""), 2, Wert(), 13},
        {Wert("Ja"), 11, Wert(), 13},
        {Wert("40000"), 2, Wert(), 6},
        {Wert("3000000000"), 3, Wert(), 6},
        {Wert::null(), 3, Wert(), 94},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(testing::Message() << (f.eingabe.istNull() ? std::string("Null") : f.eingabe.text().toStdString())
                                        << " -> " << f.art);
        if (f.fehler == 0) {
            EXPECT_TRUE(InArtUmwandeln(f.eingabe, f.art) == f.erwartet);
            continue;
        }
        try {
            InArtUmwandeln(f.eingabe, f.art);
            ADD_FAILURE() << "kein Fehler";
        } catch (const Fehler& e) {
            EXPECT_EQ(e.nummer(), f.fehler);
        }
    }
}

} // namespace
