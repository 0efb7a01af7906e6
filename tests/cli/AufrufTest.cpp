#include "Aufruf.h"
#include "Batch.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace stammlader::cli;

namespace {

TEST(Aufruf, OptionsAndTheWindowsCommandLine)
{
    using Art = Aufruf::Art;
    struct Fall {
        QStringList argumente;
        Art art;
        QString kommandozeile;
        const char* fehler;   // part of the fault text
    };
    const Fall fälle[] = {
        {{}, Art::Lauf, QString(), ""},
        {{"S:SRV1", "P:NCACN_IP_TCP", "L:/var/log/dx"}, Art::Lauf, "S:SRV1 P:NCACN_IP_TCP L:/var/log/dx", ""},
        {{"/?"}, Art::Lauf, "/?", ""},
        {{"irgendwas"}, Art::Lauf, "irgendwas", ""},
        {{"--help"}, Art::Hilfe, QString(), ""},
        {{"-h"}, Art::Hilfe, QString(), ""},
        {{"S:SRV1", "--help"}, Art::Hilfe, QString(), ""},
        {{"--version"}, Art::Version, QString(), ""},
        {{"-x"}, Art::Fehler, QString(), "'-x'"},
        {{"-"}, Art::Fehler, QString(), "'-'"},
        {{"--hilfe"}, Art::Fehler, QString(), "'--hilfe'"},
        {{"--help=ja"}, Art::Fehler, QString(), "keinen Wert"},
        // the first of help, version and a fault decides, as getopt reads them
        {{"--bunt", "--help"}, Art::Fehler, QString(), "'--bunt'"},
        {{"--version", "--bunt"}, Art::Version, QString(), ""},
        // the objects of a preview, in either order of the two options
        {{"--vorschau", "--aenderungen", "S:SRV1"}, Art::Lauf, "S:SRV1", ""},
        {{"--aenderungen", "--vorschau"}, Art::Lauf, QString(), ""},
        {{"--aenderungen", "S:SRV1"}, Art::Fehler, QString(), "nur mit '--vorschau'"},
        // after "--" everything is command line
        {{"--", "-L:x", "--help"}, Art::Lauf, "-L:x --help", ""},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.argumente.join(QLatin1Char(' ')).toStdString());
        const Aufruf a = AufrufLesen(f.argumente);
        EXPECT_EQ(a.art, f.art);
        if (f.art == Art::Lauf) {
            EXPECT_EQ(a.kommandozeile, f.kommandozeile);
        }
        EXPECT_TRUE(a.fehler.contains(QString::fromUtf8(f.fehler))) << a.fehler.toStdString();
    }
}

QByteArray lesen(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    QByteArray b;
    char puffer[4096];
    size_t n;
    while ((n = std::fread(puffer, 1, sizeof puffer, f)) > 0)
        b.append(puffer, qsizetype(n));
    return b;
}

TEST(Aufruf, HelpVersionAndFaultsAreAnsweredWithoutARun)
{
    struct Fall {
        QStringList argumente;
        std::optional<int> code;
        const char* aus;      // part of standard output
        const char* fehler;   // part of standard error
    };
    const Fall fälle[] = {
        {{"--help"}, 0, "S:SERVER P:PROTOKOLL L:LOGORDNER", ""},
        {{"-h"}, 0, "DEXTRION_SERVER_DB", ""},
        {{"--version"}, 0, "stammlader-batch ", ""},
        {{"--bunt"}, 2, "", "stammlader-batch: unbekannte Option '--bunt'\nHilfe: stammlader-batch --help\n"},
        {{"S:SRV1"}, std::nullopt, "", ""},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.argumente.join(QLatin1Char(' ')).toStdString());
        std::FILE* aus = std::tmpfile();
        std::FILE* fehler = std::tmpfile();
        EXPECT_EQ(OhneLauf(AufrufLesen(f.argumente), aus, fehler), f.code);
        const QByteArray a = lesen(aus);
        const QByteArray e = lesen(fehler);
        EXPECT_TRUE(a.contains(f.aus)) << a.toStdString();
        EXPECT_TRUE(e.contains(f.fehler)) << e.toStdString();
        if (f.code == 0) {
            EXPECT_TRUE(e.isEmpty());
        }
        std::fclose(aus);
        std::fclose(fehler);
    }
}

TEST(Aufruf, TheUsageListsEveryOptionAndExitCode)
{
    const QString hilfe = Hilfetext();
    for (const Option& o : Optionen())
        EXPECT_TRUE(hilfe.contains(QLatin1String(o.lang))) << o.lang;
    for (const char* teil : {"  0  ", "  1  ", "  2  ", "Stammlader.Log", "Protokoll Import", "STAMMLADER_PROGRAMMPFAD"})
        EXPECT_TRUE(hilfe.contains(QString::fromUtf8(teil))) << teil;
}

} // namespace
