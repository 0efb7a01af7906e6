#pragma once

#include "Ansicht.h"

#include <QMessageBox>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;

namespace stammlader::app {
class Steuerung;
}

namespace stammlader::gui {

class ProtokollListe;
class Rechteck;

// Window measures in twips as designed; 15 twips make a pixel.
namespace Maß {
inline constexpr int TwipsProPixel = 15;
inline constexpr int Breite = 8970;
inline constexpr int Höhe = 4965;
// What a fixed single border and the caption add around the inner area, in
// pixels; the design measures include them, the toolkit's sizes do not.
inline constexpr int RahmenPixel = 2;
inline constexpr int TitelPixel = 22;
// Compact: the window ends below the row of buttons; full: below the protocol frame.
inline constexpr int KompakteHöhe = 1590 + 375 + 510;
inline constexpr int VolleHöhe = 3180 + 1665 + 450;
inline constexpr int LogoOben = -30;
inline constexpr int LogoLinks = -30;
inline constexpr int LogoBreite = 100;
inline constexpr int ProtokollUmfang = 8535;   // the list's width in twips, taken as pixels

inline constexpr int Pixel(int twips) { return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15); }
// Inner size in pixels of a window whose outer size is given in twips.
inline constexpr int InnenBreite(int twips) { return Pixel(twips) - 2 * RahmenPixel; }
inline constexpr int InnenHöhe(int twips) { return Pixel(twips) - 2 * RahmenPixel - TitelPixel; }
} // namespace Mass

// The fixed-pitch fonts the protocol list takes, the first installed one.
QStringList FestbreitenFamilien();

// The program's one window. It shows what the logic tells it through Ansicht
// and hands every click, double-click and close request to the logic.
class frmStammlader : public QWidget, public app::Ansicht {
public:
    explicit frmStammlader(QWidget* eltern = nullptr);
    ~frmStammlader() override;

    void SteuerungSetzen(app::Steuerung* steuerung) { m_steuerung = steuerung; }

    // Window load: centres the window, sets the list's extent, then runs the
    // logic's start-up with the command line.
    void Laden(const QString& kommandozeile);

    // Shows the folder of the delivery the run works on; enables "Starten"
    // again after LieferungFehlt.
    void LieferungZeigen(const QString& ordner);
    QString Lieferung() const { return m_lieferung; }
    // No delivery was chosen: the line says so and "Starten" stays disabled.
    void LieferungFehlt();

    // What the two choices of the delivery line's and the server frame's
    // context menu do ("Lieferung wählen …", "Server wählen …"); a
    // double-click on the delivery line chooses the delivery. Offered only
    // while no run is in progress.
    void WahlenSetzen(std::function<void()> lieferung, std::function<void()> server);
    QAction* LieferungWählenAktion() const { return m_lieferungWählen; }
    QAction* ServerWählenAktion() const { return m_serverWählen; }
    // Asked before "Starten" reaches the logic; false leaves the click unanswered.
    void VorDemStartSetzen(std::function<bool()> prüfung) { m_vorDemStart = std::move(prüfung); }

    // Lays out the brand stripe along the inner height.
    void RTGLogoPositionieren();

    // Answers message boxes instead of the user (tests). Gets the box as it
    // would be shown and returns the button pressed.
    using Meldungsbeantworter = std::function<QMessageBox::StandardButton(QMessageBox&)>;
    void MeldungsbeantworterSetzen(Meldungsbeantworter beantworter) { m_beantworter = std::move(beantworter); }
    // What ends the program; by default the process ends at once.
    void ProgrammEndeSetzen(std::function<void(int)> ende) { m_ende = std::move(ende); }

    // The controls, for tests and screenshots.
    QPushButton* Knopf(app::Knopf knopf) const;
    Rechteck* Schritt(int n) const { return m_schritte.at(size_t(n)); }
    Rechteck* Wartebalken() const { return m_warten; }
    Rechteck* Logo(int n) const { return m_logo.at(size_t(n)); }
    QGroupBox* ServerRahmen() const { return m_fraServer; }
    QLabel* InfoZeile() const { return m_lblInfoImport; }
    QLabel* StatusZeile() const { return m_lblFrageStatus; }
    QLabel* LieferungsZeile() const { return m_lblLieferung; }
    ProtokollListe* Protokoll() const { return m_lstDebug; }

