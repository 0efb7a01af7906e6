#include "FensterStammlader.h"

#include "ProtokollListe.h"
#include "Rechteck.h"
#include "Steuerung.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace stammlader::gui {

namespace {

// These colours are fixed; the button face and the window text come from the palette instead, see
// Farbwert.
const QColor Blau(0, 0, 255);
const QColor Rot(255, 0, 0);
const QColor Navy(0, 0, 128);
const QColor Dunkelgrau(64, 64, 64);

QRect Twips(int links, int oben, int breite, int höhe)
{
    return {Maß::Pixel(links), Maß::Pixel(oben), Maß::Pixel(breite), Maß::Pixel(höhe)};
}

// Starts from the application's font, so family and rendering follow the desktop and only size and
// weight are set here.
QFont Schrift(double punkte, bool fett)
{
    QFont f = QApplication::font();
    f.setPointSizeF(punkte);
    f.setBold(fett);
    return f;
}

// The first installed of a fixed list of fixed-pitch fonts, never the
// platform theme's choice, which may be proportional.
QFont Festbreitenschrift(double punkte)
{
    QFont f;
    f.setFamilies(FestbreitenFamilien());
    // The hint matters when none of the listed families is installed; the font matching then still
    // looks for a monospaced one.
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    f.setFixedPitch(true);
    f.setPointSizeF(punkte);
    f.setBold(false);
    return f;
}

// Grows a label to the height its own font and frame need for the given
// number of lines; the design's heights are too small for some fonts and
// scale factors. Measured on a sample with ascenders, descenders and an
// underscore.
void HöheAnpassen(QLabel* l, int zeilen)
{
    // The label's own text is swapped out for the measurement and put back afterwards, because
    // sizeHint depends on the current text. Font, frame and geometry must be set before the call;
    // a later change of font needs another call. The height is never reduced.
    const QString text = l->text();
    QStringList probe;
    for (int i = 0; i < zeilen; ++i)
        probe << QStringLiteral("ÄÖÜgjpq_");
    l->setText(probe.join(QLatin1Char('\n')));
    const int nötig = l->sizeHint().height();
    l->setText(text);
    if (l->height() < nötig)
        l->resize(l->width(), nötig);
}

// Works on a copy of the widget's current font, so size and family survive the change of weight.
void Fett(QWidget* w, bool fett)
{
    QFont f = w->font();
    f.setBold(fett);
    w->setFont(f);
}

// Creates a label at the size of 8.25 points; callers that want another font set it afterwards.
// With rand it gets a sunken one pixel frame, as used for the value fields of the server frame.
QLabel* Beschriftung(QWidget* eltern, const char* name, const QString& text, const QRect& ort, bool rand)
{
    auto* l = new QLabel(text, eltern);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(ort);
    l->setFont(Schrift(8.25, false));
    // Folder names, server names and messages are shown literally, even when they contain angle
    // brackets.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (rand) {
        // Centred in its height: a top-aligned bordered label is also
        // indented from the top and loses its underscores.
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setLineWidth(1);
    }
    // Comes last because the needed height depends on the font and the frame set above, and is
    // compared with the height from ort.
    HöheAnpassen(l, 1);
    return l;
}

// Creates a button without an access key; KnopfText adds that once all the buttons exist.
QPushButton* Schaltfläche(QWidget* eltern, const char* name, const QString& text, const QRect& ort, bool fett)
{
    auto* b = new QPushButton(text, eltern);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ort);
    b->setFont(Schrift(8.25, fett));
    // Enter reaches the window, which presses the focused button; a focused
    // button answers the space bar itself.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* Rahmen(QWidget* eltern, const char* name, const QString& titel, const QRect& ort, bool fett)
{
    auto* g = new QGroupBox(titel, eltern);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(ort);
    // Bold reaches the caption only: every child sets its own font.
    g->setFont(Schrift(8.25, fett));
    return g;
}

// Each button's access key (Alt + the letter, underlined in the caption).
QChar Zugriffstaste(app::Knopf knopf)
{
    // There is no default branch, so a compiler can warn when a new button has no key. The null
    // character after the switch is for values outside the enumeration.
    switch (knopf) {
    case app::Knopf::Starten:
        return u'S';
    case app::Knopf::Details:
        return u'D';
    case app::Knopf::Beenden:
        return u'B';
    case app::Knopf::FehlerhafteImporte:
        return u'F';
    }
    return {};
}

