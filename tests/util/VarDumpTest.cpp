#include "Fehler.h"
#include "Mapping.h"
#include "VarDump.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace stammlader;

namespace {

class NurEinzeilig : public Objekt {
public:
    QString KlassenName() const override { return QStringLiteral("NurEinzeilig"); }
    QString VarString() const override { return QStringLiteral("kurz"); }
};

class OhneText : public Objekt {
public:
    explicit OhneText(QString name = QStringLiteral("OhneText")) : m_name(std::move(name)) {}
    QString KlassenName() const override { return m_name; }

private:
    QString m_name;
};

class VarDumpTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("STAMMLADER_LOCALE", "de-DE", 1); }
    void TearDown() override { unsetenv("STAMMLADER_LOCALE"); }
};

TEST_F(VarDumpTest, EinzelneWerte)
{
    const struct {
        Wert wert;
        const char16_t* text;
    } fälle[] = {
        {Wert(1.5), u"1,5"},
        {Wert(true), u"True"},
        {Wert(false), u"False"},
        {Wert::fehlercode(448), u"Err(448)"},
        {Wert(), u"Empty"},
        {Wert::null(), u"\"\""},
        {Wert(u"a\"b"_qs), u"\"a\"b\""},
        {Wert::währung(15000), u"1,5"},
        {Wert(-7), u"-7"},
        {Wert(std::make_shared<NurEinzeilig>()), u"<Object NurEinzeilig>kurz"},
        {Wert(std::make_shared<OhneText>()), u"<Object OhneText>  < ERROR >"},
        {Wert(std::shared_ptr<Objekt>()), u"<Object Nothing>  < ERROR >"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(VarDump(f.wert), QString::fromUtf16(f.text));
}

TEST_F(VarDumpTest, VerschachtelteListen)
{
    Wert innen = Wert::liste(0, 1);
    innen[0] = Wert(u"b"_qs);
    innen[1] = Wert(u"c"_qs);
    Wert aussen = Wert::liste(0, 1);
    aussen[0] = Wert(u"a"_qs);
    aussen[1] = innen;
    EXPECT_EQ(VarDump(aussen), u"Array(0 To 1)\r\n  (0) \"a\"\r\n  (1) Array(0 To 1)\r\n  (1)(0) \"b\"\r\n  (1)(1) \"c\"");

    Wert ab1 = Wert::liste(1, 2);
    ab1[1] = Wert(1);
    ab1[2] = Wert::listeAb1({Wert(u"x"_qs)});
    EXPECT_EQ(VarDump(ab1),
              u"Array(1 To 2)\r\n  (1) 1\r\n  (2) Array(0 To 1)\r\n  (2)(0) Empty\r\n  (2)(1) \"x\"");
    // A nested list first in its list: its label is written before its dump
    // changes the index chain, which leaves the next label without it.
    Wert vorne = Wert::liste(0, 1);
    Wert drin = Wert::liste(0, 1);
    drin[1] = Wert(1);
    vorne[0] = drin;
    vorne[1] = Wert(2);
    EXPECT_EQ(VarDump(vorne), u"Array(0 To 1)\r\n  (0) Array(0 To 1)\r\n  (0) Empty\r\n  (1) 1\r\n(1) 2");
    // The index chain is module state; it is back to its start after a dump.
    EXPECT_EQ(VarDump(Wert::liste(3, 2)), u"Array(3 To 2)");
    EXPECT_EQ(VarDump(ab1).count(u"\r\n"_qs), 4);
}

TEST_F(VarDumpTest, MappingAlsObjekt)
{
    auto m = std::make_shared<Mapping>();
    m->SetzeItem(u"a"_qs, Wert(1));
    m->SetzeItem(u"b"_qs, Wert(2.5));
    EXPECT_EQ(VarDump(Wert(m)), u"<Object Mapping>\r\n{\"a\"->1,\r\n\"b\"->2,5}");
}

TEST_F(VarDumpTest, FremdeKlassenWerdenErkanntUndAllgemeinGezeigt)
{
    const struct {
        const char16_t* name;
        FremdeKlasse klasse;
    } fälle[] = {
        {u"SegMap", FremdeKlasse::SegMap},
        {u"IVArray", FremdeKlasse::IVArray},
        {u"rdoResultset", FremdeKlasse::RdoResultset},
        {u"SQLStatement", FremdeKlasse::SqlStatement},
        {u"Mapping", FremdeKlasse::Keine},
        {u"sqlstatement", FremdeKlasse::Keine},
    };
    for (const auto& f : fälle) {
        const QString name = QString::fromUtf16(f.name);
        EXPECT_EQ(FremdeKlasseVon(name), f.klasse) << name.toStdString();
        EXPECT_EQ(VarDump(Wert(std::make_shared<OhneText>(name))), u"<Object "_qs + name + u">  < ERROR >"_qs);
    }
}

} // namespace
