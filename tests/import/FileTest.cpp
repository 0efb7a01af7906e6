#include "File.h"

#include "CodePage.h"
#include "Fehler.h"
#include "TempOrdner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace stammlader;
using namespace stammlader::import;

namespace {

QByteArray bytes(const char* s, qsizetype n) { return QByteArray(s, n); }
#define B(lit) bytes(lit, sizeof(lit) - 1)

// Runs f and returns the error it raised; fails when it raised none.
Fehler fehlerVon(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Fehler& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return Fehler(0, QString());
}

QStringList alleZeilen(File& f)
{
    QStringList zeilen;
    while (!f.Eof())
        zeilen << f.ZeileLesen();
    return zeilen;
}

struct LeseFall {
    const char* name;
    QByteArray inhalt;
    QStringList zeilen;
};

class ZeilenLesen : public ::testing::TestWithParam<LeseFall> {};

TEST_P(ZeilenLesen, GivesTheLinesAndEndsAtTheEnd)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("t.kon"), GetParam().inhalt);
    File f;
    f.OpenFile(pfad, false);
    EXPECT_FALSE(f.überKomponente());
    EXPECT_EQ(f.Länge(), GetParam().inhalt.size());
    EXPECT_EQ(alleZeilen(f), GetParam().zeilen);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Position(), f.Länge());
    EXPECT_EQ(f.ZeileLesen(), QString());   // at the end: empty, no move
    EXPECT_EQ(f.Position(), f.Länge());
}

const QString kLangMitUmlaut = QStringLiteral("abcdefghijklmnopqrstuvwxyz") + QChar(0x20AC) +
                               QStringLiteral("0123456789ABCDEFGHIJ") + QChar(0xC4) + QStringLiteral("rger");

