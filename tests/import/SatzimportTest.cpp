/*
 * Checks how a script record becomes a search criterion or an object: first the text and line
 * helpers alone, then one importer driven by hand, then a complete run from a script. Two small
 * converters turn string lists into the server's list values and back, so that results compare as
 * Qt lists. The criterion test has to process a record header first, because the current class
 * comes from it.
 */
#include "ImportUmgebung.h"

#include "Fehler.h"
#include "KlassenObjektErzeugen.h"
#include "ProtokollPuffer.h"
#include "Satzimport.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::import;

namespace {

Wert zeilen(const QStringList& z)
{
    Wert w = Wert::liste(0, int(z.size()) - 1);
    for (int i = 0; i < z.size(); ++i)
        w[i] = Wert(z[i]);
    return w;
}

QStringList texte(const Wert& w)
{
    QStringList t;
    for (int i = w.untergrenze(); i <= w.obergrenze(); ++i)
        t.append(w[i].text());
    return t;
}

} // namespace

TEST(Satzimport, TextBeforeAndAfterTheSemicolon)
{
    // Both halves come back trimmed and in capitals. Only the first semicolon splits, so ";x;y"
    // leaves "X;Y" behind it, and a text without one counts as both halves.
    const struct {
        const char* text;
        const char* vor;
        const char* nach;
    } fälle[] = {
        {"Krankenhaus;KH", "KRANKENHAUS", "KH"},
        {"Krankenhaus; kh ", "KRANKENHAUS", "KH"},
        {"ohne", "OHNE", "OHNE"},
        {";x;y", "", "X;Y"},
        {"", "", ""},
    };
    for (const auto& f : fälle) {
        EXPECT_EQ(TextVorSemikolon(QString::fromUtf8(f.text)), QString::fromUtf8(f.vor)) << f.text;
        EXPECT_EQ(TextNachSemikolon(QString::fromUtf8(f.text)), QString::fromUtf8(f.nach)) << f.text;
    }
}

TEST(Satzimport, MainPartEndsAtTheFirstDependentPartNotMarkedAddIfNew)
{
    const QStringList satz{QStringLiteral("[Verfahren]"), QStringLiteral("Kennung=1"), QStringLiteral("<Termine.addifnew>"),
                           QStringLiteral("Tag=0"), QStringLiteral("<Termine>"), QStringLiteral("Tag=1")};
    // With true the cut falls before index 4, the unmarked Termine part; the marked part at index
    // 2 stays together with its line Tag=0. With false nothing is cut.
    EXPECT_EQ(texte(Hauptteilzeilen(zeilen(satz), false)), satz);
    EXPECT_EQ(texte(Hauptteilzeilen(zeilen(satz), true)), satz.mid(0, 4));
    const QStringList ohneTeil{QStringLiteral("[Verfahren]"), QStringLiteral("Kennung=1")};
    EXPECT_EQ(texte(Hauptteilzeilen(zeilen(ohneTeil), true)), ohneTeil);
}

TEST(Satzimport, ConditionLiteralsFollowTheFieldType)
{
    ImportUmgebung u;
    ProtokollPuffer protokoll;
    auto objektTyp = server::KlassenObjektErzeugen(*u.session, QStringLiteral("ObjektTyp"), u.fabrik);
    Satzimport s(*u.session, u.fabrik, objektTyp, protokoll, nullptr);
    s.Klassenkopf(QStringLiteral("[Proben]"));
    ASSERT_NE(s.aktuelleKlasse(), nullptr);
    server::KlassenObjekt& objekt = *s.aktuelleKlasse()->objekt;
    // -1.234,6 shows the number rules: the dot groups thousands, the comma is the decimal sign,
    // and -1234.6 rounds to -1235. Quotes are doubled inside text literals. A list field falls
    // back to its base type for a value not in its list, so LS takes x'y as text and LB takes 5 as
    // a number. An unknown field is treated as text.
    const struct {
        const char* feld;
        const char* wert;
        const char* bedingung;
    } fälle[] = {
        {"S", "O'Brien", "S='O''Brien'"},
        {"l", "0042", "l=42"},
        {"L", "&H1F", "L=31"},
        {"L", "-1.234,6", "L=-1235"},
        {"B", "7", "B=7"},
        {"D", "2024-01-02 13:45:00", "D={ts '2024-01-02 13:45:00'}"},
        {"W", "", "W=False"},
        {"W", "0", "W=False"},
        {"W", "1", "W=True"},
        // value lists: long form, short form and stored value, as the server stores them
        {"LS", "aktiv", "LS='A'"},
        {"LS", "AK", "LS='A'"},
        {"LS", "a", "LS='A'"},
        {"LS", " Aktiv", "LS='A'"},
        {"LS", "inaktiv", "LS='I'"},
        {"LS", "Stillgelegt", "LS='S'"},
        {"LS", "st", "LS='S'"},
        {"LS", "x'y", "LS='x''y'"},
        {"LL", "Krankenhaus", "LL=7"},
        {"LL", "KRANKENHAUS", "LL=7"},
        {"LL", "KH", "LL=7"},
        {"LL", "kk", "LL=8"},
        {"LL", "9", "LL=9"},
        {"LL", " kh", "LL=7"},
        {"LB", "zwei", "LB=2"},
        {"LB", "2", "LB=2"},
        {"LB", "drei", "LB=3"},
        {"LB", "D3", "LB=3"},
        {"LB", " Eins", "LB=1"},
        {"LB", "5", "LB=5"},
        {"X", "1,5", "X="},
        {"Unbekannt", "x'y", "Unbekannt='x''y'"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(s.KriteriumBilden(QString::fromUtf8(f.feld), QString::fromUtf8(f.wert), QStringLiteral("Proben"), objekt),
                  QString::fromUtf8(f.bedingung))
            << f.feld << " " << f.wert;
    // A date that can't be read throws instead of giving a criterion.
    EXPECT_THROW(s.KriteriumBilden(QStringLiteral("D"), QStringLiteral("kein Datum"), QStringLiteral("Proben"), objekt), Fehler);
}

TEST(Satzimport, ClassesWithoutIdentificationAlwaysCreateAndUnknownClassesFail)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Notiz]"), QStringLiteral("Text=gleich"),
              QStringLiteral("[Notiz]"), QStringLiteral("Text=gleich"), QStringLiteral("[Nachricht]"),
              QStringLiteral("Text=n"), QStringLiteral("[Gibtsnicht]"), QStringLiteral("Text=x")});
    ASSERT_TRUE(u.importieren());
    // With no identification to search by, the second identical record creates another object
    // instead of changing the first.
    EXPECT_EQ(u.objekte(QStringLiteral("Notiz"), {QStringLiteral("Text")}),
              (QStringList{QStringLiteral("gleich"), QStringLiteral("gleich")}));
    EXPECT_EQ(u.objekte(QStringLiteral("Nachricht"), {QStringLiteral("Text")}), QStringList{QStringLiteral("n")});
    const QStringList p = u.protokoll();
    EXPECT_EQ(p[5], QStringLiteral("0. Notiz : neu angelegt,  (Nummer = 1)"));
    // The unknown class costs one error, but the run still returns true and the records before it
    // are kept.
    EXPECT_EQ(u.fehler().size(), 1);
}
