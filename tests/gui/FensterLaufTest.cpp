// The window on the whole program: runs against the embedded server.
#include "FensterStammlader.h"
#include "Rechteck.h"

#include "Importanbindung.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerObjektFabrik.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include "Anwendung.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

using namespace stammlader;
using app::Knopf;

namespace {

const QByteArray Katalog = R"({"klassen": [
  {"name": "Ort", "identifikation": ["Kennung"],
   "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"},
              {"name": "Einwohner", "typ": "Long"}]}]})";

// Two good places and one whose number of inhabitants is no number.
const QByteArray Skript = "( $REV: 1 $ )\r\n"
                          "[Ort]\r\nKennung=HH\r\nName=Hamburg\r\nEinwohner=1892000\r\n"
                          "[Ort]\r\nKennung=HB\r\nName=Bremen\r\nEinwohner=viele\r\n"
                          "[Ort]\r\nKennung=B\r\nName=Berlin\r\nEinwohner=3755000\r\n";

// A delivery folder and a server of its own; the window runs the whole
// program in the command-line form against them.
class FensterLauf : public ::testing::Test {
protected:
    Anwendung anwendung{"gui_lauf_tests"};
    TempOrdner ordner;
    QString lieferung = ordner.datei(QStringLiteral("Lieferung"));
    QString db = ordner.datei(QStringLiteral("server.db"));
    QString logs = ordner.datei(QStringLiteral("Logs"));
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15))};
    objektserver::ServerObjektFabrik serverFabrik{db};
    client::ClientObjektFabrik fabrik{serverFabrik};
    gui::frmStammlader w;
    std::unique_ptr<app::Programm> programm;
    std::unique_ptr<app::Importanbindung> import;

    QStringList meldungen;
    std::function<void()> beiMeldung;   // runs while a message box is up
    QList<int> enden;

    void SetUp() override
    {
        ordner.schreiben(QStringLiteral("Lieferung/DXImport.cfg"), "ImportName:DXImport_20240315\r\n");
        ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/ImportStammDaten.kon"), Skript);
        ordner.schreiben(QStringLiteral("Logs/.keep"), "");
        objektserver::Speicher::Anlegen(db, Katalog, QString());
        objektserver::Speicher(db).setzeMeta(QStringLiteral("version"), QStringLiteral("3.24.0.1 (Test)"));

        qputenv("STAMMLADER_PROGRAMMPFAD", lieferung.toLocal8Bit());
        qputenv("STAMMLADER_EDITOR", "true");
        SetzeProgrammUhr(&uhr);
        programm = std::make_unique<app::Programm>(w, fabrik, QStringLiteral("stammlader"));
        import = std::make_unique<app::Importanbindung>(programm->steuerung(), fabrik);
        programm->ImportSetzen(*import);
        w.SteuerungSetzen(&programm->steuerung());
        w.ProgrammEndeSetzen([this](int code) { enden << code; });
        w.MeldungsbeantworterSetzen([this](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Stammlader"));
            meldungen << box.text();
            if (beiMeldung)
                std::exchange(beiMeldung, nullptr)();
            return box.standardButton(box.defaultButton());
        });
    }

    void TearDown() override
    {
        SetzeProgrammUhr(nullptr);
        qunsetenv("STAMMLADER_PROGRAMMPFAD");
        qunsetenv("STAMMLADER_EDITOR");
    }

    app::Laufzustand& zustand() { return programm->steuerung().Zustand(); }

    void starten() { w.Laden(QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs); }

    bool schließfeld()
    {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(&w, &e);
        return e.isAccepted();
    }
};

