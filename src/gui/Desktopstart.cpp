#include "Desktopstart.h"

#include "FensterStammlader.h"
#include "Lieferung.h"
#include "Lieferungswahl.h"
#include "Steuerung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stammlader::gui {

QString MitgelieferterKatalog(const QString& programmOrdner)
{
    const QFileInfo katalog(programmOrdner + QStringLiteral("/../share/stammlader/katalog.json"));
    return katalog.isFile() ? katalog.canonicalFilePath() : QString();
}

Desktopstart::Desktopstart(frmStammlader& fenster, app::Steuerung& steuerung, Lieferungswahl& lieferungswahl,
                           Serverwege wege, QString procOrdner)
    : m_fenster(fenster), m_steuerung(steuerung), m_lieferungswahl(lieferungswahl), m_wege(std::move(wege)),
      m_proc(std::move(procOrdner))
{
}

void Desktopstart::Einrichten(const QString& kommandozeile)
{
    // Any other command line is only logged; "Starten" then goes as without one.
    m_eigeneKommandozeile = kommandozeile.startsWith(QStringLiteral("S:"));
    m_fenster.WahlenSetzen([this] { LieferungWählen(); },
                           [this] {
                               if (ServerWählen())
                                   StartenAnbieten();
                           });
    m_fenster.VorDemStartSetzen([this] { return VorDemStart(); });
}

bool Desktopstart::VorDemStart()
{
    if (m_eigeneKommandozeile)
        return true;
    if (app::ClientLäuft(m_proc)) {
        m_steuerung.KommandozeileÜbernehmen(QString());
        return true;
    }
    if (!m_wahl)
        m_wahl = app::GemerkterServer();
    if (!m_wahl && !ServerWählen())
        return false;
    const std::optional<app::Serverwahl>& wahl = m_wahl;
    // The local way of the command line opens DEXTRION_SERVER_DB.
    if (wahl->art == app::Serverwahl::Art::Lokal)
        qputenv("DEXTRION_SERVER_DB", QFile::encodeName(wahl->adresse));
    const QString protokolle = app::Protokollordner();
    // The run writes its protocol file there only when the folder exists.
    QDir().mkpath(protokolle);
    m_steuerung.KommandozeileÜbernehmen(app::KommandozeileFür(*wahl, protokolle));
    return true;
}

bool Desktopstart::ServerWählen()
{
    Serverdialog dialog(m_wege.vorgaben, m_wege.anleger, m_wege.prüfer, m_wahl ? m_wahl : app::GemerkterServer(),
                        m_fenster.isVisible() ? &m_fenster : nullptr);
    const int ergebnis = m_beantworter ? m_beantworter(dialog) : dialog.exec();
    if (ergebnis != QDialog::Accepted)
        return false;
    m_wahl = dialog.Wahl();
    // A choice that cannot be kept still holds while the window is open.
    app::ServerMerken(*m_wahl);
    return true;
}

void Desktopstart::LieferungWählen()
{
    const QString bisher = m_fenster.Lieferung();
    const QString start = !bisher.isEmpty() && QFileInfo(bisher).isDir() ? bisher : QDir::homePath();
    const QString neu = m_lieferungswahl.Fragen(start);
    if (neu.isEmpty())
        return;
    m_fenster.LieferungZeigen(neu);
    m_steuerung.LieferungWechseln(neu);
    StartenAnbieten();
}

void Desktopstart::StartenAnbieten()
{
    // A new choice is a new start, also after a run that hid the button.
    m_fenster.KnopfText(app::Knopf::Starten, QStringLiteral("Starten"));
    m_fenster.KnopfFett(app::Knopf::Starten, true);
    m_fenster.KnopfSichtbar(app::Knopf::Starten, true);
    m_fenster.KnopfAktiv(app::Knopf::Starten, true);
}

} // namespace stammlader::gui
