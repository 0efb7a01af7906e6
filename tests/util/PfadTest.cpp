#include "Dateiname.h"
#include "Fehler.h"
#include "Ersetzen.h"
#include "Liste.h"
#include "Muster.h"
#include "Pfad.h"

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

struct Zerlegung {
    const char16_t* pfad;
    const char16_t* verzeichnisteil;
    const char16_t* dateiteil;
    const char16_t* eltern;
    const char16_t* letzter;
};

const Zerlegung zerlegungen[] = {
    {u"C:\\a\\b\\", u"C:\\a\\b\\", u"", u"C:\\a\\", u"b"},
    {u"C:\\a\\b", u"C:\\a\\", u"b", u"C:\\a\\", u"b"},
    {u"C:\\", u"C:\\", u"", u"C:\\", u"C:\\"},
    {u"C:\\a\\", u"C:\\a\\", u"", u"C:\\", u"a"},
    {u"abc\\", u"abc\\", u"", u"abc\\", u"abc\\"},
    {u"datei.txt", u"datei.txt", u"datei.txt", u"datei.txt", u"datei.txt"},
    {u"/home/x/y.kon", u"/home/x/", u"y.kon", u"/home/x/", u"y.kon"},
    {u"/home/x/", u"/home/x/", u"", u"/home/", u"x"},
    {u"/", u"/", u"", u"/", u"/"},
    {u"Kataloge\\sub/Orte.kon", u"Kataloge\\sub/", u"Orte.kon", u"Kataloge\\sub/", u"Orte.kon"},
    {u"\\\\server\\share\\d", u"\\\\server\\share\\", u"d", u"\\\\server\\share\\", u"d"},
    {u"", u"", u"", u"", u""},
};

TEST(Pfad, ZerlegungEinesPfades)
{
    for (const Zerlegung& z : zerlegungen) {
        const QString pfad = QString::fromUtf16(z.pfad);
        SCOPED_TRACE(pfad.toStdString());
        EXPECT_EQ(Verzeichnisteil(pfad), QString::fromUtf16(z.verzeichnisteil));
        EXPECT_EQ(Dateiteil(pfad), QString::fromUtf16(z.dateiteil));
        EXPECT_EQ(Elternverzeichnis(pfad), QString::fromUtf16(z.eltern));
        EXPECT_EQ(LetzterPfadteil(pfad), QString::fromUtf16(z.letzter));
    }
}

TEST(Pfad, ElternverzeichnisEndetAnDerWurzel)
{
    // Callers walk upwards until the result equals the argument; that must happen.
    for (QString p : {QStringLiteral("C:\\a\\b\\c\\"), QStringLiteral("/usr/share/doc")}) {
        int schritte = 0;
        for (QString e = Elternverzeichnis(p); e != p; e = Elternverzeichnis(p = e))
            ASSERT_LT(++schritte, 10);
        EXPECT_EQ(schritte, 3);
    }
}

TEST(Pfad, PfadAusPuffer)
{
    EXPECT_EQ(PfadAusPuffer(QString()), QString());
    EXPECT_EQ(PfadAusPuffer(QString(QChar(0)) + QStringLiteral("/tmp")), QString());
    EXPECT_EQ(PfadAusPuffer(QStringLiteral("/tmp")), QStringLiteral("/tmp") + NativerTrenner());
    EXPECT_EQ(PfadAusPuffer(QStringLiteral("/tmp/")), u"/tmp/");
    EXPECT_EQ(PfadAusPuffer(QStringLiteral("C:\\Temp\\")), u"C:\\Temp\\");
    EXPECT_EQ(PfadAusPuffer(QStringLiteral("/tmp/") + QChar(0) + QStringLiteral("rest")), u"/tmp/");
}

