#include "Lieferungswahl.h"

#include "TempOrdner.h"

#include "Anwendung.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <optional>

using namespace stammlader;
using gui::Lieferungswahl;

namespace {

// Each test keeps its remembered choice in a configuration folder of its own.
class Wahl : public ::testing::Test {
protected:
    Anwendung anwendung;
    TempOrdner konfig;
    TempOrdner ordner;
    QByteArray alteKonfig = qgetenv("XDG_CONFIG_HOME");
    Lieferungswahl wahl;

    struct Dialogbild {
        QString titel, start;
        QFileDialog::FileMode modus;
        bool nurOrdner;
    };
    QList<Dialogbild> dialoge;
    std::optional<QString> antwort;   // nothing: the dialog is cancelled

    Wahl()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(konfig.pfad()));
        wahl.DialogbeantworterSetzen([this](QFileDialog& d) {
            dialoge.append({d.windowTitle(), d.directory().absolutePath(), d.fileMode(),
                            d.testOption(QFileDialog::ShowDirsOnly)});
            if (!antwort)
                return int(QDialog::Rejected);
            d.setDirectory(*antwort);
            return int(QDialog::Accepted);
        });
    }
    ~Wahl() override
    {
        if (alteKonfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", alteKonfig);
    }

    QString Unterordner(const QString& name)
    {
        const QString pfad = ordner.pfad() + QLatin1Char('/') + name;
        QDir().mkpath(pfad);
        return pfad;
    }
    QString Lieferung(const QString& name)
    {
        const QString pfad = Unterordner(name);
        ordner.schreiben(name + QStringLiteral("/DXImport.cfg"), "ImportName:DXImport_20240315\r\n");
        return pfad;
    }
};

TEST_F(Wahl, RecognisesADeliveryByItsFolderOrControlFileInAnyCase)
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
        EXPECT_EQ(gui::IstLieferung(pfad), f.lieferung) << f.eintrag << (f.ordnerEintrag ? " (Ordner)" : " (Datei)");
    }
    EXPECT_FALSE(gui::IstLieferung(QString()));
    EXPECT_FALSE(gui::IstLieferung(ordner.pfad() + QStringLiteral("/fehlt")));
}

TEST_F(Wahl, ADeliveryBesideTheProgramIsTakenWithoutAsking)
{
    const QString programm = Lieferung(QStringLiteral("bin"));
    EXPECT_EQ(wahl.Ordner(programm, true), programm);
    EXPECT_TRUE(dialoge.isEmpty());
    EXPECT_TRUE(Lieferungswahl::Gemerkt().isEmpty()) << "nothing to remember";
}

TEST_F(Wahl, WithoutADeliveryTheChosenFolderIsUsedAndRemembered)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    const QString lieferung = Lieferung(QStringLiteral("Lieferung März"));
    antwort = lieferung;

    EXPECT_EQ(wahl.Ordner(programm, true), lieferung);
    ASSERT_EQ(dialoge.size(), 1);
    EXPECT_EQ(dialoge[0].titel, QStringLiteral("Stammlader - Ordner der Lieferung wählen"));
    EXPECT_EQ(dialoge[0].modus, QFileDialog::Directory);
    EXPECT_TRUE(dialoge[0].nurOrdner);
    EXPECT_EQ(dialoge[0].start, QDir::homePath());

    // Kept per user below the configuration folder, and taken at the next start.
    EXPECT_TRUE(QFile::exists(konfig.pfad() + QStringLiteral("/stammlader/stammlader.conf")));
    EXPECT_EQ(Lieferungswahl::Gemerkt(), lieferung);
    Lieferungswahl später;
    EXPECT_EQ(später.Ordner(programm, true), lieferung);
    EXPECT_EQ(dialoge.size(), 1) << "not asked again";
}

TEST_F(Wahl, ACommandLineStartNeverAsks)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    antwort = Lieferung(QStringLiteral("Lieferung"));
    EXPECT_EQ(wahl.Ordner(programm, false), programm);
    EXPECT_TRUE(dialoge.isEmpty());
    EXPECT_TRUE(Lieferungswahl::Gemerkt().isEmpty());
}

TEST_F(Wahl, ACancelledDialogLeavesTheProgramsFolderAndRemembersNothing)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    EXPECT_EQ(wahl.Ordner(programm, true), programm);
    EXPECT_EQ(dialoge.size(), 1);
    EXPECT_TRUE(Lieferungswahl::Gemerkt().isEmpty());
}

TEST_F(Wahl, ARememberedFolderWithoutDeliveryIsAskedAgainStartingThere)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    const QString leer = Unterordner(QStringLiteral("geleert"));
    ASSERT_TRUE(Lieferungswahl::Merken(leer));
    const QString neu = Lieferung(QStringLiteral("neu"));
    antwort = neu;

    EXPECT_EQ(wahl.Ordner(programm, true), neu);
    ASSERT_EQ(dialoge.size(), 1);
    EXPECT_EQ(dialoge[0].start, QDir(leer).absolutePath());
    EXPECT_EQ(Lieferungswahl::Gemerkt(), neu);
}

} // namespace
