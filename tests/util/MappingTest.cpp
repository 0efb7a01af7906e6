#include "Fehler.h"
#include "Mapping.h"

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

std::vector<QString> SchlüsselVorwärts(Mapping& m)
{
    std::vector<QString> keys;
    const qint32 c = m.OpenCursor();
    for (; !m.Eof(c); m.MoveNext(c))
        keys.push_back(m.Key(c));
    m.CloseCursor(c);
    return keys;
}

qint32 Obergrenze(const Mapping& m) { return qint32(m.Knoten().size()) - 1; }

class Einfach : public Objekt {
public:
    QString KlassenName() const override { return QStringLiteral("Einfach"); }
};

TEST(Mapping, GroßKleinschreibungJeNachVergleich)
{
    Mapping text;
    text.SetzeItem(u"abc"_qs, Wert(1));
    text.SetzeItem(u"ABC"_qs, Wert(2));
    EXPECT_EQ(text.Count(), 1);
    EXPECT_EQ(SchlüsselVorwärts(text), std::vector<QString>{u"abc"_qs});
    EXPECT_EQ(text.Item(u"aBc"_qs), Wert(2));

    Mapping binär;
    binär.SetzeCaseSensitive(true);
    binär.SetzeItem(u"abc"_qs, Wert(1));
    binär.SetzeItem(u"ABC"_qs, Wert(2));
    EXPECT_EQ(SchlüsselVorwärts(binär), (std::vector<QString>{u"ABC"_qs, u"abc"_qs}));
    EXPECT_FALSE(binär.HasKey(u"Abc"_qs));
}

TEST(Mapping, TextvergleichOrdnetDeutsch)
{
    Mapping m;
    for (const char16_t* key : {u"Zahn", u"Äpfel", u"apfel", u"Öl", u"ober", u"b", u"Straße"})
        m.SetzeItem(QString::fromUtf16(key), Wert(true));
    EXPECT_EQ(SchlüsselVorwärts(m), (std::vector<QString>{u"apfel"_qs, u"Äpfel"_qs, u"b"_qs, u"ober"_qs,
                                                             u"Öl"_qs, u"Straße"_qs, u"Zahn"_qs}));
}

TEST(Mapping, CaseSensitiveNurImLeerenMapping)
{
    Mapping m;
    m.SetzeItem(u"a"_qs, Wert(1));
    m.SetzeCaseSensitive(false);   // same mode: allowed
    try {
        m.SetzeCaseSensitive(true);
        FAIL();
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), -90000);
        EXPECT_EQ(f.text(), u"CaseSensitive darf nur in leeren Mappings geändert werden");
    }
    EXPECT_FALSE(m.CaseSensitive());
    m.Remove(u"A"_qs);
    m.SetzeCaseSensitive(true);
    EXPECT_TRUE(m.CaseSensitive());
}

TEST(Mapping, ItemOhneSchlüsselGibtDefaultUndFügtNichtsHinzu)
{
    Mapping m;
    EXPECT_TRUE(m.Item(u"fehlt"_qs).istNull());
    m.SetzeDefault(Wert(u"vorgabe"_qs));
    EXPECT_EQ(m.Item(u"fehlt"_qs), Wert(u"vorgabe"_qs));
    EXPECT_EQ(m.Count(), 0);
    m.Remove(u"fehlt"_qs);
    EXPECT_EQ(m.Count(), 0);
}

TEST(Mapping, ObjekteBleibenGeteiltAndereWerteWerdenKopiert)
{
    Mapping m;
    auto objekt = std::make_shared<Einfach>();
    m.SetzeItem(u"o"_qs, Wert(objekt));
    EXPECT_EQ(m.Item(u"o"_qs).objekt(), objekt);
    Wert liste = Wert::listeAb1({Wert(1)});
    m.SetzeItem(u"l"_qs, liste);
    liste[1] = Wert(2);
    EXPECT_EQ(m.Item(u"l"_qs)[1], Wert(1));
}