TEST(Dateiname, Bereinigen)
{
    const struct {
        const char16_t* name;
        const char16_t* ergebnis;
    } fälle[] = {
        {u"Protokoll Import 13.12.2026 12:30:05.txt", u"Protokoll Import 13.12.2026 12_30_05.txt"},
        {u"a/b", u"a_b"},
        {u"<>?\":|\\/*%\r\n\t", u"_____________"},
        {u"ohne Makel", u"ohne Makel"},
        {u"", u""},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(DateiNameBereinigen(QString::fromUtf16(f.name)), QString::fromUtf16(f.ergebnis));
}

TEST(Dateiname, WeitereZeichen)
{
    const Wert weitere = Wert::listeAb1({u"ä", u"xy", u"", u"_z"});
    // Multi-character elements replace their first character per occurrence.
    EXPECT_EQ(DateiNameBereinigen(QStringLiteral("Mär xyxy _z"), weitere), u"M_r _y_y _z");
    // An element ending in "_" may form new occurrences to the left.
    EXPECT_EQ(DateiNameBereinigen(QStringLiteral("aa_"), Wert::listeAb1({u"a_"})), u"___");
    EXPECT_EQ(DateiNameBereinigen(QStringLiteral("a-b"), Wert(u"-")), u"a_b");
    EXPECT_EQ(DateiNameBereinigen(QStringLiteral("a:b"), Wert::liste()), u"a_b");
}

TEST(Dateiname, PfadUngültig)
{
    const struct {
        const char16_t* pfad;
        bool ungültig;
    } fälle[] = {
        {u"C:\\Programme\\Stammlader\\", false},
        {u"/home/nutzer/Stammlader.Log", false},
        {u"C:\\*.kon", true},
        {u"/tmp/a?b", true},
        {u"/tmp/50%", true},
        {u"/tmp/a\tb", true},
        {u"/tmp/\"a\"", true},
        {u"", false},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(PfadUngültig(QString::fromUtf16(f.pfad)), f.ungültig) << QString::fromUtf16(f.pfad).toStdString();
    EXPECT_TRUE(PfadUngültig(QStringLiteral("/tmp/a b"), Wert::listeAb1({u" "})));
}

TEST(Ersetzen, ErsetztVonLinksOhneErneutesSuchen)
{
    const struct {
        const char16_t *text, *suche, *ersatz, *ergebnis;
    } fälle[] = {
        {u"a.b.c", u".", u"..", u"a..b..c"},
        {u"aaa", u"aa", u"a", u"aa"},
        {u"abc", u"x", u"y", u"abc"},
        {u"Abc", u"a", u"x", u"Abc"},
        {u"abc", u"", u"x", u"abc"},
    };
    for (const auto& f : fälle) {
        QString t = QString::fromUtf16(f.text);
        Ersetzen(t, QString::fromUtf16(f.suche), QString::fromUtf16(f.ersatz));
        EXPECT_EQ(t, QString::fromUtf16(f.ergebnis));
    }
}

TEST(Liste, AnhängenBeginntBeiEins)
{
    Wert l = Wert::liste();
    ListeAnhängen(l, Wert(u"erste"));
    ListeAnhängen(l, Wert(2));
    ASSERT_EQ(l.obergrenze(), 2);
    EXPECT_TRUE(l[0].istLeer());
    EXPECT_EQ(l[1], Wert(u"erste"));
    EXPECT_EQ(l[2], Wert(2));
    // The value may come from the list itself.
    ListeAnhängen(l, l[1]);
    EXPECT_EQ(l[3], Wert(u"erste"));
    Wert kein = Wert(u"kein");
    EXPECT_THROW(ListeAnhängen(kein, Wert(1)), Fehler);
}

TEST(Liste, Erweitern)
{
    Wert l = Wert::listeAb1({Wert(1)});
    Wert zweite = Wert::listeAb1({Wert(2), Wert(3)});
    zweite[0] = Wert(u"nie");
    ListeErweitern(l, zweite);
    EXPECT_EQ(l, Wert::listeAb1({Wert(1), Wert(2), Wert(3)}));
    ListeErweitern(l, Wert::liste());
    EXPECT_EQ(l.obergrenze(), 3);
    ListeErweitern(l, l);
    EXPECT_EQ(l, Wert::listeAb1({Wert(1), Wert(2), Wert(3), Wert(1), Wert(2), Wert(3)}));
}

TEST(Muster, Platzhalter)
{
    const struct {
        const char16_t *name, *muster;
        bool passt;
    } fälle[] = {
        {u"Orte.kon", u"*.kon", true},
        {u"ORTE.KON", u"*.kon", true},
        {u"Orte.kon", u"*.KON", true},
        {u"Orte.kon.bak", u"*.kon", false},
        {u"a.txt", u"?.txt", true},
        {u"ab.txt", u"?.txt", false},
        {u"Straße.txt", u"STRASSE.txt", false},
        {u"Ärzte.txt", u"ä*", true},
        {u"abcabd", u"*ab?", true},
        {u"", u"*", true},
        {u"", u"?", false},
        {u"[a].txt", u"[a]*", true},
        {u"a.txt", u"[a]*", false},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*c", false},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(PasstZuMuster(QString::fromUtf16(f.name), QString::fromUtf16(f.muster)), f.passt)
            << QString::fromUtf16(f.name).toStdString() << " ~ " << QString::fromUtf16(f.muster).toStdString();
}

} // namespace