// Longer than the most the reader keeps buffered beyond a line: after it the
// reader lets go of its buffer and reads on from the file.
const QByteArray kRiesig(9 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Fälle, ZeilenLesen,
    ::testing::Values(
        LeseFall{"Leer", QByteArray(), {}},
        LeseFall{"ZweiZeilenendenGebenLeereZeile", B("a\r\n\r\nb"), {"a", "", "b"}},
        LeseFall{"LetzteZeileOhneZeilenende", B("abc"), {"abc"}},
        LeseFall{"EinzelnesCrAmEndeGehoertZurZeile", B("abc\r"), {"abc\r"}},
        LeseFall{"CrOhneLfBleibtInDerZeile", B("a\rb\r\nc\n\r\n"), {"a\rb", "c\n"}},
        LeseFall{"NurZeilenende", B("\r\n"), {""}},
        LeseFall{"Windows1252", B("\xC4rger \x80 \x9F\r\n"),
                 {QChar(0xC4) + QStringLiteral("rger ") + QChar(0x20AC) + u' ' + QChar(0x0178)}},
        LeseFall{"NulBytes", B("a\0b\r\n\0\r\n"), {QStringLiteral("a") + QChar(0) + u'b', QString(QChar(0))}},
        // written on Linux: the first line feed has no carriage return before it
        LeseFall{"NurLf", B("a\nb\r\n\nc"), {"a", "b", "", "c"}},
        LeseFall{"LfMitCrInDerZeile", B("a\rb\nc\r"), {"a\rb", "c\r"}},
        LeseFall{"LfAmAnfang", B("\nx"), {"", "x"}},
        // valid UTF-8 with a multi-byte sequence, with or without the mark
        LeseFall{"Utf8", B("\xC3\x84rger \xE2\x82\xAC\r\nx"), {QChar(0xC4) + QStringLiteral("rger ") + QChar(0x20AC), "x"}},
        LeseFall{"Utf8MitBom", B("\xEF\xBB\xBF" "a\n\xF0\x9F\x98\x80"), {"a", QString::fromUtf8("\xF0\x9F\x98\x80")}},
        LeseFall{"BomOhneMehrbyte", B("\xEF\xBB\xBF\x41\r\n"), {"A"}},
        // one byte that is not UTF-8 anywhere makes the whole file Windows-1252
        LeseFall{"Utf8UndSpaeterEinWindowsByte", B("\xC3\x84\r\n\xC4\r\n"),
                 {QString::fromUtf8("\xC3\x83") + QChar(0x201E), QString(QChar(0xC4))}},
        LeseFall{"UeberlangeFormIstKeinUtf8", B("\xC0\xAF"), {QString::fromUtf8("\xC3\x80\xC2\xAF")}},
        LeseFall{"LangeZeileMitHohenBytes",
                 B("abcdefghijklmnopqrstuvwxyz\x80"
                   "0123456789ABCDEFGHIJ\xC4rger\r\nx"),
                 {kLangMitUmlaut, "x"}},
        LeseFall{"RiesigeZeileDannKurze", B("a\r\n") + kRiesig + B("\r\nb\r\nc"),
                 {"a", QString::fromLatin1(kRiesig), "b", "c"}},
        LeseFall{"RiesigeZeileMitLf", kRiesig + B("\nb\n"), {QString::fromLatin1(kRiesig), "b"}},
        LeseFall{"RiesigeZeileUtf8", B("\xC3\x84\r\n") + kRiesig + B("\xC3\x84\r\nb"),
                 {QString(QChar(0xC4)), QString::fromLatin1(kRiesig) + QChar(0xC4), "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(File, EmptyInputFileIsAtItsEndAtOnce)
{
    TempOrdner ordner;
    File f;
    f.OpenFile(ordner.schreiben(QStringLiteral("leer.kon"), {}), false);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Position(), 0);
    EXPECT_EQ(f.Länge(), 0);
    EXPECT_EQ(f.ZeileLesen(), QString());
    EXPECT_EQ(fehlerVon([&] { f.ZeichenLesen(); }).nummer(), Fehlernummer::Dateiende);
}

TEST(File, LineReadingFollowsThePositionAndReturnsIndependentCopies)
{
    TempOrdner ordner;
    File f;
    f.OpenFile(ordner.schreiben(QStringLiteral("t.kon"), B("eins\r\nzwei\r\ndrei")), false);
    const QString erste = f.ZeileLesen();
    EXPECT_EQ(f.Position(), 6);
    const QString zweite = f.ZeileLesen();
    EXPECT_EQ(erste, QStringLiteral("eins"));   // the second read must not overwrite the first
    EXPECT_EQ(zweite, QStringLiteral("zwei"));
    f.setzePosition(1);
    EXPECT_EQ(f.ZeileLesen(), QStringLiteral("ins"));
    f.setzePosition(12);
    EXPECT_EQ(f.NächstesZeichen(), QStringLiteral("d"));
    EXPECT_EQ(f.ZeichenLesen(), QStringLiteral("d"));
    EXPECT_EQ(f.ZeichenLesen(), QStringLiteral("r"));
    EXPECT_EQ(f.Position(), 14);
    EXPECT_EQ(fehlerVon([&] { f.setzePosition(-1); }).nummer(), Fehlernummer::Allgemein);
}

TEST(File, CharacterReadingPastTheEndRaisesTheEndOfFileError)
{
    TempOrdner ordner;
    File f;
    f.OpenFile(ordner.schreiben(QStringLiteral("t.kon"), B("a")), false);
    f.ZeichenAkzeptieren();
    f.ZeichenAkzeptieren();   // not stopped at the end
    EXPECT_EQ(f.Position(), 2);
    EXPECT_TRUE(f.Eof());
    for (auto lesen : {std::function<void()>([&] { f.NächstesZeichen(); }), std::function<void()>([&] {
                           f.ZeichenLesen();
                       })}) {
        const Fehler e = fehlerVon(lesen);
        EXPECT_EQ(e.nummer(), -90005);
        EXPECT_EQ(e.text(), QStringLiteral("Unerwartetes Dateiende !"));
    }
}

TEST(File, LineEndOfOneOrMoreCharacters)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("t.txt"), B("a|b||c;;d;;"));
    File f;
    f.setzeZeilenendeKennung(QStringLiteral("|"));
    f.OpenFile(pfad, false);
    EXPECT_EQ(alleZeilen(f), (QStringList{"a", "b", "", "c;;d;;"}));
    f.setzeZeilenendeKennung(QStringLiteral(";;"));
    f.OpenFile(pfad, false);
    EXPECT_EQ(alleZeilen(f), (QStringList{"a|b||c", "d"}));
    f.setzeZeilenendeKennung(QString());
    f.OpenFile(pfad, false);
    EXPECT_EQ(alleZeilen(f), (QStringList{"a|b||c;;d;;"}));
}

TEST(File, ZeichencodeWithIdentityTablesIsEveryCodeTwice)
{
    File f;
    const QString code = f.Zeichencode();
    ASSERT_EQ(code.size(), 512);
    QByteArray erwartet(512, '\0');
    for (int i = 0; i < 512; ++i)
        erwartet[i] = char(i % 256);
    EXPECT_EQ(InCodePage(code), erwartet);
    f.setzeZeichencode(code);
    EXPECT_EQ(f.Zeichencode(), code);
    EXPECT_EQ(f.ÜbersetztesZeilenende(), QStringLiteral("\r\n"));
    for (int länge : {0, 511, 513}) {
        const Fehler e = fehlerVon([&] { f.setzeZeichencode(QString(länge, u'x')); });
        EXPECT_EQ(e.nummer(), -90000);
        EXPECT_EQ(e.text(), QStringLiteral("Kein Zeichencode"));
    }
    EXPECT_EQ(f.Zeichencode(), code);
}

TEST(File, TablesTranslateReadAndWrittenCharactersButNotTheLineEndSearch)
{
    File f;
    QString code = f.Zeichencode();
    code[int('a')] = u'b';         // read: a -> b
    code[13] = u'R';               // read: CR -> R
    code[256 + int('x')] = u'y';   // write: x -> y
    f.setzeZeichencode(code);
    EXPECT_EQ(f.ÜbersetztesZeilenende(), QStringLiteral("R\n"));

    TempOrdner ordner;
    f.OpenFile(ordner.schreiben(QStringLiteral("t.kon"), B("aa\r\nz\rz")), false);
    EXPECT_EQ(alleZeilen(f), (QStringList{"bb", "zRz"}));

    const QString aus = ordner.datei(QStringLiteral("aus.txt"));
    f.OpenFile(aus, true);
    f.ZeileSchreiben(QStringLiteral("xa"));
    f.CloseFile();
    EXPECT_EQ(ordner.lesen(QStringLiteral("aus.txt")), B("yaR\n"));
}

TEST(File, LineEndTableForCrLf)
{
    File f;
    const auto& t = f.Zeilenendetabelle();
    ASSERT_EQ(t.size(), 256u);
    for (int code = 0; code < 256; ++code) {
        ASSERT_EQ(t[code].size(), 3u);
        EXPECT_EQ(t[code][0], code == 13 ? 518 : code == 0 ? 0 : 258) << code;
        EXPECT_EQ(t[code][1], code == 10 ? 774 : code == 0 ? 0 : 258) << code;
        EXPECT_EQ(t[code][2], 257) << code;
    }
    f.setzeZeilenendeKennung(QStringLiteral("abc"));
    const auto& u = f.Zeilenendetabelle();
    ASSERT_EQ(u[0].size(), 4u);
    EXPECT_EQ(u['a'][0], 518);
    EXPECT_EQ(u['b'][1], 774);
    EXPECT_EQ(u['c'][2], 1030);
    EXPECT_EQ(u['a'][1], 258);
    EXPECT_EQ(u[0][3], 257);
}

TEST(File, WritingOneLine)
{
    TempOrdner ordner;
    const QString pfad = ordner.datei(QStringLiteral("neu.log"));
    File f;
    f.OpenFile(pfad, true);   // missing: created empty
    EXPECT_TRUE(QFile::exists(pfad));
    EXPECT_TRUE(f.Eof());
    f.ZeileSchreiben(QStringLiteral("abc"));
    f.ZeichenSchreiben(QString());
    f.ZeichenSchreiben(QChar(0xC4) + QStringLiteral("rger ") + QChar(0x20AC));
    EXPECT_EQ(f.Position(), 12);
    EXPECT_EQ(f.Länge(), 12);
    f.Sync();
    f.CloseFile();
    EXPECT_EQ(ordner.lesen(QStringLiteral("neu.log")), B("abc\r\n\xC4rger \x80"));
    EXPECT_EQ(f.NameFile(), QString());
}

// Long texts go through the write path in blocks; every block, with or
// without characters beyond ASCII, and the rest behind the last block must
// come out through the code page and the write table.
TEST(File, LongTextsAreWrittenThroughCodePageAndTable)
{
    const QString texte[] = {
        QStringLiteral("0. Orte : neu angelegt, Kennung = O1 (Nummer = 1)"),
        QStringLiteral("0. Orte : geändert    , Kennung = O1 (Nummer = 1)"),
        QStringLiteral("ÄÖÜäöüß€ŸŠ abcdefgh ÄÖÜäöüß€ŸŠ"),
        QStringLiteral("abcdefg€abcdefgh€") + QChar(0x3A9) + QStringLiteral("xxxxxxxxxxxxxxxxx"),
        QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
    };
    for (const bool mitTabelle : {false, true}) {
        for (const QString& text : texte) {
            SCOPED_TRACE(text.toStdString() + (mitTabelle ? " with table" : ""));
            TempOrdner ordner;
            File f;
            QByteArray erwartet = InCodePage(text);
            if (mitTabelle) {
                QString code = f.Zeichencode();
                code[256 + int('x')] = u'y';   // write: x -> y
                f.setzeZeichencode(code);
                erwartet.replace('x', 'y');
            }
            f.OpenFile(ordner.datei(QStringLiteral("aus.txt")), true);
            f.ZeichenSchreiben(text);
            f.CloseFile();
            EXPECT_EQ(ordner.lesen(QStringLiteral("aus.txt")), erwartet);
        }
    }
}

TEST(File, OpeningForWritingKeepsTheContentsUntilCut)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("alt.log"), B("0123456789"));
    File f;
    f.OpenFile(pfad, true);
    EXPECT_EQ(f.NameFile(), pfad);
    EXPECT_EQ(f.Länge(), 10);
    EXPECT_EQ(f.Position(), 0);
    f.ZeichenSchreiben(QStringLiteral("ab"));
    f.setzeEof(false);
    EXPECT_EQ(ordner.lesen(QStringLiteral("alt.log")), B("ab23456789"));
    EXPECT_EQ(f.ZeichenLesen(), QStringLiteral("2"));   // reads at the file pointer
    f.setzeEof(true);
    EXPECT_EQ(f.Länge(), 3);
    EXPECT_EQ(ordner.lesen(QStringLiteral("alt.log")), B("ab2"));
    EXPECT_EQ(fehlerVon([&] { f.ZeichenLesen(); }).nummer(), -90005);

    f.setzePosition(6);   // beyond the end raises the end
    EXPECT_EQ(f.Länge(), 6);
    f.ZeichenSchreiben(QStringLiteral("x"));
    f.CloseFile();
    EXPECT_EQ(ordner.lesen(QStringLiteral("alt.log")), B("ab2\0\0\0x"));
}