TEST(Mapping, MoveKeyUndMoveToKey)
{
    Mapping m;
    for (const char16_t* key : {u"b", u"d", u"f"})
        m.SetzeItem(QString::fromUtf16(key), Wert(true));
    const qint32 c = m.OpenCursor();
    const struct {
        const char16_t* key;
        const char16_t* moveKey;   // nullptr: EOF
        const char16_t* moveToKey;
    } fälle[] = {
        {u"c", u"d", nullptr}, {u"D", u"d", u"d"}, {u"a", u"b", nullptr}, {u"g", nullptr, nullptr}, {u"f", u"f", u"f"},
    };
    for (const auto& f : fälle) {
        const QString key = QString::fromUtf16(f.key);
        m.MoveKey(c, key);
        EXPECT_EQ(m.Eof(c), f.moveKey == nullptr) << key.toStdString();
        if (f.moveKey) {
            EXPECT_EQ(m.Key(c), QString::fromUtf16(f.moveKey));
        }
        m.MoveToKey(c, key);
        EXPECT_EQ(m.Eof(c), f.moveToKey == nullptr) << key.toStdString();
        if (f.moveToKey) {
            EXPECT_EQ(m.Key(c), QString::fromUtf16(f.moveToKey));
        }
    }
    Mapping leer;
    const qint32 l = leer.OpenCursor();
    leer.MoveKey(l, u"x"_qs);
    EXPECT_TRUE(leer.Eof(l));
}

TEST(Mapping, MoveNewKeyLegtMitDefaultAn)
{
    Mapping m;
    m.SetzeDefault(Wert(7));
    m.SetzeItem(u"a"_qs, Wert(1));
    const qint32 c = m.OpenCursor();
    m.MoveNewKey(c, u"b"_qs);
    EXPECT_EQ(m.Key(c), u"b");
    EXPECT_EQ(m.Value(c), Wert(7));
    m.MoveNewKey(c, u"A"_qs);
    EXPECT_EQ(m.Key(c), u"a");
    EXPECT_EQ(m.Value(c), Wert(1));
    m.SetzeValue(c, Wert(u"neu"_qs));
    EXPECT_EQ(m.Item(u"a"_qs), Wert(u"neu"_qs));
    EXPECT_EQ(m.Count(), 2);
}

TEST(Mapping, CursorImLeerenMapping)
{
    Mapping m;
    const qint32 c = m.OpenCursor();
    EXPECT_TRUE(m.Eof(c));
    EXPECT_TRUE(m.Bof(c));
    for (auto bewegung : {&Mapping::MoveFirst, &Mapping::MoveLast, &Mapping::MoveNext, &Mapping::MovePrevious}) {
        (m.*bewegung)(c);
        EXPECT_TRUE(m.Eof(c));
        EXPECT_EQ(m.Key(c), QString());
        EXPECT_TRUE(m.Value(c).istLeer());
    }
}