// Underlines the access key's first letter in the caption; a caption without
// that letter ("Wiederholen") keeps the key all the same.
void BeschriftungSetzen(QPushButton* b, const QString& text, QChar taste)
{
    // Ampersands of the text are doubled first, so that they show as characters and do not become
    // access keys themselves. The search then runs on the doubled text, which keeps the insert
    // position right. "Beenden" with B becomes "&Beenden".
    QString anzeige = text;
    anzeige.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const qsizetype stelle = anzeige.indexOf(taste, 0, Qt::CaseInsensitive);
    if (stelle >= 0) {
        anzeige.insert(stelle, QLatin1Char('&'));
        b->setText(anzeige);
        return;
    }
    b->setText(anzeige);
    // Has to follow setText, which resets the shortcut to the one found in the caption.
    // "Wiederholen" contains no S, so without this line Alt+S would stop working on the start
    // button.
    b->setShortcut(QKeySequence(Qt::ALT | Qt::Key(taste.unicode())));
}

// Rounds halves to even, as the stripe's layout asks.
int RundenGerade(double x)
{
    // 2.4 gives 2 and 2.6 gives 3; on an exact half the even neighbour wins, so 2.5 gives 2 and
    // 3.5 gives 4. Using floor keeps the fraction between 0 and 1 for negative values too.
    const double unten = std::floor(x);
    const double rest = x - unten;
    if (rest > 0.5)
        return int(unten) + 1;
    if (rest < 0.5)
        return int(unten);
    return (std::fmod(unten, 2.0) == 0.0) ? int(unten) : int(unten) + 1;
}

} // namespace

// The order is the order of preference. The last entry is a generic family name that font systems
// map to some monospaced font.
QStringList FestbreitenFamilien()
{
    return {QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
            QStringLiteral("Noto Sans Mono"), QStringLiteral("monospace")};
}

frmStammlader::frmStammlader(QWidget* eltern) : QWidget(eltern, Qt::Window)
{
    setObjectName(QStringLiteral("frmStammlader"));
    // Fixed single border: minimise and close, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Stammlader - Dextrion Server"));
    setFont(Schrift(8.25, false));
    setFixedSize(Maß::InnenBreite(Maß::Breite), Maß::InnenHöhe(Maß::Höhe));
    Aufbauen();
}

// The controls are raw pointers owned by their Qt parents, so nothing is deleted by hand.
frmStammlader::~frmStammlader() = default;

