/*
 * Tests how a delivery folder is found, asked for and remembered, without a user at the screen.
 * The fixture points XDG_CONFIG_HOME at a temporary folder and hands the chooser two callbacks:
 * one records each dialog and answers it from prepared values, the other collects the hints. A
 * test builds folders, sets the answers, calls Ordner or Fragen, then compares the result with the
 * recorded dialogs and with what Gemerkt reports. Answers must be in place before the call,
 * because the callback reads them while the call runs.
 */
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
    // Read during member initialisation, so it holds the value from before the constructor body
    // replaces the variable.
    QByteArray alteKonfig = qgetenv("XDG_CONFIG_HOME");
    Lieferungswahl wahl;

    // What a dialog looked like when it was asked, copied out so that it can be checked after the
    // dialog is gone.
    struct Dialogbild {
        QString titel, start;
        QFileDialog::FileMode modus;
        bool nurOrdner;
    };
    QList<Dialogbild> dialoge;
    // One answer per dialog shown; nothing: the dialog is cancelled. The last
    // answer holds for any further dialog.
    QList<std::optional<QString>> antworten;
    // Answers whenever antworten is empty; left unset, it cancels the dialog.
    std::optional<QString> antwort;
    QStringList hinweise;

    Wahl()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(konfig.pfad()));
        wahl.DialogbeantworterSetzen([this](QFileDialog& d) {
            // Recorded before the answer is chosen, so a cancelled dialog counts too.
            dialoge.append({d.windowTitle(), d.directory().absolutePath(), d.fileMode(),
                            d.testOption(QFileDialog::ShowDirsOnly)});
            const std::optional<QString> a = antworten.isEmpty() ? antwort : antworten.takeFirst();
            // A refused folder leads to another dialog, so a fixed bad answer could repeat without
            // end; the eleventh dialog is cancelled whatever the answer.
            if (!a || dialoge.size() > 10)
                return int(QDialog::Rejected);
            d.setDirectory(*a);
            return int(QDialog::Accepted);
        });
        wahl.HinweisgeberSetzen([this](const QString& text) { hinweise << text; });
    }
    ~Wahl() override
    {
        // A null value means the variable was not set at all, which differs from set but empty, so
        // it is removed again instead of being set to an empty string.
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
    // Makes a folder count as a delivery by putting DXImport.cfg into it; Unterordner alone gives
    // one without that marker.
    QString Lieferung(const QString& name)
    {
        const QString pfad = Unterordner(name);
        ordner.schreiben(name + QStringLiteral("/DXImport.cfg"), "ImportName:DXImport_20240315\r\n");
        return pfad;
    }
};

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
    // A second object has only the stored choice to go by, as at a new program start.
    Lieferungswahl später;
    EXPECT_EQ(später.Ordner(programm, true), lieferung);
    EXPECT_EQ(dialoge.size(), 1) << "not asked again";
}

TEST_F(Wahl, ACommandLineStartNeverAsks)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    // A usable answer is ready, so an empty result shows that the false argument kept the dialog
    // away.
    antwort = Lieferung(QStringLiteral("Lieferung"));
    EXPECT_TRUE(wahl.Ordner(programm, false).isEmpty()) << "no delivery found";
    EXPECT_TRUE(dialoge.isEmpty());
    EXPECT_TRUE(Lieferungswahl::Gemerkt().isEmpty());
}

TEST_F(Wahl, ACancelledDialogFindsNoDeliveryAndRemembersNothing)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    EXPECT_TRUE(wahl.Ordner(programm, true).isEmpty());
    EXPECT_EQ(dialoge.size(), 1);
    EXPECT_TRUE(Lieferungswahl::Gemerkt().isEmpty());
}

TEST_F(Wahl, ARememberedFolderWithoutDeliveryIsAskedAgainStartingThere)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    const QString leer = Unterordner(QStringLiteral("geleert"));
    // The remembered folder exists but holds no marker, so it serves only as the starting point of
    // the dialog.
    ASSERT_TRUE(Lieferungswahl::Merken(leer));
    const QString neu = Lieferung(QStringLiteral("neu"));
    antwort = neu;

    EXPECT_EQ(wahl.Ordner(programm, true), neu);
    ASSERT_EQ(dialoge.size(), 1);
    EXPECT_EQ(dialoge[0].start, QDir(leer).absolutePath());
    EXPECT_EQ(Lieferungswahl::Gemerkt(), neu);
}

TEST_F(Wahl, TheImportDatenFolderStandsForItsDelivery)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    const QString lieferung = Lieferung(QStringLiteral("Lieferung"));
    // DXImport.cfg lies one level up, so choosing Lieferung/ImportDaten must yield Lieferung.
    antwort = Unterordner(QStringLiteral("Lieferung/ImportDaten"));

    EXPECT_EQ(wahl.Ordner(programm, true), QDir(lieferung).absolutePath());
    EXPECT_EQ(dialoge.size(), 1);
    EXPECT_TRUE(hinweise.isEmpty());
    EXPECT_EQ(Lieferungswahl::Gemerkt(), QDir(lieferung).absolutePath()) << "the delivery, not its script folder";
}

TEST_F(Wahl, AFolderWithNeitherMarkerIsRefusedWithTheReasonAndAskedAgain)
{
    const QString programm = Unterordner(QStringLiteral("usr/bin"));
    const QString leer = Unterordner(QStringLiteral("Downloads"));
    const QString lieferung = Lieferung(QStringLiteral("Lieferung"));
    // The first dialog gets the folder without a marker, the second the delivery; a third would be
    // cancelled, as antwort is unset.
    antworten = {leer, lieferung};

    EXPECT_EQ(wahl.Ordner(programm, true), QDir(lieferung).absolutePath());
    ASSERT_EQ(dialoge.size(), 2);
    EXPECT_EQ(dialoge[1].start, QDir(leer).absolutePath()) << "asked again where the user was";
    ASSERT_EQ(hinweise.size(), 1);
    EXPECT_TRUE(hinweise[0].contains(QDir::toNativeSeparators(QDir(leer).absolutePath()))) << hinweise[0].toStdString();
    EXPECT_TRUE(hinweise[0].contains(QStringLiteral("weder den Ordner 'ImportDaten' noch die Datei 'DXImport.cfg'")))
        << hinweise[0].toStdString();

    // Refused and then cancelled: nothing is taken or remembered.
    Lieferungswahl nochmal;
    QStringList zweite;
    nochmal.HinweisgeberSetzen([&zweite](const QString& text) { zweite << text; });
    int gezeigt = 0;
    nochmal.DialogbeantworterSetzen([&](QFileDialog& d) {
        // The first call sees 0 and accepts leer, the second sees 1 and cancels.
        if (gezeigt++ > 0)
            return int(QDialog::Rejected);
        d.setDirectory(leer);
        return int(QDialog::Accepted);
    });
    // Fragen is called directly because Ordner would take the delivery remembered above and show
    // no dialog.
    EXPECT_TRUE(nochmal.Fragen(QDir::homePath()).isEmpty());
    EXPECT_EQ(zweite.size(), 1);
    EXPECT_EQ(Lieferungswahl::Gemerkt(), QDir(lieferung).absolutePath()) << "the earlier choice stays";
}

} // namespace