TEST(Mapping, RückwärtsBisBofUndZurück)
{
    Mapping m;
    for (int i = 0; i < 25; ++i)
        m.SetzeItem(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')), Wert(i));
    const qint32 c = m.OpenCursor();
    m.MoveLast(c);
    EXPECT_EQ(m.Key(c), u"k24");
    std::vector<QString> rückwärts;
    for (int i = 0; i < m.Count(); ++i) {
        rückwärts.push_back(m.Key(c));
        m.MovePrevious(c);
    }
    EXPECT_TRUE(m.Bof(c));
    EXPECT_FALSE(m.Eof(c));
    EXPECT_EQ(rückwärts.front(), u"k24");
    EXPECT_EQ(rückwärts.back(), u"k00");
    EXPECT_THROW(m.Key(c), Fehler);
    EXPECT_THROW(m.Value(c), Fehler);
    m.MovePrevious(c);
    EXPECT_TRUE(m.Bof(c));
    m.MoveNext(c);
    EXPECT_EQ(m.Key(c), u"k00");
    m.MoveLast(c);
    m.MoveNext(c);
    EXPECT_TRUE(m.Eof(c));
    m.MoveNext(c);
    EXPECT_TRUE(m.Eof(c));
    m.MovePrevious(c);
    EXPECT_EQ(m.Key(c), u"k24");
}

TEST(Mapping, CursorHandlesWerdenWiederverwendet)
{
    Mapping m;
    EXPECT_EQ(m.OpenCursor(), 1);
    EXPECT_EQ(m.OpenCursor(), 2);
    EXPECT_EQ(m.OpenCursor(), 3);
    m.CloseCursor(2);
    EXPECT_EQ(m.OpenCursor(), 2);
    m.CloseCursor(3);
    m.CloseCursor(2);
    EXPECT_EQ(m.Cursoren().size(), 2u);
    EXPECT_EQ(m.OpenCursor(), 2);
}

TEST(Mapping, UngültigeHandlesGebenIndexfehler)
{
    Mapping m;
    m.SetzeItem(u"a"_qs, Wert(1));
    const qint32 c = m.OpenCursor();
    m.CloseCursor(c);
    for (qint32 h : {0, -1, c, 5}) {
        try {
            m.MoveNext(h);
            FAIL() << h;
        } catch (const Fehler& f) {
            EXPECT_EQ(f.nummer(), Fehlernummer::Index);
        }
    }
    const qint32 d = m.OpenCursor();
    m.MoveNext(d);
    EXPECT_THROW(m.SetzeValue(d, Wert(2)), Fehler);   // on EOF there is no entry to write
    EXPECT_EQ(m.Item(u"a"_qs), Wert(1));
}

TEST(Mapping, SlotArrayWächstUmZehnUndSchrumpftUmNeunzig)
{
    Mapping m;
    EXPECT_EQ(Obergrenze(m), 0);
    for (int i = 0; i < 11; ++i)
        m.SetzeItem(QString::number(i), Wert(i));
    EXPECT_EQ(Obergrenze(m), 20);
    for (int i = 11; i < 200; ++i)
        m.SetzeItem(QString::number(i), Wert(i));
    EXPECT_EQ(Obergrenze(m), 200);
    const qint32 c = m.OpenCursor();
    m.MoveToKey(c, u"199"_qs);
    for (int i = 0; i < 150; ++i) {
        if (i == 100) {
            EXPECT_EQ(Obergrenze(m), 200);   // exactly 100 free slots are kept
        }
        m.Remove(QString::number(i * 4 % 199));
        EXPECT_LE(Obergrenze(m) - m.Count(), 100);
    }
    EXPECT_EQ(Obergrenze(m), 110);
    EXPECT_EQ(m.Key(c), u"199");   // the cursor follows its entry when it moves slot
    for (int i = 0; i < 150; ++i) {
        EXPECT_FALSE(m.HasKey(QString::number(i * 4 % 199)));
    }
    EXPECT_EQ(m.Count(), 50);
    m.Clear();
    EXPECT_EQ(Obergrenze(m), 20);   // shrinks as it goes, as long as more than 100 are free
    EXPECT_TRUE(m.Eof(c));
}

TEST(Mapping, RemoveMitZweiTeilbäumen)
{
    Mapping m;
    for (int i = 1; i <= 15; ++i)
        m.SetzeItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), Wert(i));
    // The root of a balanced tree of 15 keys has two subtrees.
    const QString wurzel = m.Knoten()[size_t(m.Wurzel())].Schlüssel.text();
    const qint32 aufWurzel = m.OpenCursor();
    m.MoveToKey(aufWurzel, wurzel);
    const qint32 aufVorgänger = m.OpenCursor();
    m.MoveToKey(aufVorgänger, wurzel);
    m.MovePrevious(aufVorgänger);
    const QString vorgänger = m.Key(aufVorgänger);
    m.MoveNext(aufWurzel);
    const QString nachfolger = m.Key(aufWurzel);
    m.MoveToKey(aufWurzel, wurzel);

    m.Remove(wurzel);
    EXPECT_EQ(m.Key(aufWurzel), nachfolger);
    EXPECT_EQ(m.Key(aufVorgänger), vorgänger);
    EXPECT_EQ(m.Count(), 14);
    std::vector<QString> erwartet;
    for (int i = 1; i <= 15; ++i)
        if (QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) != wurzel)
            erwartet.push_back(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(SchlüsselVorwärts(m), erwartet);
    for (const QString& key : erwartet) {
        EXPECT_EQ(m.Item(key), Wert(key.toInt()));
    }
}

TEST(Mapping, ClearLässtDefaultVergleichUndCursoren)
{
    Mapping m;
    m.SetzeCaseSensitive(true);
    m.SetzeDefault(Wert(5));
    m.SetzeItem(u"a"_qs, Wert(1));
    const qint32 offen = m.OpenCursor();
    const qint32 zu = m.OpenCursor();
    m.OpenCursor();
    m.CloseCursor(zu);
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_TRUE(m.Eof(offen));
    EXPECT_THROW(m.Eof(zu), Fehler);
    EXPECT_TRUE(m.CaseSensitive());
    EXPECT_EQ(m.Default(), Wert(5));
    m.SetzeItem(u"b"_qs, Wert(2));
    m.MoveFirst(offen);
    EXPECT_EQ(m.Key(offen), u"b");
}