TEST(File, LineReadingOnAnOutputFile)
{
    TempOrdner ordner;
    File f;
    f.OpenFile(ordner.datei(QStringLiteral("aus.log")), true);
    f.ZeileSchreiben(QStringLiteral("eins"));
    f.ZeileSchreiben(QString());
    f.ZeichenSchreiben(QStringLiteral("zwei\r"));
    f.setzePosition(0);
    EXPECT_EQ(alleZeilen(f), (QStringList{"eins", "", "zwei\r"}));
}

TEST(File, OpeningErrorsLeaveTheObjectClosed)
{
    TempOrdner ordner;
    const QString fehlt = ordner.datei(QStringLiteral("fehlt.kon"));
    File f;
    f.OpenFile(ordner.schreiben(QStringLiteral("da.kon"), B("x")), false);
    const Fehler e = fehlerVon([&] { f.OpenFile(fehlt, false); });
    EXPECT_EQ(e.nummer(), -90000);
    EXPECT_EQ(e.text(), QStringLiteral("Kann Datei ") + fehlt + QStringLiteral(" nicht öffnen"));
    EXPECT_FALSE(f.istOffen());
    EXPECT_EQ(f.NameFile(), QString());
    EXPECT_FALSE(QFile::exists(fehlt));

    const QString ordnerAlsDatei = ordner.pfad();
    EXPECT_EQ(fehlerVon([&] { f.OpenFile(ordnerAlsDatei, false); }).nummer(), -90000);
    EXPECT_EQ(fehlerVon([&] { f.OpenFile(ordner.datei(QStringLiteral("nicht/da/x.log")), true); }).text(),
              QStringLiteral("Kann Datei ") + ordner.datei(QStringLiteral("nicht/da/x.log")) +
                  QStringLiteral(" nicht öffnen"));
}