TEST_F(FensterLauf, RunWithAFaultyRecordEndsRegisteredWithAllStepsBlue)
{
    starten();

    EXPECT_TRUE(w.isVisible()) << "the immediate run shows its window";
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stammlader - Dextrion Server - 20240315"));
    EXPECT_EQ(w.Status(), QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"));
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(w.Schritt(n)->isVisible()) << n;
        EXPECT_EQ(w.Schritt(n)->Füllung(), QColor(0, 0, 255)) << n;
    }
    const QStringList protokoll = w.Protokollzeilen();
    EXPECT_TRUE(protokoll.contains(QStringLiteral("Stammlader wird ausgeführt ....")));
    EXPECT_TRUE(protokoll.contains(QStringLiteral("Stammlader erfolgreich abgeschlossen")));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblVersionDX"))->text(), QStringLiteral("3.24.0.1"));
    EXPECT_EQ(w.ServerName(), QStringLiteral("localhost"));

    // Without the updater the faulty records come in a message box, not on a button.
    ASSERT_FALSE(meldungen.isEmpty());
    // The fault list names the file and the server's complaint about the record.
    EXPECT_TRUE(meldungen.last().contains(QStringLiteral("ImportStammDaten.kon")) &&
                meldungen.last().contains(QStringLiteral("'viele'")))
        << meldungen.last().toStdString();
    EXPECT_FALSE(w.Knopf(Knopf::FehlerhafteImporte)->isVisible());

    // Starten stays hidden; Beenden is bold, enabled and focused.
    EXPECT_FALSE(w.Knopf(Knopf::Starten)->isVisible());
    QPushButton* beenden = w.Knopf(Knopf::Beenden);
    EXPECT_TRUE(beenden->isEnabled());
    EXPECT_TRUE(beenden->font().bold());
    EXPECT_TRUE(beenden->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_FALSE(zustand().ImportLäuft);
    EXPECT_TRUE(enden.isEmpty());

    // After the run the close box logs off and ends.
    EXPECT_FALSE(schließfeld());
    EXPECT_EQ(enden.size(), 1);
}

// A write that fails at the run's last commit (here a second object under
// a unique identification) is the run's fault in the window too: no success,
// step 1 red, nothing registered.
TEST_F(FensterLauf, AFailedLastCommitEndsTheRunWithItsFaultAndNoRegistration)
{
    objektserver::Speicher::Anlegen(db, R"({"klassen": [{"name": "Partner", "identifikation": ["Kennung"],
        "eindeutig": true, "felder": [{"name": "Kennung"}, {"name": "Name"}]}]})", QString());
    ordner.schreiben(QStringLiteral("Lieferung/ImportDaten/ImportStammDaten.kon"),
                     "( $REV: 1 $ )\r\n[Partner]\r\nKennung=A\r\n[Partner]\r\nKennung.ADDIFNEW=A\r\n");
    starten();

    EXPECT_EQ(w.Status(), QStringLiteral("Fehler beim Stammdatenimport"));
    EXPECT_EQ(w.Schritt(1)->Füllung(), QColor(255, 0, 0));
    const QStringList protokoll = w.Protokollzeilen();
    EXPECT_TRUE(protokoll.contains(QStringLiteral("Fehler beim Stammdatenimport:"))) << protokoll.join('\n').toStdString();
    EXPECT_TRUE(protokoll.join('\n').contains(QStringLiteral("Ein gesammelter Schreibvorgang ist gescheitert")))
        << protokoll.join('\n').toStdString();
    EXPECT_FALSE(protokoll.join('\n').contains(QStringLiteral("erfolgreich"))) << protokoll.join('\n').toStdString();
    EXPECT_EQ(w.Knopf(Knopf::Starten)->text(), QStringLiteral("Wiederholen"));
    objektserver::ServerSession s(db);
    ASSERT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString()));
    EXPECT_TRUE(s.CreateObject(QStringLiteral("EinstellungsTyp"))
                    ->FeldLesen(QStringLiteral("Nummer"), QStringLiteral("WHERE Kennung = 'DXImport'"))
                    .istLeer());
    auto partner = s.CreateObject(QStringLiteral("Partner"));
    partner->OpenRecordSet(QString());
    EXPECT_TRUE(partner->Eof());
}

TEST_F(FensterLauf, CloseBoxDuringTheRunDoesNothing)
{
    bool versucht = false;
    beiMeldung = [&] {
        // The faulty records' box comes while the run still closes its steps.
        ASSERT_TRUE(zustand().ImportLäuft);
        EXPECT_FALSE(schließfeld());
        EXPECT_FALSE(w.Knopf(Knopf::Beenden)->isEnabled()) << "Beenden is off from the connection on";
        versucht = true;
    };
    starten();
    EXPECT_TRUE(versucht);
    EXPECT_TRUE(enden.isEmpty());
    EXPECT_EQ(w.Status(), QStringLiteral("Stammdatenimport erfolgreich abgeschlossen"));
}

TEST_F(FensterLauf, ServerInfoDoubleClickMakesTheRunDeleteTheRegistration)
{
    w.Laden(QString());
    w.show();
    w.VolleHöhe(true);
    QGroupBox* server = w.ServerRahmen();
    QTest::mouseDClick(server, Qt::LeftButton, {}, QPoint(server->width() - 6, server->height() - 6));
    ASSERT_TRUE(zustand().EinstellungsTypLöschen);

    // The client form has no client here; the command-line form takes over.
    zustand().Kommandozeile = QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs;
    zustand().AutoStart = true;
    QTest::mouseClick(w.Knopf(Knopf::Starten), Qt::LeftButton);

    EXPECT_TRUE(w.Protokollzeilen().contains(QStringLiteral("EinstellungsTyp <DXImport> komplett gelöscht")));
    EXPECT_FALSE(zustand().EinstellungsTypLöschen) << "used once";
}

TEST_F(FensterLauf, ARunThatWaitedInVainShowsTheReasonOnce)
{
    objektserver::ServerSession andere(db);
    andere.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString());
    ASSERT_TRUE(andere.ImportSperren());
    starten();

    const QStringList protokoll = w.Protokollzeilen();
    const QString alle = protokoll.join(QLatin1Char('\n'));
    EXPECT_TRUE(protokoll.contains(QStringLiteral("Fehler beim Stammdatenimport:"))) << alle.toStdString();
    EXPECT_EQ(protokoll.filter(QStringLiteral("Auf dem Server läuft ein anderer Import")).size(), 1) << alle.toStdString();
    // the journal was never loaded: nothing to read, so no second fault
    EXPECT_FALSE(alle.contains(QStringLiteral("Importprotokolls"))) << alle.toStdString();
    // the reason is the run's fault: shown as the faulty records are
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].contains(QStringLiteral("Auf dem Server läuft ein anderer Import"))) << meldungen[0].toStdString();
    EXPECT_EQ(w.Status(), QStringLiteral("Fehler beim Stammdatenimport"));
}

} // namespace
