#include "Pruefsumme.h"

#include "CodePage.h"
#include "TempOrdner.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace stammlader::import;

namespace {

QString summe(const QStringList& zeilen)
{
    Prüfsumme p;
    for (const QString& z : zeilen)
        p.zeileHinzufügen(z);
    return p.ergebnis();
}

} // namespace

TEST(Prüfsumme, LineEndsAndTrailingBlanksDoNotCountEverythingElseDoes)
{
    const QString grund = summe({QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Name=Köln")});
    // SHA-256 of the UTF-8 text, each line ended by LF
    EXPECT_EQ(grund, QStringLiteral("5d38036dc99aed20fd3fa404651afa81dcf1597c3b69a4b640aa66dd86cecc2c"));
    struct Fall {
        const char* name;
        QStringList zeilen;
        bool gleich;
    };
    const Fall fälle[] = {
        {"blanks and tabs at line ends", {QStringLiteral("( $REV: 1 $ )  "), QStringLiteral("[Orte]\t"), QStringLiteral("Name=Köln ")}, true},
        {"LF lines handed out as one", {QStringLiteral("( $REV: 1 $ )\n[Orte]\r\nName=Köln\n")}, true},
        {"blank at the start of a line", {QStringLiteral("( $REV: 1 $ )"), QStringLiteral(" [Orte]"), QStringLiteral("Name=Köln")}, false},
        {"another value", {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Name=Koeln")}, false},
        {"an added empty line", {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QString(), QStringLiteral("Name=Köln")}, false},
        {"lines joined", {QStringLiteral("( $REV: 1 $ )[Orte]"), QStringLiteral("Name=Köln")}, false},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(summe(f.zeilen) == grund, f.gleich) << f.name;
}

TEST(Prüfsumme, AWholeReadGivesTheSumOfTheDecodedTextAndTheRecordHeaders)
{
    TempOrdner ordner;
    const QString text = QStringLiteral("( $REV: 1 $ )\r\n[Orte]\r\nName=Köln\r\n  [Orte]  \r\nName=Bonn\r\n(Kommentar)\r\n");
    const QString pfad = ordner.schreiben(QStringLiteral("Orte.kon"), stammlader::InCodePage(text));
    const Dateiinhalt inhalt = DateiinhaltLesen(pfad, nullptr);
    EXPECT_EQ(inhalt.sätze, 2);
    // the sum is over characters, not bytes: the same text in UTF-8 gives it
    EXPECT_EQ(inhalt.prüfsumme, summe(text.split(QStringLiteral("\r\n")).mid(0, 6)));
    EXPECT_THROW(DateiinhaltLesen(ordner.datei(QStringLiteral("fehlt.kon")), nullptr), std::exception);
}

TEST(Prüfsumme, ALongScriptGivesTheSumOfItsWholeText)
{
    // far more lines than one piece of the hash holds, with umlauts between them
    QStringList zeilen;
    QByteArray text;
    for (int i = 0; i < 20000; ++i) {
        const QString z = i % 997 == 0 ? QStringLiteral("Name=Köln %1").arg(i) : QStringLiteral("Kennung=O%1").arg(i);
        zeilen << z + QStringLiteral("  ");
        text += z.toUtf8() + '\n';
    }
    EXPECT_EQ(summe(zeilen), QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
    Prüfsumme p;
    EXPECT_EQ(p.ergebnis(), QString::fromLatin1(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex()));
}

TEST(Prüfsumme, ALongLineGivesTheSumOfItsWholeText)
{
    // Long lines are summed in pieces; the pieces must not show in the sum,
    // wherever a multi-byte character or a surrogate pair falls.
    const QString ascii(10000, QLatin1Char('x'));
    const QString paar = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two UTF-16 units
    const QString riesig(200000, QLatin1Char('y'));
    struct Fall {
        const char* name;
        QString zeile;
    };
    const Fall fälle[] = {
        {"ASCII only", ascii},
        {"umlaut after the first piece", ascii.left(5000) + QStringLiteral("ä") + ascii.left(10)},
        {"umlaut at the end of the first piece", ascii.left(4095) + QStringLiteral("ö") + ascii.left(10)},
        {"surrogate pair across the first piece's end", ascii.left(4095) + paar + ascii.left(10)},
        {"trailing blanks after a long text", ascii + QStringLiteral("ü \t ")},
        // lines longer than the hash's piece go to it in pieces of their own
        {"huge line", riesig},
        {"surrogate pair across the end of a huge line's piece", riesig.left(65535) + paar + riesig.left(70000)},
        {"umlaut at the end of a huge line's piece", riesig.left(65535) + QStringLiteral("ä") + riesig.left(10)},
        {"umlauts throughout a huge line", QString(150000, QChar(u'ß'))},
    };
    for (const Fall& f : fälle) {
        QString ohneEnde = f.zeile;
        while (ohneEnde.endsWith(QLatin1Char(' ')) || ohneEnde.endsWith(QLatin1Char('\t')))
            ohneEnde.chop(1);
        const QByteArray erwartet =
            QCryptographicHash::hash(ohneEnde.toUtf8() + "\n", QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(summe({f.zeile}), QString::fromLatin1(erwartet)) << f.name;
    }
}