TEST(File, ExclusiveOpeningKeepsOtherOpenersOut)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("t.kon"), B("x\r\n"));
    File leser1, leser2, schreiber;
    leser1.OpenFile(pfad, false);
    leser2.OpenFile(pfad, false);   // both shared
    EXPECT_EQ(fehlerVon([&] { schreiber.OpenFile(pfad, true); }).nummer(), -90000);
    schreiber.OpenFile(pfad, true, false, true);   // shared writer
    leser1.CloseFile();
    leser2.CloseFile();
    schreiber.CloseFile();
    schreiber.OpenFile(pfad, true);   // exclusive
    EXPECT_EQ(fehlerVon([&] { leser1.OpenFile(pfad, false); }).nummer(), -90000);
    schreiber.CloseFile();
    leser1.OpenFile(pfad, false);
    EXPECT_EQ(leser1.ZeileLesen(), QStringLiteral("x"));
}

TEST(File, EveryOperationOnAClosedObjectNamesItself)
{
    File f;
    f.CloseFile();   // nothing happens
    const std::vector<std::pair<std::function<void()>, const char*>> fälle = {
        {[&] { f.Sync(); }, "Sync() ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.Position(); }, "Property Get Position ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.setzePosition(0); }, "Property Let Position ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.Länge(); }, "Property Get Länge ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.Eof(); }, "Property Get EOF ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.setzeEof(true); }, "Property Let EOF ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.NächstesZeichen(); }, "NächstesZeichen() ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.ZeichenAkzeptieren(); }, "ZeichenAkzeptieren() ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.ZeichenLesen(); }, "ZeichenLesen() ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.ZeileLesen(); }, "ZeileLesen() ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.ZeichenSchreiben(QStringLiteral("a")); }, "ZeichenSchreiben() ist nur auf geöffneten Dateien erlaubt"},
        {[&] { f.ZeileSchreiben(QStringLiteral("a")); }, "ZeichenSchreiben() ist nur auf geöffneten Dateien erlaubt"},
    };
    for (const auto& [aufruf, text] : fälle) {
        const Fehler e = fehlerVon(aufruf);
        EXPECT_EQ(e.nummer(), -90000) << text;
        EXPECT_EQ(e.text(), QString::fromUtf8(text));
    }
    EXPECT_EQ(f.Zeichencode().size(), 512);
}

