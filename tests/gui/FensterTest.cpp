#include "FensterStammlader.h"
#include "ProtokollListe.h"
#include "Rechteck.h"

#include "Editor.h"
#include "ObjektFabrik.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include "Anwendung.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <QMap>

#include <deque>
#include <functional>

using namespace stammlader;
using app::Knopf;
using gui::frmStammlader;
using gui::Rechteck;

namespace {

class EditorDouble : public Editorstart {
public:
    std::optional<qint64> Starten(const QString& datei) override
    {
        gestartet << datei;
        return 4711;
    }
    QStringList gestartet;
};

// Steps for runs that never get past the connection.
class OhneVerbindung : public app::Verbindung {
public:
    bool ServerVerbinden() override
    {
        ++aufrufe;
        if (währenddessen)
            währenddessen();
        return false;
    }
    int aufrufe = 0;
    std::function<void()> währenddessen;
};

class OhneRegistrierung : public app::Registrierung {
public:
    bool EinstellungsTypKomplettLöschen() override { return false; }
    bool WriteEingelesenAm() override { return false; }
    void StatusPrüfenAktivieren() override {}
    void VerfahrenÜbersetzen() override {}
};

class OhneImport : public app::Importdienst {
public:
    bool ImportDurchführen(server::Session&, const QString&, const QString&, bool&) override { return false; }
    qint32 GelesenSätze() const override { return 0; }
    void GelesenSätzeSetzen(qint32) override {}
    int FehlerAnzahl() const override { return 0; }
    int HinweisAnzahl() const override { return 0; }
    QString FehlerlisteText() const override { return {}; }
    QString HinweislisteText() const override { return {}; }
    QString ImportErgebnis(const QString&) override { return {}; }
    QStringList ImportDetails(const QString&) override { return {}; }
    void ErgebnislistenLeeren() override {}
};

struct Meldungsbild {
    QString titel, text;
    QMessageBox::StandardButtons knöpfe;
    QMessageBox::StandardButton vorgabe;
    QMessageBox::Icon symbol;
};

QRect Twips(int l, int o, int b, int h)
{
    using gui::Maß::Pixel;
    return {Pixel(l), Pixel(o), Pixel(b), Pixel(h)};
}

// The window on the real logic, with message boxes answered and the end recorded.
class Fenster : public ::testing::Test {
protected:
    Anwendung anwendung;
    TempOrdner ordner;
    TempOrdner temp;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15))};
    server::LeereObjektFabrik fabrik;
    EditorDouble editor;
    frmStammlader w;
    app::Steuerung st{app::Umgebung{w, uhr, fabrik, editor, ordner.pfad(), temp.pfad()}};
    OhneVerbindung verbindung;
    OhneRegistrierung registrierung;
    OhneImport import;

    QList<Meldungsbild> meldungen;
    std::deque<QMessageBox::StandardButton> antworten;   // empty: the default button
    QList<int> enden;

    Fenster()
    {
        w.SteuerungSetzen(&st);
        st.SchritteSetzen(&verbindung, &registrierung, &import);
        w.MeldungsbeantworterSetzen([this](QMessageBox& box) {
            meldungen.append({box.windowTitle(), box.text(), box.standardButtons(),
                              box.standardButton(box.defaultButton()), box.icon()});
            if (antworten.empty())
                return box.standardButton(box.defaultButton());
            const auto a = antworten.front();
            antworten.pop_front();
            return a;
        });
        w.ProgrammEndeSetzen([this](int code) { enden << code; });
    }

    // A close request from the window's close box.
    bool Schließfeld()
    {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(&w, &e);
        return e.isAccepted();
    }

    template <typename T>
    T* Element(const char* name)
    {
        T* t = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
};