void frmStammlader::Aufbauen()
{
    const QColor knopffläche = palette().color(QPalette::Button);

    m_fraImport = Rahmen(this, "fraImport", QString(), Twips(120, 0, 8775, 1485), false);

    // The delivery the window works on, above the status line and clear of
    // the frame's border.
    m_lblLieferung = Beschriftung(m_fraImport, "lblLieferung", QString(), Twips(120, 60, 8535, 240), false);
    m_lblLieferung->installEventFilter(this);
    m_lblLieferung->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lblLieferung, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ort) { KontextmenüZeigen(m_lblLieferung, ort); });

    m_lblFrageStatus = Beschriftung(m_fraImport, "lblFrageStatus", QString(), Twips(120, 300, 8535, 345), false);
    m_lblFrageStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblFrageStatus->setFont(Schrift(9.75, true));
    HöheAnpassen(m_lblFrageStatus, 1);
    {
        QPalette p = m_lblFrageStatus->palette();
        p.setColor(QPalette::WindowText, Navy);
        m_lblFrageStatus->setPalette(p);
    }

    const int schrittLinks[3] = {2460, 3750, 5040};
    for (int n = 0; n < 3; ++n) {
        auto* s = new Rechteck(m_fraImport, knopffläche, Blau);
        s->setObjectName(QStringLiteral("shpSchritt(%1)").arg(n));
        s->setGeometry(Twips(schrittLinks[n], 660, 1230, 105));
        s->hide();
        m_schritte[size_t(n)] = s;
    }
    // Created after the steps so that it lies on top of them.
    m_warten = new Rechteck(m_fraImport, Blau, Blau);
    m_warten->setObjectName(QStringLiteral("shpWarten"));
    m_warten->setGeometry(Twips(2460, 660, 660, 105));
    m_warten->hide();

    m_lblInfoImport = Beschriftung(m_fraImport, "lblInfoImport", QString(), Twips(120, 900, 8565, 465), false);
    m_lblInfoImport->setFont(Schrift(9.75, false));
    m_lblInfoImport->setWordWrap(true);
    HöheAnpassen(m_lblInfoImport, 2);
    m_lblInfoImport->installEventFilter(this);

    m_cmdDetails = Schaltfläche(this, "cmdDetails", QStringLiteral("Details"), Twips(180, 1590, 1605, 375), false);
    m_cmdFehlerhafteImporte = Schaltfläche(this, "cmdFehlerhafteImporte", QStringLiteral("Fehlerhafte Importsätze"),
                                           Twips(1860, 1590, 3555, 375), true);
    m_cmdFehlerhafteImporte->hide();
    m_btnStart = Schaltfläche(this, "btnStart", QStringLiteral("Starten"), Twips(5550, 1590, 1605, 375), true);
    m_btnCancel = Schaltfläche(this, "btnCancel", QStringLiteral("Beenden"), Twips(7260, 1590, 1605, 375), false);

    m_fraServer = Rahmen(this, "fraServer", QStringLiteral("Server Info"), Twips(120, 2130, 8775, 1005), true);
    m_fraServer->installEventFilter(this);
    m_fraServer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fraServer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ort) { KontextmenüZeigen(m_fraServer, ort); });
    Beschriftung(m_fraServer, "Label1(0)", QStringLiteral("ServerName"), Twips(120, 270, 1335, 255), false);
    m_lblServerName = Beschriftung(m_fraServer, "lblServerName", QString(), Twips(1320, 270, 4995, 255), true);
    Beschriftung(m_fraServer, "Label2", QStringLiteral("Protokoll"), Twips(120, 570, 1335, 255), false);
    m_lblProtokoll = Beschriftung(m_fraServer, "lblProtokoll", QString(), Twips(1320, 570, 4995, 255), true);
    m_lblVersionDX = Beschriftung(m_fraServer, "lblVersionDX", QString(), Twips(6420, 270, 2235, 255), true);
    m_lblCorbaJaNein = Beschriftung(m_fraServer, "lblCorbaJaNein", QString(), Twips(6420, 570, 2235, 255), true);
    // The labels have their own double-click; only the frame itself arms the deletion.
    for (QLabel* l : m_fraServer->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_NoMousePropagation);

    m_fraProto = Rahmen(this, "fraProto", QStringLiteral("Protokoll-Infos"), Twips(120, 3180, 8775, 1665), true);
    m_lstDebug = new ProtokollListe(m_fraProto);
    m_lstDebug->setObjectName(QStringLiteral("lstDebug"));
    m_lstDebug->setGeometry(Twips(120, 270, 8535, 1260));
    m_lstDebug->setFont(Festbreitenschrift(9.75));
    m_lstDebug->viewport()->installEventFilter(this);

    for (app::Knopf k : {app::Knopf::Starten, app::Knopf::Details, app::Knopf::Beenden, app::Knopf::FehlerhafteImporte})
        KnopfText(k, Knopf(k)->text());

    m_lieferungWählen = new QAction(QStringLiteral("&Lieferung wählen …"), this);
    m_serverWählen = new QAction(QStringLiteral("&Server wählen …"), this);
    connect(m_lieferungWählen, &QAction::triggered, this, [this] {
        if (m_lieferungWahl && !LäuftImport())
            m_lieferungWahl();
    });
    connect(m_serverWählen, &QAction::triggered, this, [this] {
        if (m_serverWahl && !LäuftImport())
            m_serverWahl();
    });
    m_lieferungWählen->setEnabled(false);
    m_serverWählen->setEnabled(false);

    // Enter starts the import: "Starten" is the default button and has the
    // first focus; Tab goes on through the other buttons to the list.
    m_btnStart->setDefault(true);
    setTabOrder(m_btnStart, m_cmdDetails);
    setTabOrder(m_cmdDetails, m_btnCancel);
    setTabOrder(m_btnCancel, m_cmdFehlerhafteImporte);
    setTabOrder(m_cmdFehlerhafteImporte, m_lstDebug);
    m_btnStart->setFocus(Qt::OtherFocusReason);

    const QColor logoFarben[3] = {Dunkelgrau, Qt::white, Blau};
    for (int n = 0; n < 3; ++n) {
        auto* s = new Rechteck(this, logoFarben[n], logoFarben[n]);
        s->setObjectName(QStringLiteral("shpRTGLogo(%1)").arg(n));
        m_logoOben[size_t(n)] = Maß::LogoOben + n * (Maß::Höhe / 3);
        m_logoHöhe[size_t(n)] = Maß::Höhe / 3;
        s->setGeometry(Twips(Maß::LogoLinks, m_logoOben[size_t(n)], Maß::LogoBreite, m_logoHöhe[size_t(n)]));
        m_logo[size_t(n)] = s;
    }

    connect(m_btnStart, &QPushButton::clicked, this, [this] {
        if (m_vorDemStart && !m_vorDemStart())
            return;
        if (m_steuerung)
            m_steuerung->StartenGeklickt();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        if (m_steuerung)
            m_steuerung->BeendenGeklickt();
    });
    connect(m_cmdDetails, &QPushButton::clicked, this, [this] {
        if (m_steuerung)
            m_steuerung->DetailsGeklickt();
    });
    connect(m_cmdFehlerhafteImporte, &QPushButton::clicked, this, [this] {
        if (m_steuerung)
            m_steuerung->FehlerhafteImporteGeklickt();
    });
}