TEST(Mapping, AsVariantHinUndZurück)
{
    Mapping m;
    m.SetzeDefault(Wert(u"d"_qs));
    m.SetzeItem(u"x"_qs, Wert(1));
    m.SetzeItem(u"a"_qs, Wert::listeAb1({Wert(2)}));
    const Wert liste = m.asVariant();
    ASSERT_EQ(liste.obergrenze(), 4);
    EXPECT_EQ(liste[0], Wert(u"d"_qs));
    EXPECT_EQ(liste[1], Wert(u"x"_qs));   // slot order, not key order
    EXPECT_EQ(liste[3], Wert(u"a"_qs));

    Mapping zurück;
    zurück.SetzeItem(u"alt"_qs, Wert(0));
    zurück.SetzeAsVariant(liste);
    EXPECT_EQ(zurück.asVariant(), liste);
    EXPECT_FALSE(zurück.HasKey(u"alt"_qs));
    EXPECT_EQ(Mapping().asVariant().obergrenze(), 0);

    EXPECT_THROW(zurück.SetzeAsVariant(Wert(1)), Fehler);
    EXPECT_EQ(zurück.Count(), 2);
}

TEST(Mapping, KopieIstBreitenweiseUndImTextvergleich)
{
    Mapping m;
    m.SetzeCaseSensitive(true);
    m.SetzeItem(u"a"_qs, Wert(1));
    m.SetzeItem(u"A"_qs, Wert(2));
    auto objekt = std::make_shared<Einfach>();
    m.SetzeDefault(Wert(objekt));
    const auto kopie = m.Kopie();
    EXPECT_FALSE(kopie->CaseSensitive());
    EXPECT_EQ(kopie->Count(), 1);
    EXPECT_EQ(kopie->Default().objekt(), objekt);
    // "a" is the root, so it is added first and keeps its spelling; "A" brings its value.
    EXPECT_EQ(SchlüsselVorwärts(*kopie), std::vector<QString>{u"a"_qs});
    EXPECT_EQ(kopie->Item(u"a"_qs), Wert(2));
}

TEST(Mapping, VarString)
{
    Mapping m;
    EXPECT_EQ(m.VarString(), u"{}");
    m.SetzeItem(u"b"_qs, Wert(2));
    m.SetzeItem(u"A"_qs, Wert(u"x"_qs));
    EXPECT_EQ(m.VarString(), u"{\"A\"->\"x\",\"b\"->2}");
    EXPECT_EQ(m.VarStringMitCrLf(), u"{\"A\"->\"x\",\r\n\"b\"->2}");

    const struct {
        Wert wert;
        const char16_t* text;
    } fälle[] = {
        {Wert(), u"Empty"},
        {Wert::null(), u"Null"},
        {Wert(1.5), u"1,5"},
        {Wert::fehlercode(448), u"Err(448)"},
        {Wert(true), u"True"},
        {Wert(false), u"False"},
        {Wert::listeAb1({Wert(1), Wert(u"t"_qs)}), u"Array(0 To 2){Empty,1,\"t\"}"},
        {Wert(std::make_shared<Einfach>()), u""},   // no text forms of its own
        {Wert(std::shared_ptr<Objekt>()), u""},
    };
    for (const auto& f : fälle) {
        Mapping einzeln;
        einzeln.SetzeItem(u"k"_qs, f.wert);
        EXPECT_EQ(einzeln.VarString(), QStringLiteral("{\"k\"->") + QString::fromUtf16(f.text) + QLatin1Char('}'));
    }
}

TEST(Mapping, VarStringMitInneremMapping)
{
    auto innen = std::make_shared<Mapping>();
    innen->SetzeItem(u"x"_qs, Wert(1));
    innen->SetzeItem(u"y"_qs, Wert(2));
    Mapping aussen;
    aussen.SetzeItem(u"m"_qs, Wert(innen));
    EXPECT_EQ(aussen.VarString(), u"{\"m\"-><Object Mapping>{\"x\"->1,\"y\"->2}}");
    EXPECT_EQ(aussen.VarStringMitCrLf(),
              u"{\"m\"->\r\n<Object Mapping>\r\n{\"x\"->1,\r\n\"y\"->2}}");
}

TEST(Mapping, VarStringEinesMappingsDasSichSelbstEnthält)
{
    auto m = std::make_shared<Mapping>();
    m->SetzeItem(u"ich"_qs, Wert(std::shared_ptr<Objekt>(m)));
    EXPECT_EQ(m->VarString(), u"{\"ich\"->}");
    m->Clear();   // breaks the cycle
}

} // namespace
