#include "Skriptformat.h"

#include "Fehler.h"

#include "TempOrdner.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::import;

namespace {

TEST(Skriptformat, LineKinds)
{
    const std::vector<std::pair<const char*, Zeilenart>> fälle = {
        {"", Zeilenart::Leer},
        {"( $REV: 17 $ )", Zeilenart::Revision},
        {"( $rev: 17 $ )", Zeilenart::Revision},
        {"( $REV: 17 $)", Zeilenart::Kommentar},
        {"( $REV: $ )", Zeilenart::Revision},
        {"( $URL: http://x/y.kon $ )", Zeilenart::Url},
        {"(#OPTION NONF)", Zeilenart::OptionNonf},
        {"(#option nonf)", Zeilenart::OptionNonf},
        {"(#OPTION NONF) x", Zeilenart::Kommentar},
        {"(#GRUPPE#)", Zeilenart::Gruppe},
        {"(#gruppe#) Rest", Zeilenart::Gruppe},
        {"(#INCLUDE sub.kon)", Zeilenart::Include},
        {"(#Include sub.kon)", Zeilenart::Include},
        {"(#IMPORT sub.kon)", Zeilenart::Include},
        {"(# INCLUDE sub.kon)", Zeilenart::Kommentar},
        {"(Stammdaten der Verfahren)", Zeilenart::Kommentar},
        {"(", Zeilenart::Kommentar},
        {"[Verfahren]", Zeilenart::Satzkopf},
        {"[Verfahren", Zeilenart::Satzkopf},
        {"<Termine>", Zeilenart::Unterobjekt},
        {"Kennung=301", Zeilenart::Feld},
        {"\t[Verfahren]", Zeilenart::Feld},   // only spaces are trimmed
        {"=", Zeilenart::Feld},
    };
    for (const auto& [zeile, art] : fälle)
        EXPECT_EQ(ZeilenartBestimmen(QString::fromUtf8(zeile)), art) << zeile;
}

TEST(Skriptformat, RevisionAndIncludeNamesAtTheirCharacterPositions)
{
    // The revision is taken as text without its padding and isn't checked for digits: abc comes
    // back as it stands, and a line without one gives an empty text.
    const std::vector<std::pair<const char*, const char*>> revisionen = {
        {"( $REV: 17 $ )", "17"},
        {"( $REV:    4711   $ )", "4711"},
        {"( $REV: $ )", ""},
        {"( $REV: abc $ )", "abc"},
        {"( $REV: 0 $ )", "0"},
    };
    for (const auto& [zeile, rev] : revisionen)
        EXPECT_EQ(RevisionAusZeile(QString::fromUtf8(zeile)), QString::fromUtf8(rev)) << zeile;

    // The name is what lies between the keyword and the last character, trimmed. The keyword part
    // is 9 characters long for INCLUDE and 8 for IMPORT; no blank is needed after it, and a line
    // that stops there gives an empty name. A #GV: prefix stays on, since GVDateiName is what
    // takes it off.
    const std::vector<std::pair<const char*, const char*>> namen = {
        {"(#INCLUDE sub.kon)", "sub.kon"},
        {"(#include   Kataloge\\*.kon  )", "Kataloge\\*.kon"},
        {"(#IMPORT sub.kon)", "sub.kon"},
        {"(#INCLUDEsub.kon)", "sub.kon"},
        {"(#INCLUDE sub.kon", "sub.ko"},   // the last character goes whatever it is
        {"(#INCLUDE)", ""},
        {"(#INCLUDE", ""},
        {"(#IMPORT", ""},
        {"(#INCLUDE #GV:Tag#a.kon)", "#GV:Tag#a.kon"},
        {"[Verfahren]", ""},
    };
    for (const auto& [zeile, name] : namen)
        EXPECT_EQ(IncludeNameAusZeile(QString::fromUtf8(zeile)), QString::fromUtf8(name)) << zeile;
}

TEST(Skriptformat, GVNames)
{
    const std::vector<std::pair<const char*, const char*>> fälle = {
        {"#GV:Tag#datei.kon", "datei.kon"},
        {"#gv:Tag# datei.kon ", "datei.kon"},
        {"#GV:T#a#b", "a#b"},
        {"#GV:#datei.kon", ""},   // empty tag
        {"#GV:Tag", ""},          // no "#" after the tag
        {"#GV:", ""},
        {"sub.kon", "sub.kon"},
    };
    for (const auto& [name, datei] : fälle)
        EXPECT_EQ(GVDateiName(QString::fromUtf8(name)), QString::fromUtf8(datei)) << name;
}

TEST(Skriptformat, IncludeNamesResolveAgainstTheIncludingFile)
{
    const QString quelle = QStringLiteral("/lief/ImportDaten/Kataloge/haupt.kon");
    const std::vector<std::pair<const char*, QString>> fälle = {
        {"sub.kon", QStringLiteral("/lief/ImportDaten/Kataloge/sub.kon")},
        {"Orte\\*.kon", QStringLiteral("/lief/ImportDaten/Kataloge/Orte/*.kon")},
        {"Orte/a.kon", QStringLiteral("/lief/ImportDaten/Kataloge/Orte/a.kon")},
        {"\\abs\\a.kon", QStringLiteral("/abs/a.kon")},
        {"/abs/a.kon", QStringLiteral("/abs/a.kon")},
        {"C:\\x\\a.kon", QStringLiteral("C:/x/a.kon")},
        {"#GV:T#b.kon", QStringLiteral("/lief/ImportDaten/Kataloge/b.kon")},
        {"#GV:#b.kon", QString()},
        {"", QString()},
    };
    for (const auto& [name, pfad] : fälle)
        EXPECT_EQ(IncludeNameAuflösen(QString::fromUtf8(name), quelle), QDir::toNativeSeparators(pfad)) << name;
    // a script written with "\" on a delivery
    EXPECT_EQ(IncludeNameAuflösen(u"b.kon", QStringLiteral("\\lief\\ImportDaten\\a.kon")),
              QDir::toNativeSeparators(QStringLiteral("/lief/ImportDaten/b.kon")));
    EXPECT_TRUE(IstPlatzhalterName(u"Orte\\*.kon"));
    EXPECT_FALSE(IstPlatzhalterName(u"Orte\\?.kon"));
}

TEST(Skriptformat, RecordHeadersAndIdentificationValues)
{
    EXPECT_EQ(Klassenbezeichnung(u"[Verfahren]"), QStringLiteral("Verfahren"));
    EXPECT_EQ(Klassenbezeichnung(u"[Verfahren)"), QStringLiteral("Verfahren"));
    EXPECT_EQ(Klassenbezeichnung(u"[]"), QString());
    EXPECT_EQ(Klassenbezeichnung(u"["), QString());

    const std::vector<std::pair<const char*, std::optional<QString>>> fälle = {
        {"Kennung=301", QStringLiteral("301")},
        {"kennung=5", QStringLiteral("5")},
        // the server drops the spacing around name and value; the search must too
        {"Kennung = 5", QStringLiteral("5")},
        {"Kennung= 80331", QStringLiteral("80331")},
        {"Kennung=\t80331 \t", QStringLiteral("80331")},
        {"\tKennung=7", QStringLiteral("7")},
        {"Kennung=a = b", QStringLiteral("a = b")},
        {"Kennung=a=b", QStringLiteral("a=b")},
        {"Kenn ung=5", std::nullopt},
        {"Kennung=", QString()},
        {"KennungX=5", std::nullopt},
        {"Kennung", std::nullopt},
        {"Kennung.ADDIFNEW=5", std::nullopt},
    };
    for (const auto& [zeile, wert] : fälle)
        EXPECT_EQ(IdentifikationsWert(QString::fromUtf8(zeile), u"Kennung"), wert) << zeile;
}

TEST(Skriptformat, AddIfNewMarker)
{
    EXPECT_TRUE(EnthältAddIfNew(u"<Termine.addifnew>"));
    EXPECT_FALSE(BeendetHauptteil(u"<Termine.ADDIFNEW>"));
    EXPECT_TRUE(BeendetHauptteil(u"<Termine>"));
    EXPECT_FALSE(BeendetHauptteil(u"Name.ADDIFNEW=x"));
    EXPECT_FALSE(BeendetHauptteil(u"Name=<x>"));
    const std::vector<std::pair<const char*, const char*>> fälle = {
        {"Bezeichnung.ADDIFNEW=X", "Bezeichnung=X"},
        {"Bezeichnung.addIfNew=X.ADDIFNEW=Y", "Bezeichnung=X.ADDIFNEW=Y"},
        {"<Termine.ADDIFNEW>", "<Termine.ADDIFNEW>"},
        {"Bezeichnung=X", "Bezeichnung=X"},
    };
    for (const auto& [zeile, ergebnis] : fälle)
        EXPECT_EQ(AddIfNewEntfernen(QString::fromUtf8(zeile)), QString::fromUtf8(ergebnis)) << zeile;
}

TEST(Skriptformat, HeaderPart)
{
    TempOrdner ordner;
    struct Fall {
        const char* name;
        QByteArray inhalt;
        bool leer, mitRevision;
        QString revision;
        QStringList includes;
    };
    const QString dir = QDir::toNativeSeparators(ordner.pfad() + u'/');
    const std::vector<Fall> fälle = {
        {"leer", "", true, false, {}, {}},
        {"nurLeerzeilen", "\r\n   \r\n", true, false, {}, {}},
        {"ohneRevision", "(Kommentar)\r\n( $REV: 3 $ )\r\n", false, false, {}, {}},
        {"voll",
         "\r\n  ( $REV: 17 $ )  \r\n( $URL: x $ )\r\n\r\n(#INCLUDE Kataloge\\*.kon)\r\n(#GRUPPE#)\r\n"
         "(#import #GV:#leer.kon)\r\n(#IMPORT b.kon)\r\n(Kommentar)\r\n(#INCLUDE c.kon)\r\n",
         false, true, QStringLiteral("17"),
         QStringList{dir + QStringLiteral("Kataloge") + QDir::separator() + QStringLiteral("*.kon"),
                     dir + QStringLiteral("b.kon")}},
        {"kopfEndetBeimSatz", "( $REV: 1 $ )\r\n[Verfahren]\r\n(#INCLUDE c.kon)\r\n", false, true,
         QStringLiteral("1"), {}},
    };
    for (const auto& fall : fälle) {
        const QString pfad = ordner.schreiben(QString::fromUtf8(fall.name) + QStringLiteral(".kon"), fall.inhalt);
        const Kopfteil k = KopfteilLesen(pfad);
        EXPECT_EQ(k.leer, fall.leer) << fall.name;
        EXPECT_EQ(k.mitRevision, fall.mitRevision) << fall.name;
        EXPECT_EQ(k.revision, fall.revision) << fall.name;
        EXPECT_EQ(k.includes, fall.includes) << fall.name;
    }
    EXPECT_THROW(KopfteilLesen(ordner.datei(QStringLiteral("fehlt.kon"))), Fehler);
}

TEST(Skriptformat, ImportNames)
{
    TempOrdner ordner;
    const QString draussen = ordner.schreiben(QStringLiteral("draussen.kon"), "x");
    const std::vector<std::pair<QString, QString>> fälle = {
        {QStringLiteral("/p/ImportDaten/ImportStammDaten.kon"), QStringLiteral("ImportStammDaten.kon")},
        {QStringLiteral("/p/importdaten/Kataloge/Orte.kon"), QStringLiteral("Kataloge\\Orte.kon")},
        {QStringLiteral("C:\\p\\IMPORTDATEN\\Kataloge\\Orte.kon"), QStringLiteral("Kataloge\\Orte.kon")},
        {QStringLiteral("/p\\ImportDaten/Kataloge\\*.kon"), QStringLiteral("Kataloge\\*.kon")},
        {QStringLiteral("/a/ImportDaten/b/ImportDaten/c.kon"), QStringLiteral("b\\ImportDaten\\c.kon")},
        {QStringLiteral("/p/ImportDatenX/a.kon"), QString()},   // missing, outside the folder
        {QStringLiteral("/p/ImportDaten/"), QString()},
        {draussen, QStringLiteral("draussen.kon")},
        {ordner.datei(QStringLiteral("fehlt.kon")), QString()},
    };
    for (const auto& [pfad, name] : fälle)
        EXPECT_EQ(ImportDateiName(pfad), name) << pfad.toStdString();
}

TEST(Skriptformat, MainScriptAlternatives)
{
    const std::vector<std::tuple<const char*, bool, const char*>> fälle = {
        {"ImportStammDaten.kon", true, "ImportStammDatenVU.kon"},
        {"importstammdaten.KON", true, "ImportStammDatenVU.kon"},
        {"ImportSystemDaten.kon", true, "ImportSystemDatenVU.kon"},
        {"ImportStammDatenVU.kon", true, ""},
        {"ImportStammDatenVU.kon", false, "ImportStammDaten.kon"},
        {"IMPORTSYSTEMDATENVU.kon", false, "ImportSystemDaten.kon"},
        {"ImportStammDaten.kon", false, ""},
        {"Orte.kon", true, ""},
    };
    for (const auto& [name, kk, alternative] : fälle)
        EXPECT_EQ(HauptskriptAlternative(QString::fromUtf8(name), kk), QString::fromUtf8(alternative))
            << name << kk;
}

} // namespace