TEST_F(Fenster, StartupShowsTheCompactIdleWindow)
{
    w.Laden(QString());
    w.show();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stammlader - Dextrion Server"));
    EXPECT_EQ(w.StatusZeile()->text(), QStringLiteral("Stammdatenimport"));
    EXPECT_TRUE(w.InfoZeile()->text().isEmpty());
    EXPECT_EQ(w.height(), gui::Maß::InnenHöhe(2475));
    EXPECT_EQ(w.width(), gui::Maß::InnenBreite(8970));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the border is fixed";

    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(w.Schritt(n)->isVisible()) << n;
    EXPECT_FALSE(w.Wartebalken()->isVisible());
    EXPECT_FALSE(w.Knopf(Knopf::FehlerhafteImporte)->isVisible());
    EXPECT_TRUE(w.Knopf(Knopf::Starten)->isVisible());
    EXPECT_EQ(w.Knopf(Knopf::Starten)->text(), QStringLiteral("&Starten")) << "S is its underlined access key";
    EXPECT_TRUE(w.Knopf(Knopf::Starten)->font().bold());
    EXPECT_FALSE(w.Knopf(Knopf::Beenden)->font().bold());

    // The server and protocol frames lie below the compact window's edge,
    // the row of buttons above it.
    EXPECT_GE(w.ServerRahmen()->geometry().top(), w.height());
    EXPECT_LE(w.Knopf(Knopf::Details)->geometry().bottom(), w.height());
    EXPECT_EQ(w.Protokoll()->count(), 0);
}

TEST_F(Fenster, ControlsSitAtTheirDesignMeasures)
{
    struct Fall {
        const char* name;
        QRect ort;
        const char* eltern;
    };
    const Fall fälle[] = {
        {"fraImport", Twips(120, 0, 8775, 1485), "frmStammlader"},
        {"lblFrageStatus", Twips(120, 300, 8535, 345), "fraImport"},
        {"shpSchritt(0)", Twips(2460, 660, 1230, 105), "fraImport"},
        {"shpSchritt(1)", Twips(3750, 660, 1230, 105), "fraImport"},
        {"shpSchritt(2)", Twips(5040, 660, 1230, 105), "fraImport"},
        {"shpWarten", Twips(2460, 660, 660, 105), "fraImport"},
        {"lblInfoImport", Twips(120, 900, 8565, 465), "fraImport"},
        {"cmdDetails", Twips(180, 1590, 1605, 375), "frmStammlader"},
        {"cmdFehlerhafteImporte", Twips(1860, 1590, 3555, 375), "frmStammlader"},
        {"btnStart", Twips(5550, 1590, 1605, 375), "frmStammlader"},
        {"btnCancel", Twips(7260, 1590, 1605, 375), "frmStammlader"},
        {"fraServer", Twips(120, 2130, 8775, 1005), "frmStammlader"},
        {"Label1(0)", Twips(120, 270, 1335, 255), "fraServer"},
        {"lblServerName", Twips(1320, 270, 4995, 255), "fraServer"},
        {"Label2", Twips(120, 570, 1335, 255), "fraServer"},
        {"lblProtokoll", Twips(1320, 570, 4995, 255), "fraServer"},
        {"lblVersionDX", Twips(6420, 270, 2235, 255), "fraServer"},
        {"lblCorbaJaNein", Twips(6420, 570, 2235, 255), "fraServer"},
        {"fraProto", Twips(120, 3180, 8775, 1665), "frmStammlader"},
        {"lstDebug", Twips(120, 270, 8535, 1260), "fraProto"},
    };
    for (const Fall& f : fälle) {
        auto* e = Element<QWidget>(f.name);
        ASSERT_NE(e, nullptr);
        // A label grows downwards when its font needs more than the design's height.
        if (qobject_cast<QLabel*>(e)) {
            EXPECT_EQ(e->pos(), f.ort.topLeft()) << f.name;
            EXPECT_EQ(e->width(), f.ort.width()) << f.name;
            EXPECT_GE(e->height(), f.ort.height()) << f.name;
            EXPECT_LE(e->height(), f.ort.height() + 6) << f.name;
        } else {
            EXPECT_EQ(e->geometry(), f.ort) << f.name;
        }
        EXPECT_EQ(e->parentWidget()->objectName(), QString::fromLatin1(f.eltern)) << f.name;
    }
}

