#include "CodePage.h"
#include "Text.h"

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
    EXPECT_TRUE(GleichOhneGrossKlein(u"Straße", u"STRASSE") == false);
    EXPECT_TRUE(GleichOhneGrossKlein(u"Äpfel", u"äPFEL"));
}