TEST(File, OperationsThatDoNotFitTheMode)
{
    TempOrdner ordner;
    File ein, aus;
    ein.OpenFile(ordner.schreiben(QStringLiteral("e.kon"), B("x")), false);
    aus.OpenFile(ordner.datei(QStringLiteral("a.log")), true);
    const std::vector<std::pair<std::function<void()>, const char*>> fälle = {
        {[&] { ein.setzeEof(true); }, "Property Let EOF ist nur bei Ausgabe-Dateien erlaubt"},
        {[&] { ein.ZeichenSchreiben(QStringLiteral("a")); }, "ZeichenSchreiben() ist nur auf Ausgabe-Dateien erlaubt"},
        {[&] { ein.ZeileSchreiben(QStringLiteral("a")); }, "ZeichenSchreiben() ist nur auf Ausgabe-Dateien erlaubt"},
        {[&] { aus.NächstesZeichen(); }, "NächstesZeichen() ist nur auf Eingabe-Dateien erlaubt"},
        {[&] { aus.ZeichenAkzeptieren(); }, "ZeichenAkzeptieren() ist nur auf Eingabe-Dateien erlaubt"},
    };
    for (const auto& [aufruf, text] : fälle) {
        const Fehler e = fehlerVon(aufruf);
        EXPECT_EQ(e.nummer(), -90000) << text;
        EXPECT_EQ(e.text(), QString::fromUtf8(text));
    }
    EXPECT_EQ(ein.Länge(), 1);   // the state survived the errors
}

