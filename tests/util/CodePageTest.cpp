#include "CodePage.h"
#include "Text.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace stammlader;

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    QByteArray alle;
    for (int i = 0; i < 256; ++i)
        alle.append(char(i));
    EXPECT_EQ(InCodePage(AusCodePage(alle)), alle);
}

TEST(CodePage, KnownCharacters)
{
    EXPECT_EQ(AusCodePage("\xC4\x80\x9F"), QStringLiteral("Ä€Ÿ"));
    EXPECT_EQ(InCodePage(QStringLiteral("Äß€")), QByteArray("\xC4\xDF\x80"));
    EXPECT_EQ(InCodePage(QStringLiteral("Ω")), QByteArray("?"));
}

TEST(Text, TrimsSpacesOnly)
{
    EXPECT_EQ(LeerzeichenTrimmen(u"  a b  "), QStringLiteral("a b"));
    EXPECT_EQ(LeerzeichenTrimmen(u"\ta\t"), QStringLiteral("\ta\t"));
    EXPECT_EQ(LeerzeichenTrimmen(u"    "), QString());
    EXPECT_EQ(LinksTrimmen(u"  a "), QStringLiteral("a "));
    EXPECT_EQ(RechtsTrimmen(u"  a "), QStringLiteral("  a"));
    EXPECT_TRUE(GleichOhneGroßKlein(u"Straße", u"STRASSE") == false);
    EXPECT_TRUE(GleichOhneGroßKlein(u"Äpfel", u"äPFEL"));
}

// The short way for ASCII must answer exactly as the library's case folding.
TEST(Text, EqualApartFromCaseAnswersAsTheLibrary)
{
    const struct {
        const char16_t *a, *b;
        bool gleich;
    } fälle[] = {
        {u"Kennung", u"KENNUNG", true},   {u"Kennung", u"Kennun", false},  {u"", u"", true},
        {u"@", u"`", false},              {u"[", u"{", false},             {u"^", u"~", false},
        {u"a_1", u"A_1", true},           {u"a_1", u"A-1", false},         {u"Äpfel", u"äPFEL", true},
        {u"Straße", u"STRASSE", false},   {u"\u212Aey", u"key", true},     {u"key", u"\u212AEY", true},
        {u"\u017Fein", u"Sein", true},    {u"Ort", u"Orte", false},        {u"Zähler", u"ZÄHLER", true},
    };
    for (const auto& f : fälle) {
        const QStringView a(f.a), b(f.b);
        SCOPED_TRACE(a.toString().toStdString() + " / " + b.toString().toStdString());
        EXPECT_EQ(a.compare(b, Qt::CaseInsensitive) == 0, f.gleich);
        EXPECT_EQ(GleichAußerGroßKlein(a, b), f.gleich);
        EXPECT_EQ(GleichAußerGroßKlein(b, a), f.gleich);
    }
}

// The short way finds what the library finds: at the start, inside, at the
// end, nowhere, from every starting place, on both sides of the length at
// which it hands over, next to umlauts and surrogate pairs.
TEST(Text, CharacterSearchAnswersAsTheLibrary)
{
    QStringList texte{QString(), QStringLiteral("="), QStringLiteral("Kennung=O17"), QStringLiteral("Größe=5 € =")};
    for (const int länge : {63, 64, 65, 66, 130}) {
        for (const int stelle : {0, 1, länge / 2, länge - 2, länge - 1}) {
            QString t(länge, u'ä');
            t[stelle] = u'=';
            texte << t;
        }
        texte << QString(länge, u'x');
    }
    texte << QString::fromUtf8("\xF0\x9F\x98\x80=\xF0\x9F\x98\x80");
    for (const QString& t : texte) {
        SCOPED_TRACE(t.size());
        for (qsizetype ab = 0; ab <= t.size() + 1; ++ab)
            for (const char16_t z : {u'=', u'ä', u'\n', char16_t(0xDE00)})
                ASSERT_EQ(ZeichenSuchen(t, z, ab), QStringView(t).indexOf(QChar(z), ab)) << "ab " << ab;
    }
}