TEST_F(Fenster, FontsAndColoursFollowTheDesign)
{
    w.Laden(QString());
    auto* status = w.StatusZeile();
    EXPECT_TRUE(status->font().bold());
    EXPECT_DOUBLE_EQ(status->font().pointSizeF(), 9.75);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(status->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(w.InfoZeile()->font().bold());
    EXPECT_TRUE(w.ServerRahmen()->font().bold()) << "bold caption";
    EXPECT_FALSE(Element<QLabel>("lblServerName")->font().bold()) << "the caption's bold stays on the caption";
    EXPECT_TRUE(QFontInfo(w.Protokoll()->font()).fixedPitch());
    EXPECT_TRUE(gui::FestbreitenFamilien().contains(QFontInfo(w.Protokoll()->font()).family()))
        << "chosen from the program's list, not by the platform theme: "
        << QFontInfo(w.Protokoll()->font()).family().toStdString();
    EXPECT_DOUBLE_EQ(w.Protokoll()->font().pointSizeF(), 9.75);
    EXPECT_EQ(w.Wartebalken()->Füllung(), QColor(0, 0, 255));
}

TEST_F(Fenster, BrandStripeRunsAlongTheInnerHeightAtBothHeights)
{
    w.Laden(QString());
    for (bool voll : {false, true}) {
        w.VolleHöhe(voll);
        const QColor farben[3] = {QColor(64, 64, 64), Qt::white, QColor(0, 0, 255)};
        for (int n = 0; n < 3; ++n) {
            Rechteck* s = w.Logo(n);
            EXPECT_EQ(s->Füllung(), farben[n]) << n;
            EXPECT_EQ(s->Rahmen(), farben[n]) << n;
            EXPECT_EQ(s->x(), -2);
            EXPECT_EQ(s->geometry().right(), 4) << "70 twips show";
            if (n > 0) {
                EXPECT_LE(std::abs(s->y() - w.Logo(n - 1)->geometry().bottom() - 1), 1) << "segments meet";
            }
        }
        // ends less than a pixel and the 10-twip gaps short of the bottom
        EXPECT_LE(w.Logo(2)->geometry().bottom(), w.height());
        EXPECT_GE(w.Logo(2)->geometry().bottom(), w.height() - 4) << (voll ? "full" : "compact");
    }
}

TEST_F(Fenster, ProtocolListScrollsSidewaysToItsExtent)
{
    w.Laden(QString());
    w.VolleHöhe(true);
    w.show();
    w.ProtokollzeileAnhängen(QStringLiteral("kurz"));
    w.ProtokollzeileAnhängen(QString());
    QApplication::processEvents();
    auto* liste = w.Protokoll();
    EXPECT_EQ(liste->HorizontalerUmfang(), 8535);
    EXPECT_EQ(liste->horizontalScrollBar()->maximum(), 8535 - liste->viewport()->width());
    EXPECT_EQ(w.Protokollzeilen(), (QStringList{QStringLiteral("kurz"), QString()}));
    EXPECT_EQ(liste->currentRow(), 1) << "the last line is current";
    EXPECT_TRUE(liste->selectedItems().isEmpty()) << "but not highlighted";
}

TEST_F(Fenster, DetailsTogglesTheHeightBeforeARun)
{
    w.Laden(QString());
    w.show();
    const int kompakt = w.height();
    auto* details = w.Knopf(Knopf::Details);

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(w.height(), gui::Maß::InnenHöhe(5295));
    EXPECT_LE(Element<QGroupBox>("fraProto")->geometry().bottom(), w.height()) << "protocol frame visible";
    EXPECT_GE(w.Logo(2)->geometry().bottom(), w.height() - 4) << "stripe follows the height";

    QTest::mouseClick(details, Qt::LeftButton);
    EXPECT_EQ(w.height(), kompakt);
    EXPECT_GE(w.Logo(2)->geometry().bottom(), w.height() - 4);
    EXPECT_TRUE(editor.gestartet.isEmpty()) << "no details before a run";
}

TEST_F(Fenster, CloseBoxIsRefusedAndEndsOnlyWhenIdle)
{
    w.Laden(QString());
    w.show();

    st.Zustand().ImportLäuft = true;
    EXPECT_FALSE(Schließfeld());
    EXPECT_TRUE(enden.isEmpty()) << "nothing happens during a run";
    EXPECT_TRUE(w.isVisible());

    st.Zustand().ImportLäuft = false;
    EXPECT_FALSE(Schließfeld()) << "refused even when it ends the program";
    EXPECT_EQ(enden.size(), 1);

    // The program's own closing goes through.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(enden.size(), 1);
}

TEST_F(Fenster, BeendenAsksDuringARunAndEndsOnYes)
{
    w.Laden(QString());
    w.show();
    st.Zustand().ImportLäuft = true;

    antworten = {QMessageBox::No};
    QTest::mouseClick(w.Knopf(Knopf::Beenden), Qt::LeftButton);
    ASSERT_EQ(meldungen.size(), 1);
    const Meldungsbild& m = meldungen.front();
    EXPECT_EQ(m.titel, QStringLiteral("Stammlader"));
    EXPECT_EQ(m.text, QStringLiteral("Die Anwendung ist noch aktiv!\n\nSoll der Import jetzt abgebrochen werden?"));
    EXPECT_EQ(m.knöpfe, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(m.vorgabe, QMessageBox::No);
    EXPECT_EQ(m.symbol, QMessageBox::Critical);
    EXPECT_TRUE(enden.isEmpty());

    antworten = {QMessageBox::Yes};
    QTest::mouseClick(w.Knopf(Knopf::Beenden), Qt::LeftButton);
    EXPECT_EQ(enden.size(), 1);
}

TEST_F(Fenster, DoubleClicksReachTheLogic)
{
    w.Laden(QString());
    w.VolleHöhe(true);
    w.show();

    // Inside a label of the frame: the label's own, not the frame's.
    QTest::mouseDClick(Element<QLabel>("lblServerName"), Qt::LeftButton);
    EXPECT_FALSE(st.Zustand().EinstellungsTypLöschen);
    // On the frame itself, right of the labels.
    QGroupBox* server = w.ServerRahmen();
    QTest::mouseDClick(server, Qt::LeftButton, {}, QPoint(server->width() - 6, server->height() - 6));
    EXPECT_TRUE(st.Zustand().EinstellungsTypLöschen);
    EXPECT_TRUE(meldungen.isEmpty()) << "nothing is shown";

    w.InfoSetzen(QStringLiteral("Importiere: <Orte>\r\nFortschritt: 50,0"));
    QTest::mouseDClick(w.InfoZeile(), Qt::LeftButton);
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_EQ(meldungen[0].text, QStringLiteral("Importiere: <Orte>\nFortschritt: 50,0")) << "plain text, not markup";
    EXPECT_EQ(meldungen[0].knöpfe, QMessageBox::Ok);
    EXPECT_EQ(w.InfoZeile()->text(), QStringLiteral("Importiere: <Orte>\nFortschritt: 50,0"));
    EXPECT_EQ(w.Info(), QStringLiteral("Importiere: <Orte>\r\nFortschritt: 50,0")) << "read back as set";
}

TEST_F(Fenster, HelpOptionShowsTheRulesAndEnds)
{
    w.Laden(QStringLiteral("/?"));
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_EQ(meldungen[0].titel, QStringLiteral("Stammlader"));
    EXPECT_TRUE(meldungen[0].text.startsWith(QStringLiteral("Config-Datei auslesen\nEs gibt feste Regeln:\n")));
    EXPECT_EQ(meldungen[0].text.count(QLatin1Char('\n')), 11);
    EXPECT_EQ(enden, QList<int>{0});
    EXPECT_FALSE(w.isVisible()) << "the window was never shown";
    EXPECT_EQ(w.Protokollzeilen(), QStringList{QStringLiteral("Aufruf: /?")});
}

TEST_F(Fenster, StepIndicatorShowsTheLogicsColours)
{
    w.Laden(QString());
    w.show();
    for (int n = 0; n < 3; ++n)
        w.SchrittSichtbar(n, true);
    st.SchrittAktuell(1);
    st.SchrittFertig(0);
    EXPECT_EQ(w.Wartebalken()->x(), w.Schritt(1)->x());
    EXPECT_EQ(w.Schritt(0)->Füllung(), QColor(0, 0, 255));
    EXPECT_EQ(w.Schritt(1)->Füllung(), w.palette().color(QPalette::Button));

    st.WarteAnzeige(true);
    EXPECT_TRUE(w.Wartebalken()->isVisible());
    st.SchrittFehler(2);
    EXPECT_EQ(w.Schritt(2)->Füllung(), QColor(255, 0, 0));
    EXPECT_EQ(w.Schritt(2)->Rahmen(), QColor(255, 0, 0));
    EXPECT_FALSE(w.Wartebalken()->isVisible()) << "a red marking hides the wait bar";
}

TEST_F(Fenster, EnterStartsAndEscapeShowsFaultyRecordsOnlyWhileShown)
{
    w.Laden(QString());
    w.show();
    int gestartet = 0;
    QObject::connect(w.Knopf(Knopf::Starten), &QPushButton::clicked, [&] { ++gestartet; });
    int fehlerhafte = 0;
    QObject::connect(w.Knopf(Knopf::FehlerhafteImporte), &QPushButton::clicked, [&] { ++fehlerhafte; });

    w.Protokoll()->setFocus();
    QTest::keyClick(w.Protokoll(), Qt::Key_Return);
    EXPECT_EQ(gestartet, 1);

    QTest::keyClick(w.Protokoll(), Qt::Key_Escape);
    EXPECT_EQ(fehlerhafte, 0) << "hidden button";
    w.KnopfSichtbar(Knopf::FehlerhafteImporte, true);
    QTest::keyClick(w.Protokoll(), Qt::Key_Escape);
    EXPECT_EQ(fehlerhafte, 1);

    w.KnopfSichtbar(Knopf::Starten, false);
    QTest::keyClick(w.Protokoll(), Qt::Key_Return);
    EXPECT_EQ(gestartet, 1) << "hidden during a run";
}

TEST_F(Fenster, StartenIsTheDefaultButtonAndTabRunsThroughTheButtonsToTheList)
{
    w.Laden(QString());
    w.VolleHöhe(true);
    w.show();
    w.SteuerungSetzen(nullptr);   // only the keys are under test here
    QMap<QString, int> geklickt;
    for (Knopf k : {Knopf::Starten, Knopf::Details, Knopf::Beenden, Knopf::FehlerhafteImporte}) {
        QPushButton* b = w.Knopf(k);
        QObject::connect(b, &QPushButton::clicked, [&geklickt, b] { ++geklickt[b->objectName()]; });
    }

    EXPECT_TRUE(w.Knopf(Knopf::Starten)->isDefault());
    EXPECT_EQ(w.focusWidget(), w.Knopf(Knopf::Starten)) << "the first focus";
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(geklickt, (QMap<QString, int>{{QStringLiteral("btnStart"), 1}}));

    struct Schritt {
        QWidget* nach;
        const char* name;
    };
    const Schritt tab[] = {
        {w.Knopf(Knopf::Details), "Details"},
        {w.Knopf(Knopf::Beenden), "Beenden"},
        {w.Protokoll(), "lstDebug (Fehlerhafte Importsätze hidden)"},
        {w.Knopf(Knopf::Starten), "Starten again"},
    };
    for (const Schritt& s : tab) {
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(w.focusWidget(), s.nach) << s.name;
    }
    w.KnopfSichtbar(Knopf::FehlerhafteImporte, true);
    w.Knopf(Knopf::Beenden)->setFocus();
    QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), w.Knopf(Knopf::FehlerhafteImporte)) << "shown, it follows Beenden";

    // Enter and the space bar press the focused button; Enter from the list
    // means "Starten".
    for (Knopf k : {Knopf::Starten, Knopf::Details, Knopf::Beenden, Knopf::FehlerhafteImporte}) {
        QPushButton* b = w.Knopf(k);
        for (Qt::Key taste : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            geklickt.clear();
            b->setFocus();
            QTest::keyClick(b, taste);
            EXPECT_EQ(geklickt, (QMap<QString, int>{{b->objectName(), 1}})) << b->objectName().toStdString() << " " << taste;
        }
    }
    geklickt.clear();
    w.Protokoll()->setFocus();
    QTest::keyClick(w.Protokoll(), Qt::Key_Return);
    EXPECT_EQ(geklickt, (QMap<QString, int>{{QStringLiteral("btnStart"), 1}}));

}

