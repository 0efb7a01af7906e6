// Where a delivery is found and the remembered choices of the window.
#include "Lieferung.h"
#include "Serverwahl.h"

#include "TempOrdner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace stammlader;
using namespace stammlader::app;

namespace {

// Each test keeps its remembered choices in a configuration folder of its own.
class Lieferungsort : public ::testing::Test {
protected:
    TempOrdner konfig;
    TempOrdner ordner;
    QByteArray alteKonfig = qgetenv("XDG_CONFIG_HOME");

    Lieferungsort() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(konfig.pfad())); }
    ~Lieferungsort() override
    {
        if (alteKonfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", alteKonfig);
    }

    QString Unterordner(const QString& name) const
    {
        const QString pfad = QDir::cleanPath(ordner.pfad() + QLatin1Char('/') + name);
        QDir().mkpath(pfad);
        return pfad;
    }
    QString Lieferung(const QString& name) const
    {
        Unterordner(name + QStringLiteral("/ImportDaten"));
        ordner.schreiben(name + QStringLiteral("/ImportDaten/ImportStammDaten.kon"), "; leer\r\n");
        return Unterordner(name);
    }
};

TEST_F(Lieferungsort, RecognisesADeliveryByItsFolderOrControlFileInAnyCase)
{
    struct Fall {
        const char* eintrag;
        bool ordnerEintrag;
        bool lieferung;
    };
    const Fall fälle[] = {
        {"ImportDaten", true, true},
        {"importdaten", true, true},
        {"DXImport.cfg", false, true},
        {"dximport.CFG", false, true},
        {"ImportDaten", false, false},    // a file of the folder's name
        {"DXImport.cfg", true, false},    // a folder of the file's name
        {"Kataloge", true, false},
    };
    int n = 0;
    for (const Fall& f : fälle) {
        const QString fall = QStringLiteral("fall%1").arg(n++);
        const QString pfad = Unterordner(fall);
        const QString eintrag = fall + QLatin1Char('/') + QString::fromLatin1(f.eintrag);
        if (f.ordnerEintrag)
            Unterordner(eintrag);
        else
            ordner.schreiben(eintrag, "x");
        EXPECT_EQ(IstLieferung(pfad), f.lieferung) << f.eintrag << (f.ordnerEintrag ? " (Ordner)" : " (Datei)");
    }
    EXPECT_FALSE(IstLieferung(QString()));
    EXPECT_FALSE(IstLieferung(ordner.pfad() + QStringLiteral("/fehlt")));
}

TEST_F(Lieferungsort, AChosenFolderStandsForItsDelivery)
{
    const QString lieferung = Lieferung(QStringLiteral("Lieferung März"));
    const QString leer = Unterordner(QStringLiteral("leer"));
    const QString fremdesImportDaten = Unterordner(QStringLiteral("leer/Daten/importdaten"));
    struct Fall {
        QString gewählt;
        QString erwartet;
    };
    const Fall fälle[] = {
        {lieferung, lieferung},
        {lieferung + QStringLiteral("/ImportDaten"), lieferung},    // the script's folder itself
        {lieferung + QStringLiteral("/ImportDaten/"), lieferung},
        {fremdesImportDaten, QDir::cleanPath(fremdesImportDaten + QStringLiteral("/.."))},
        {leer, QString()},                                          // neither marker
        {ordner.pfad() + QStringLiteral("/gibt-es-nicht"), QString()},
        {QString(), QString()},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(LieferungZuOrdner(f.gewählt), f.erwartet) << f.gewählt.toStdString();

    const QString grund = KeineLieferungGrund(leer);
    EXPECT_TRUE(grund.contains(QDir::toNativeSeparators(leer))) << grund.toStdString();
    EXPECT_TRUE(grund.contains(QStringLiteral("'ImportDaten'")) && grund.contains(QStringLiteral("'DXImport.cfg'")));
    EXPECT_TRUE(KeineLieferungGrund(ordner.pfad() + QStringLiteral("/weg")).contains(QStringLiteral("gibt es nicht")));
}

TEST_F(Lieferungsort, ARunWithoutWindowTakesTheProgramsTheWorkingOrTheRememberedDelivery)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    const QString programmMitLieferung = Lieferung(QStringLiteral("neben"));
    const QString hier = Lieferung(QStringLiteral("hier"));
    const QString gemerkt = Lieferung(QStringLiteral("gemerkt"));
    const QString woanders = Unterordner(QStringLiteral("woanders"));
    struct Fall {
        const char* name;
        QString programm, arbeitsordner;
        bool pfadGesetzt;
        bool merken;
        QString erwartet;
    };
    const Fall fälle[] = {
        {"STAMMLADER_PROGRAMMPFAD holds", programm, hier, true, true, programm},
        {"beside the program first", programmMitLieferung, hier, false, true, programmMitLieferung},
        {"the working folder", programm, hier, false, true, hier},
        {"the working folder's ImportDaten", programm, hier + QStringLiteral("/ImportDaten"), false, true, hier},
        {"the remembered delivery", programm, woanders, false, true, gemerkt},
        {"nothing anywhere", programm, woanders, false, false, programm},
    };
    for (const Fall& f : fälle) {
        LieferungMerken(f.merken ? gemerkt : QString());
        EXPECT_EQ(LieferungOhneFenster(f.programm, f.arbeitsordner, f.pfadGesetzt), f.erwartet) << f.name;
    }
}