void frmStammlader::Laden(const QString& kommandozeile)
{
    // Centred with the design size, before the start-up makes it compact.
    if (const QScreen* s = screen()) {
        const QRect bild = s->geometry();
        move(bild.left() + (bild.width() - Maß::Pixel(Maß::Breite)) / 2,
             bild.top() + (bild.height() - Maß::Pixel(Maß::Höhe)) / 2);
    }
    m_lstDebug->HorizontalerUmfangSetzen(Maß::ProtokollUmfang);
    // The immediate run shows its window; every other start shows it afterwards.
    if (kommandozeile.startsWith(QStringLiteral("S:")))
        show();
    if (m_steuerung)
        m_steuerung->Laden(kommandozeile);
}

void frmStammlader::RTGLogoPositionieren()
{
    const int innen = height() * Maß::TwipsProPixel;
    const int a = RundenGerade(double(innen - m_logoOben[0]) / 3.0);
    const int h = a - 10;
    if (h > 0)
        m_logoHöhe = {h, h, h};
    m_logoOben[1] = m_logoOben[0] + m_logoHöhe[0];
    m_logoOben[2] = m_logoOben[1] + m_logoHöhe[1];
    for (size_t n = 0; n < 3; ++n) {
        m_logo[n]->setGeometry(Twips(Maß::LogoLinks, m_logoOben[n], Maß::LogoBreite, m_logoHöhe[n]));
        m_logo[n]->RahmenSetzen(m_logo[n]->Füllung());
    }
    m_logo[2]->FüllungSetzen(Blau);
    m_logo[2]->RahmenSetzen(Blau);
}

void frmStammlader::LieferungZeigen(const QString& ordner)
{
    // The start button is enabled only when the missing delivery had disabled it. If the logic has
    // disabled it for another reason, showing a folder does not change that.
    if (m_lieferungFehlt) {
        m_lieferungFehlt = false;
        m_btnStart->setEnabled(true);
    }
    // Lieferung() returns the folder as given; the native separators are for display. The folder
    // dialog uses it as its starting point.
    m_lieferung = ordner;
    const QString text = QStringLiteral("Lieferung: ") + QDir::toNativeSeparators(ordner);
    m_lblLieferung->setToolTip(text);
    // The window's width is fixed, so the shortened text need not be recomputed on resizing. The
    // tooltip keeps the full path.
    const int platz = m_lblLieferung->contentsRect().width();
    m_lblLieferung->setText(m_lblLieferung->fontMetrics().elidedText(text, Qt::ElideMiddle, platz));
}

void frmStammlader::LieferungFehlt()
{
    // The flag outlasts this call: KnopfAktiv consults it, so the logic cannot enable the start
    // button before LieferungZeigen has cleared it.
    m_lieferungFehlt = true;
    m_lieferung.clear();
    const QString text = QStringLiteral("Lieferung fehlt: Ordner mit 'ImportDaten' oder 'DXImport.cfg' wählen "
                                        "(Doppelklick hier)");
    m_lblLieferung->setToolTip(text);
    const int platz = m_lblLieferung->contentsRect().width();
    // Cut at the end, unlike a path, because the message stands at the beginning.
    m_lblLieferung->setText(m_lblLieferung->fontMetrics().elidedText(text, Qt::ElideRight, platz));
    m_btnStart->setEnabled(false);
}