TEST(File, LineEndsAndCodePageAcrossTheReadPieces)
{
    // lines that straddle the pieces the file is read in, a CR LF cut between
    // two pieces, and a UTF-8 character far behind the first piece
    TempOrdner ordner;
    for (const char* ende : {"\r\n", "\n"}) {
        SCOPED_TRACE(ende);
        QByteArray inhalt;
        QStringList zeilen;
        for (int i = 0; inhalt.size() < 300000; ++i) {
            const QByteArray z = QByteArray(i % 5000, char('a' + i % 26));
            inhalt += z + ende;
            zeilen << QString::fromLatin1(z);
        }
        inhalt += "\xE2\x82\xAC";
        zeilen << QString(QChar(0x20AC));
        File f;
        f.OpenFile(ordner.schreiben(QStringLiteral("t.kon"), inhalt), false);
        EXPECT_EQ(alleZeilen(f), zeilen);
        EXPECT_EQ(f.Position(), inhalt.size());
    }
}

TEST(File, AFileCutShortWhileItIsReadIsAFaultNotASignal)
{
    TempOrdner ordner;
    QByteArray inhalt;
    for (int i = 0; i < 20000; ++i)
        inhalt += "[Orte]\r\nKennung=" + QByteArray::number(i) + "\r\n";
    const QString pfad = ordner.schreiben(QStringLiteral("t.kon"), inhalt);
    File f;
    f.OpenFile(pfad, false);
    EXPECT_EQ(f.ZeileLesen(), QStringLiteral("[Orte]"));
    QFile::resize(pfad, 100);   // another process cuts the file
    const Fehler e = fehlerVon([&] { alleZeilen(f); });
    EXPECT_EQ(e.nummer(), -90000);
    EXPECT_TRUE(e.text().contains(QStringLiteral("während des Lesens kürzer geworden"))) << e.what();
    EXPECT_TRUE(e.text().contains(pfad));
}

TEST(File, AHundredMegabyteLineWithoutLineEnd)
{
    TempOrdner ordner;
    const qsizetype n = 100 * 1024 * 1024;
    QByteArray inhalt(n, 'z');
    inhalt[n / 2] = '\r';
    inhalt[n - 1] = '\x80';
    File f;
    f.OpenFile(ordner.schreiben(QStringLiteral("gross.kon"), inhalt), false);
    inhalt.clear();
    const QString zeile = f.ZeileLesen();
    ASSERT_EQ(zeile.size(), n);
    EXPECT_EQ(zeile[n / 2], u'\r');
    EXPECT_EQ(zeile[n - 1], QChar(0x20AC));
    EXPECT_TRUE(f.Eof());
}

TEST(File, PositionsBeyondTwoGibibytes)
{
    TempOrdner ordner;
    const qint64 versatz = (qint64(1) << 31) + 100;   // sparse: costs no disk space
    const QString pfad = ordner.datei(QStringLiteral("riesig.kon"));
    {
        File aus;
        aus.OpenFile(pfad, true);
        aus.setzePosition(versatz);
        aus.ZeileSchreiben(QStringLiteral("hinten"));
        aus.ZeichenSchreiben(QStringLiteral("Ende"));
        EXPECT_EQ(aus.Länge(), versatz + 12);
    }
    File ein;
    ein.OpenFile(pfad, false);
    EXPECT_EQ(ein.Länge(), versatz + 12);
    ein.setzePosition(versatz);
    EXPECT_EQ(ein.ZeileLesen(), QStringLiteral("hinten"));
    EXPECT_EQ(ein.Position(), versatz + 8);
    EXPECT_EQ(ein.ZeileLesen(), QStringLiteral("Ende"));
    EXPECT_TRUE(ein.Eof());
}

TEST(File, TablesAndLineEndSurviveReopening)
{
    TempOrdner ordner;
    File f;
    f.setzeZeilenendeKennung(QStringLiteral("#"));
    f.OpenFile(ordner.schreiben(QStringLiteral("a"), B("1#2")), false);
    f.CloseFile();
    f.OpenFile(ordner.schreiben(QStringLiteral("b"), B("3#4")), false);
    EXPECT_EQ(alleZeilen(f), (QStringList{"3", "4"}));
}

} // namespace