TEST_F(Lieferungsort, TheServerIsRememberedBesideTheDelivery)
{
    EXPECT_FALSE(GemerkterServer());
    ASSERT_TRUE(LieferungMerken(QStringLiteral("/srv/lieferung")));
    const Serverwahl wahlen[] = {
        {Serverwahl::Art::Lokal, QStringLiteral("/home/anna/.local/share/dextrion/server.db")},
        {Serverwahl::Art::Gemeinsam, QStringLiteral("postgresql://dextrion@dbhost/dextrion")},
    };
    for (const Serverwahl& w : wahlen) {
        ASSERT_TRUE(ServerMerken(w));
        ASSERT_TRUE(GemerkterServer());
        EXPECT_EQ(*GemerkterServer(), w);
        EXPECT_EQ(GemerkteLieferung(), QStringLiteral("/srv/lieferung")) << "one file holds both";
    }
    EXPECT_EQ(Einstellungsdatei(), konfig.pfad() + QStringLiteral("/stammlader/stammlader.conf"));
}

TEST(Serverwahl, TheRunGoesAsTheUpdatersCommandLineWithTheChosenServer)
{
    EXPECT_EQ(KommandozeileFür({Serverwahl::Art::Lokal, QStringLiteral("/home/anna/server.db")},
                               QStringLiteral("/home/anna/.local/state/stammlader")),
              QStringLiteral("S:/home/anna/server.db P:NCACN_IP_TCP L:/home/anna/.local/state/stammlader"));
    EXPECT_EQ(KommandozeileFür({Serverwahl::Art::Gemeinsam, QStringLiteral("dbhost:5433")}, QStringLiteral("/l")),
              QStringLiteral("S:dbhost:5433 P:IIOP L:/l"));

    const QByteArray alt = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/tmp/zustand");
    EXPECT_EQ(Protokollordner(), QStringLiteral("/var/tmp/zustand/stammlader"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(Protokollordner(), QDir::homePath() + QStringLiteral("/.local/state/stammlader"));
    if (!alt.isNull())
        qputenv("XDG_STATE_HOME", alt);
}

TEST(Serverwahl, AClientCountsOnlyUnderTheNameTheClientWayLooksFor)
{
    TempOrdner proc;
    const QString programm = proc.schreiben(QStringLiteral("bin/dextrion-client"), "#!/bin/sh\n");
    QDir().mkpath(proc.datei(QStringLiteral("100")));
    QFile::link(programm, proc.datei(QStringLiteral("100/exe")));
    EXPECT_FALSE(ClientLäuft(proc.pfad())) << "started directly, the stand-in is no installed client";

    const QString client = proc.schreiben(QStringLiteral("Client/quiLOGA Dextrion Client.exe"), "#!/bin/sh\n");
    QDir().mkpath(proc.datei(QStringLiteral("200")));
    QFile::link(client, proc.datei(QStringLiteral("200/exe")));
    EXPECT_TRUE(ClientLäuft(proc.pfad()));
}

} // namespace