TEST_F(Fenster, EveryButtonHasItsUnderlinedAccessKey)
{
    w.Laden(QString());
    w.show();
    w.SteuerungSetzen(nullptr);
    w.KnopfSichtbar(Knopf::FehlerhafteImporte, true);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QMap<QString, int> geklickt;
    for (Knopf k : {Knopf::Starten, Knopf::Details, Knopf::Beenden, Knopf::FehlerhafteImporte}) {
        QPushButton* b = w.Knopf(k);
        QObject::connect(b, &QPushButton::clicked, [&geklickt, b] { ++geklickt[b->objectName()]; });
    }
    struct Fall {
        Knopf knopf;
        const char* text;
        Qt::Key taste;
        const char* beschriftung;
    };
    const Fall fälle[] = {
        {Knopf::Starten, "Starten", Qt::Key_S, "&Starten"},
        {Knopf::Details, "Details", Qt::Key_D, "&Details"},
        {Knopf::Beenden, "Beenden", Qt::Key_B, "&Beenden"},
        {Knopf::FehlerhafteImporte, "Fehlerhafte Importsätze", Qt::Key_F, "&Fehlerhafte Importsätze"},
        // a caption without the letter keeps the key
        {Knopf::Starten, "Wiederholen (3)", Qt::Key_S, "Wiederholen (3)"},
    };
    for (const Fall& f : fälle) {
        QPushButton* b = w.Knopf(f.knopf);
        w.KnopfText(f.knopf, QString::fromUtf8(f.text));
        EXPECT_EQ(b->text(), QString::fromUtf8(f.beschriftung));
        EXPECT_EQ(b->shortcut(), QKeySequence(Qt::ALT | f.taste)) << f.text;
        geklickt.clear();
        w.Knopf(Knopf::Details)->setFocus();
        QTest::keyClick(&w, f.taste, Qt::AltModifier);
        // A shortcut presses the button visibly and clicks when the press ends.
        EXPECT_TRUE(b->isDown()) << f.text;
        for (int i = 0; i < 500 && geklickt.isEmpty(); ++i)
            QTest::qWait(10);
        EXPECT_EQ(geklickt, (QMap<QString, int>{{b->objectName(), 1}})) << f.text;
    }
}