    // --- Ansicht
    void TitelSetzen(const QString& text) override;
    QString Titel() const override;
    void StatusSetzen(const QString& text) override;
    QString Status() const override;
    void StatusFett(bool fett) override;
    void InfoSetzen(const QString& text) override;
    QString Info() const override;
    void InfoFett(bool fett) override;
    void SchrittSichtbar(int schritt, bool sichtbar) override;
    void SchrittFüllung(int schritt, app::Farbe farbe) override;
    void SchrittRahmen(int schritt, app::Farbe farbe) override;
    void WartebalkenSichtbar(bool sichtbar) override;
    bool IstWartebalkenSichtbar() const override;
    void WartebalkenAnSchritt(int schritt) override;
    void KnopfText(app::Knopf knopf, const QString& text) override;
    void KnopfSichtbar(app::Knopf knopf, bool sichtbar) override;
    void KnopfAktiv(app::Knopf knopf, bool aktiv) override;
    void KnopfFett(app::Knopf knopf, bool fett) override;
    void KnopfFokus(app::Knopf knopf) override;
    void ServerNameSetzen(const QString& text) override;
    QString ServerName() const override;
    void ServerProtokollSetzen(const QString& text) override;
    QString ServerProtokoll() const override;
    void VersionSetzen(const QString& text) override;
    void CorbaSetzen(const QString& text) override;
    void ProtokollzeileAnhängen(const QString& zeile) override;
    QStringList Protokollzeilen() const override;
    void VolleHöhe(bool voll) override;
    void Minimieren() override;
    void Wiederherstellen() override;
    void NachVorne() override;
    void FensterAktiv(bool aktiv) override;
    app::Antwort Meldung(const QString& text, app::Knöpfe knöpfe, app::Symbol symbol, app::Antwort vorgabe) override;
    void EreignisseVerarbeiten() override;
    void ProgrammEnde(int code) override;

protected:
    void closeEvent(QCloseEvent* ereignis) override;
    void keyPressEvent(QKeyEvent* ereignis) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    QColor Farbwert(app::Farbe farbe) const;
    void Aufbauen();
    void KontextmenüZeigen(QWidget* quelle, const QPoint& ort);
    bool LäuftImport() const;

    app::Steuerung* m_steuerung = nullptr;
    Meldungsbeantworter m_beantworter;
    std::function<void(int)> m_ende;

    QGroupBox* m_fraImport = nullptr;
    QLabel* m_lblLieferung = nullptr;
    QString m_lieferung;
    bool m_lieferungFehlt = false;
    QAction* m_lieferungWählen = nullptr;
    QAction* m_serverWählen = nullptr;
    std::function<void()> m_lieferungWahl;
    std::function<void()> m_serverWahl;
    std::function<bool()> m_vorDemStart;
    QLabel* m_lblFrageStatus = nullptr;
    QString m_status;   // as set, before shortening
    std::array<Rechteck*, 3> m_schritte{};
    Rechteck* m_warten = nullptr;
    QLabel* m_lblInfoImport = nullptr;
    QString m_info;   // as set, line ends included
    QPushButton* m_cmdDetails = nullptr;
    QPushButton* m_cmdFehlerhafteImporte = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QGroupBox* m_fraServer = nullptr;
    QLabel* m_lblServerName = nullptr;
    QLabel* m_lblProtokoll = nullptr;
    QLabel* m_lblVersionDX = nullptr;
    QLabel* m_lblCorbaJaNein = nullptr;
    QGroupBox* m_fraProto = nullptr;
    ProtokollListe* m_lstDebug = nullptr;
    std::array<Rechteck*, 3> m_logo{};
    // Stripe geometry in twips, kept apart from the rounded pixels.
    std::array<int, 3> m_logoOben{};
    std::array<int, 3> m_logoHöhe{};
};

} // namespace stammlader::gui