// Replaces both callbacks together. An empty function leaves its action visible in the menu but
// disabled; when both are empty, no menu opens at all.
void frmStammlader::WahlenSetzen(std::function<void()> lieferung, std::function<void()> server)
{
    m_lieferungWahl = std::move(lieferung);
    m_serverWahl = std::move(server);
    m_lieferungWählen->setEnabled(bool(m_lieferungWahl));
    m_serverWählen->setEnabled(bool(m_serverWahl));
}

// Asks the logic for its state on each call and keeps no copy. Without a logic no import counts as
// running.
bool frmStammlader::LäuftImport() const { return m_steuerung && m_steuerung->Zustand().ImportLäuft; }

// Expects the position in the coordinates of quelle, as the signal delivers it. The menu blocks
// here in its own event loop until it is closed, which is another reason why the actions check for
// a running import again.
void frmStammlader::KontextmenüZeigen(QWidget* quelle, const QPoint& ort)
{
    if (LäuftImport() || (!m_lieferungWahl && !m_serverWahl))
        return;
    QMenu menü(this);
    menü.addAction(m_lieferungWählen);
    menü.addAction(m_serverWählen);
    menü.exec(quelle->mapToGlobal(ort));
}

QPushButton* frmStammlader::Knopf(app::Knopf knopf) const
{
    switch (knopf) {
    case app::Knopf::Starten:
        return m_btnStart;
    case app::Knopf::Beenden:
        return m_btnCancel;
    case app::Knopf::Details:
        return m_cmdDetails;
    case app::Knopf::FehlerhafteImporte:
        return m_cmdFehlerhafteImporte;
    }
    // A value outside the enumeration yields the start button, so callers may use the result
    // without testing for null.
    return m_btnStart;
}

// Palette colours are read at the time of the call; a later change of theme reaches a shape when
// its colour is next set.
QColor frmStammlader::Farbwert(app::Farbe farbe) const
{
    switch (farbe) {
    case app::Farbe::Knopffläche:
        return palette().color(QPalette::Button);
    case app::Farbe::Blau:
        return Blau;
    case app::Farbe::Rot:
        return Rot;
    case app::Farbe::Fenstertext:
        return palette().color(QPalette::WindowText);
    }
    return Blau;
}

// --- Ansicht ------------------------------------------------------------------

void frmStammlader::TitelSetzen(const QString& text) { setWindowTitle(text); }
QString frmStammlader::Titel() const { return windowTitle(); }

void frmStammlader::StatusSetzen(const QString& text)
{
    m_status = text;
    // A status naming a long path is shortened in its middle; the tooltip holds it whole.
    const int platz = m_lblFrageStatus->contentsRect().width();
    // Status() must not read the label: what stands there may be this shortened form, while
    // m_status holds the full text.
    const QString anzeige = m_lblFrageStatus->fontMetrics().elidedText(text, Qt::ElideMiddle, platz);
    m_lblFrageStatus->setText(anzeige);
    m_lblFrageStatus->setToolTip(anzeige == text ? QString() : text);
}
QString frmStammlader::Status() const { return m_status; }
void frmStammlader::StatusFett(bool fett) { Fett(m_lblFrageStatus, fett); }

void frmStammlader::InfoSetzen(const QString& text)
{
    // The label breaks lines at LF; CR LF from the logic would leave a stray CR.
    QString anzeige = text;
    anzeige.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lblInfoImport->setText(anzeige);
    // Info() returns the text with its original line ends, so the logic gets back exactly what it
    // set.
    m_info = text;
}

QString frmStammlader::Info() const { return m_info; }
void frmStammlader::InfoFett(bool fett) { Fett(m_lblInfoImport, fett); }