TEST_F(Fenster, TabStaysInsideTheVisibleWindowAtBothHeights)
{
    w.Laden(QString());
    w.show();
    w.SteuerungSetzen(nullptr);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (bool voll : {false, true, false}) {
        w.VolleHöhe(voll);
        w.Knopf(Knopf::Starten)->setFocus();
        QSet<QWidget*> erreicht;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
            QWidget* f = w.focusWidget();
            ASSERT_NE(f, nullptr);
            erreicht.insert(f);
            const QRect ort(f->mapTo(&w, QPoint(0, 0)), f->size());
            EXPECT_TRUE(f->isVisible()) << f->objectName().toStdString();
            EXPECT_TRUE(w.rect().contains(ort)) << f->objectName().toStdString() << " at full height " << voll;
        }
        EXPECT_EQ(erreicht.contains(w.Protokoll()), voll) << "the list only while it can be seen";
        EXPECT_TRUE(erreicht.contains(w.Knopf(Knopf::Beenden)));
    }
    // Made compact while the list has the focus, the focus moves into the window.
    w.VolleHöhe(true);
    w.Protokoll()->setFocus();
    w.VolleHöhe(false);
    EXPECT_EQ(w.focusWidget(), w.Knopf(Knopf::Starten));
}

TEST_F(Fenster, WithoutADeliveryStartenStaysDisabledUntilOneIsChosen)
{
    w.Laden(QString());
    w.show();
    int gewählt = 0;
    w.WahlenSetzen([&] { ++gewählt; }, [] {});
    w.LieferungFehlt();
    EXPECT_FALSE(w.Knopf(Knopf::Starten)->isEnabled());
    EXPECT_TRUE(w.LieferungsZeile()->toolTip().startsWith(QStringLiteral("Lieferung fehlt: Ordner mit 'ImportDaten' oder "
                                                                        "'DXImport.cfg' wählen")))
        << w.LieferungsZeile()->toolTip().toStdString();
    w.KnopfAktiv(Knopf::Starten, true);
    EXPECT_FALSE(w.Knopf(Knopf::Starten)->isEnabled()) << "the run's own enabling does not start without a delivery";
    QTest::keyClick(w.Protokoll(), Qt::Key_Return);
    EXPECT_EQ(verbindung.aufrufe, 0);

    // A double-click on the line asks for the delivery.
    QTest::mouseDClick(w.LieferungsZeile(), Qt::LeftButton);
    EXPECT_EQ(gewählt, 1);

    w.LieferungZeigen(QStringLiteral("/srv/lieferung"));
    EXPECT_TRUE(w.Knopf(Knopf::Starten)->isEnabled());
    EXPECT_EQ(w.LieferungsZeile()->text(), QStringLiteral("Lieferung: /srv/lieferung"));
}