// Steps count from 0 to 2. The checked access throws std::out_of_range for others, also for
// negative numbers, which become huge when converted to size_t.
void frmStammlader::SchrittSichtbar(int schritt, bool sichtbar) { m_schritte.at(size_t(schritt))->setVisible(sichtbar); }
void frmStammlader::SchrittFüllung(int schritt, app::Farbe farbe)
{
    m_schritte.at(size_t(schritt))->FüllungSetzen(Farbwert(farbe));
}
void frmStammlader::SchrittRahmen(int schritt, app::Farbe farbe)
{
    m_schritte.at(size_t(schritt))->RahmenSetzen(Farbwert(farbe));
}
void frmStammlader::WartebalkenSichtbar(bool sichtbar) { m_warten->setVisible(sichtbar); }
// Tests the bar's own state. isVisible would also be false while the window itself is not shown.
bool frmStammlader::IstWartebalkenSichtbar() const { return !m_warten->isHidden(); }

void frmStammlader::WartebalkenAnSchritt(int schritt)
{
    // Only the horizontal position changes, to the left edge of the step; the bar keeps its own
    // height and width and covers about half of the step.
    m_warten->move(m_schritte.at(size_t(schritt))->x(), m_warten->y());
    m_warten->raise();
}

void frmStammlader::KnopfText(app::Knopf knopf, const QString& text)
{
    BeschriftungSetzen(Knopf(knopf), text, Zugriffstaste(knopf));
}
void frmStammlader::KnopfSichtbar(app::Knopf knopf, bool sichtbar) { Knopf(knopf)->setVisible(sichtbar); }
void frmStammlader::KnopfAktiv(app::Knopf knopf, bool aktiv)
{
    // Without a delivery there is nothing to start.
    if (knopf == app::Knopf::Starten && m_lieferungFehlt)
        aktiv = false;
    Knopf(knopf)->setEnabled(aktiv);
}
void frmStammlader::KnopfFett(app::Knopf knopf, bool fett) { Fett(Knopf(knopf), fett); }
void frmStammlader::KnopfFokus(app::Knopf knopf) { Knopf(knopf)->setFocus(Qt::OtherFocusReason); }

void frmStammlader::ServerNameSetzen(const QString& text) { m_lblServerName->setText(text); }
QString frmStammlader::ServerName() const { return m_lblServerName->text(); }
void frmStammlader::ServerProtokollSetzen(const QString& text) { m_lblProtokoll->setText(text); }
QString frmStammlader::ServerProtokoll() const { return m_lblProtokoll->text(); }
void frmStammlader::VersionSetzen(const QString& text) { m_lblVersionDX->setText(text); }
void frmStammlader::CorbaSetzen(const QString& text) { m_lblCorbaJaNein->setText(text); }

void frmStammlader::ProtokollzeileAnhängen(const QString& zeile)
{
    m_lstDebug->addItem(zeile);
    // The new line becomes current, which scrolls it into view, but stays unselected.
    m_lstDebug->setCurrentRow(m_lstDebug->count() - 1);
    m_lstDebug->scrollToItem(m_lstDebug->item(m_lstDebug->count() - 1));
    m_lstDebug->clearSelection();
}

QStringList frmStammlader::Protokollzeilen() const
{
    QStringList zeilen;
    zeilen.reserve(m_lstDebug->count());
    for (int i = 0; i < m_lstDebug->count(); ++i)
        zeilen << m_lstDebug->item(i)->text();
    return zeilen;
}

void frmStammlader::VolleHöhe(bool voll)
{
    setFixedHeight(Maß::InnenHöhe(voll ? Maß::VolleHöhe : Maß::KompakteHöhe));
    RTGLogoPositionieren();
    // Tab reaches the list only while it lies inside the window.
    if (!voll && m_lstDebug->hasFocus()) {
        QPushButton* ziel = m_btnStart->isVisible() && m_btnStart->isEnabled() ? m_btnStart : m_cmdDetails;
        ziel->setFocus(Qt::OtherFocusReason);
    }
    m_lstDebug->setFocusPolicy(voll ? Qt::StrongFocus : Qt::NoFocus);
}

void frmStammlader::Minimieren() { showMinimized(); }
void frmStammlader::Wiederherstellen() { showNormal(); }

void frmStammlader::NachVorne()
{
    // A window already on screen skips showNormal and is just raised.
    if (isMinimized() || !isVisible())
        showNormal();
    raise();
    activateWindow();
    // Paints at once instead of waiting for the event loop, so the window is up to date even if
    // the caller goes on working.
    repaint();
}

void frmStammlader::FensterAktiv(bool aktiv) { setEnabled(aktiv); }

// Shows a modal box and returns the answer; the caller waits meanwhile. For a box with a single Ok
// button vorgabe does not influence which button is preselected.
app::Antwort frmStammlader::Meldung(const QString& text, app::Knöpfe knöpfe, app::Symbol symbol, app::Antwort vorgabe)
{
    // Without a visible window the box stands on its own instead of belonging to a hidden parent.
    QMessageBox box(isVisible() ? this : nullptr);
    box.setWindowTitle(QStringLiteral("Stammlader"));
    // Texts like "<ImportStammDaten.kon>" must not be taken for markup.
    box.setTextFormat(Qt::PlainText);
    QString anzeige = text;
    anzeige.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(anzeige);
    switch (symbol) {
    case app::Symbol::Keins:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case app::Symbol::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case app::Symbol::Ausrufezeichen:
        box.setIcon(QMessageBox::Warning);
        break;
    case app::Symbol::Stopp:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (knöpfe == app::Knöpfe::JaNein) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(vorgabe == app::Antwort::Ja ? QMessageBox::Yes : QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }

    // The answerer receives the finished box, so it can inspect text, icon and buttons before it
    // decides.
    const auto gedrückt = m_beantworter ? m_beantworter(box) : QMessageBox::StandardButton(box.exec());
    switch (gedrückt) {
    case QMessageBox::Yes:
        return app::Antwort::Ja;
    case QMessageBox::No:
        return app::Antwort::Nein;
    case QMessageBox::Ok:
        return app::Antwort::Ok;
    default:
        // Covers results other than the three buttons, such as an answerer may return. Pressing
        // Esc in a box with Yes and No does not end here: Qt treats the sole No button as the
        // escape button, so it gives Nein even when vorgabe is Ja.
        return vorgabe;
    }
}

void frmStammlader::EreignisseVerarbeiten()
{
    // User input is handled as well, so clicks and close requests can arrive in the middle of a
    // run. Handlers must therefore expect an import in progress, as LäuftImport lets them check.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void frmStammlader::ProgrammEnde(int code)
{
    // With a hook set this method returns and the caller's code continues; without one it does not
    // return.
    if (m_ende) {
        m_ende(code);
        return;
    }
    // The program ends here, even from inside a run: no further event is handled.
    hide();
    std::fflush(nullptr);
    // Objects on the stack are not destroyed by std::exit, so nothing that must happen at the end
    // may depend on their destructors.
    std::exit(code);
}

// --- events -------------------------------------------------------------------

void frmStammlader::closeEvent(QCloseEvent* ereignis)
{
    // The close box comes from the window system; the program's own closing does not.
    const bool vomBenutzer = ereignis->spontaneous();
    const bool durchlassen = m_steuerung ? m_steuerung->SchließenAnfrage(vomBenutzer) : true;
    ereignis->setAccepted(durchlassen);
}

void frmStammlader::keyPressEvent(QKeyEvent* ereignis)
{
    switch (ereignis->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the focused button; from the list or nowhere it means "Starten".
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b != m_btnStart && b->isVisible() && b->isEnabled()) {
            b->click();
            return;
        }
        // The start button is excluded from the test above and handled here, together with a
        // focused button that is hidden or disabled. The click takes the same path as the mouse,
        // including the hook before starting.
        if (m_btnStart->isVisible() && m_btnStart->isEnabled()) {
            m_btnStart->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape is a shortcut for the button of faulty records while that is usable; it does not
        // close the window.
        if (m_cmdFehlerhafteImporte->isVisible() && m_cmdFehlerhafteImporte->isEnabled()) {
            m_cmdFehlerhafteImporte->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(ereignis);
}

// Handles double-clicks on the watched widgets once a logic is set. Returning true consumes the
// event, so the widget does not process it as well.
bool frmStammlader::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (ereignis->type() == QEvent::MouseButtonDblClick && m_steuerung) {
        if (objekt == m_fraServer) {
            m_steuerung->ServerInfoDoppelklick();
            return true;
        }
        if (objekt == m_lblLieferung) {
            // Going through the action keeps its conditions: nothing happens without a callback or
            // during an import.
            m_lieferungWählen->trigger();
            return true;
        }
        if (objekt == m_lblInfoImport) {
            m_steuerung->InfoDoppelklick();
            return true;
        }
        if (objekt == m_lstDebug->viewport()) {
            m_steuerung->ProtokollDoppelklick();
            return true;
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

} // namespace stammlader::gui