TEST_F(Fenster, TheContextMenusChoicesAskOnlyWhileNoRunIsInProgress)
{
    w.Laden(QString());
    w.show();
    QStringList gefragt;
    EXPECT_FALSE(w.LieferungWählenAktion()->isEnabled()) << "nothing to ask with";
    w.WahlenSetzen([&] { gefragt << QStringLiteral("Lieferung"); }, [&] { gefragt << QStringLiteral("Server"); });
    EXPECT_EQ(w.LieferungWählenAktion()->text(), QStringLiteral("&Lieferung wählen …"));
    EXPECT_EQ(w.ServerWählenAktion()->text(), QStringLiteral("&Server wählen …"));
    EXPECT_EQ(w.LieferungsZeile()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(w.ServerRahmen()->contextMenuPolicy(), Qt::CustomContextMenu);

    w.LieferungWählenAktion()->trigger();
    w.ServerWählenAktion()->trigger();
    st.Zustand().ImportLäuft = true;
    w.LieferungWählenAktion()->trigger();
    w.ServerWählenAktion()->trigger();
    QTest::mouseDClick(w.LieferungsZeile(), Qt::LeftButton);
    st.Zustand().ImportLäuft = false;
    EXPECT_EQ(gefragt, (QStringList{QStringLiteral("Lieferung"), QStringLiteral("Server")}));

    // The server frame's double-click keeps its own meaning.
    QTest::mouseDClick(w.ServerRahmen(), Qt::LeftButton);
    EXPECT_TRUE(st.Zustand().EinstellungsTypLöschen);
    EXPECT_EQ(gefragt.size(), 2);
}

TEST_F(Fenster, TheDeliveryFolderIsShownAboveTheStatusLine)
{
    w.Laden(QString());
    w.show();
    const QString kurz = QStringLiteral("/home/anna/Lieferungen/2024-03");
    w.LieferungZeigen(kurz);
    QLabel* zeile = w.LieferungsZeile();
    EXPECT_EQ(zeile->text(), QStringLiteral("Lieferung: ") + kurz);
    EXPECT_TRUE(zeile->isVisible());
    EXPECT_LE(zeile->geometry().bottom(), w.StatusZeile()->geometry().top()) << "above the status line";
    EXPECT_EQ(w.Lieferung(), kurz);

    // A long path is shortened in the middle; the tooltip holds it whole.
    const QString lang = QStringLiteral("/srv/") + QString(200, QLatin1Char('x')) + QStringLiteral("/Lieferung");
    w.LieferungZeigen(lang);
    EXPECT_EQ(zeile->toolTip(), QStringLiteral("Lieferung: ") + lang);
    EXPECT_TRUE(zeile->text().startsWith(QStringLiteral("Lieferung: /srv/")));
    EXPECT_TRUE(zeile->text().endsWith(QStringLiteral("/Lieferung")));
    EXPECT_LE(zeile->fontMetrics().horizontalAdvance(zeile->text()), zeile->contentsRect().width());
}

// Run at scale factor 1 and again at 2 (QT_SCALE_FACTOR, see CMakeLists.txt).
TEST_F(Fenster, LabelsAreTallEnoughForTheirFontAndShowUnderscores)
{
    w.Laden(QString());
    w.VolleHöhe(true);
    w.show();
    struct Fall {
        const char* name;
        QString text;
    };
    const Fall fälle[] = {
        {"lblLieferung", QStringLiteral("Lieferung: /home/jörg/Übergabe_Juli")},
        {"lblFrageStatus", QStringLiteral("Stammdatenimport_gjpq")},
        {"lblInfoImport", QStringLiteral("Importiere: Orte_gjpq.kon\nFortschritt: 50,0_")},
        {"Label1(0)", QStringLiteral("ServerName_gjpq")},
        {"lblServerName", QStringLiteral("dextrion_prod gjpq")},
        {"Label2", QStringLiteral("Protokoll_gjpq")},
        {"lblProtokoll", QStringLiteral("NCACN_IP_TCP")},
        {"lblVersionDX", QStringLiteral("3.24.0.1 (Demo)_gjpq")},
        {"lblCorbaJaNein", QStringLiteral("Corba_gjpq")},
    };
    for (const Fall& f : fälle) {
        auto* l = Element<QLabel>(f.name);
        ASSERT_NE(l, nullptr);
        const QString& text = f.text;
        l->setText(text);
        EXPECT_GE(l->height(), l->sizeHint().height()) << f.name;

        // Underscores sit lowest of all: a clipped label loses them first.
        l->setText(text.contains(QLatin1Char('\n')) ? QStringLiteral("x\n____") : QStringLiteral("____"));
        QApplication::processEvents();
        const QImage bild = l->grab().toImage();
        const qreal dpr = bild.devicePixelRatio();
        const QRect innen = l->contentsRect();
        const int hintergrund = l->palette().color(QPalette::Window).lightness();
        int tinte = 0;
        for (int y = int(innen.top() * dpr); y < int((innen.bottom() + 1) * dpr); ++y)
            for (int x = int(innen.left() * dpr); x < int((innen.right() + 1) * dpr); ++x)
                if (hintergrund - bild.pixelColor(x, y).lightness() > 60)
                    ++tinte;
        EXPECT_GT(tinte, 0) << f.name << ": no underscore drawn at scale " << dpr;
    }
}

} // namespace

namespace {

TEST_F(Fenster, RendersTheStripeAndTheStatusLine)
{
    w.Laden(QString());
    w.VolleHöhe(true);
    w.show();
    w.ProtokollzeileAnhängen(QStringLiteral("Aufruf: S:server P:NCACN_IP_TCP L:/tmp"));
    const QImage bild = w.grab().toImage();
    ASSERT_FALSE(bild.isNull());
    const qreal dpr = bild.devicePixelRatio();
    auto farbe = [&](int x, int y) { return bild.pixelColor(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(farbe(1, 5), QColor(64, 64, 64));
    EXPECT_EQ(farbe(1, w.height() / 2), QColor(Qt::white));
    EXPECT_EQ(farbe(1, w.height() - 5), QColor(0, 0, 255));
    // Navy text somewhere in the status line.
    const QRect status(w.StatusZeile()->mapTo(&w, QPoint(0, 0)), w.StatusZeile()->size());
    bool navy = false;
    for (int y = status.top(); y <= status.bottom() && !navy; ++y)
        for (int x = status.left(); x <= status.right() && !navy; ++x)
            navy = farbe(x, y) == QColor(0, 0, 128);
    EXPECT_TRUE(navy);
}

} // namespace
