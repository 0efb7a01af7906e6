#pragma once

#include "Serverdialog.h"
#include "Serverwahl.h"

#include <QString>

#include <functional>
#include <optional>

namespace stammlader::app {
class Steuerung;
}

namespace stammlader::gui {

class frmStammlader;
class Lieferungswahl;

// The class catalogue the installation ships beside the program's folder
// (<prefix>/share/stammlader/katalog.json for <prefix>/bin); empty when there
// is none.
QString MitgelieferterKatalog(const QString& programmOrdner);

// The window started from the desktop: it works without a running Dextrion
// client. "Starten" then imports into the server the user chose once (local
// or shared, remembered beside the delivery) as the updater's command line
// would; with a client running the client's way stays. The delivery line's
// and the server frame's context menu change both choices.
class Desktopstart {
public:
    struct Serverwege {
        Serverdialog::Vorgaben vorgaben;
        Serverdialog::Anleger anleger;
        Serverdialog::Prüfer prüfer;
    };

    Desktopstart(frmStammlader& fenster, app::Steuerung& steuerung, Lieferungswahl& lieferungswahl, Serverwege wege,
                 QString procOrdner = QStringLiteral("/proc"));

    // Hooks the choices into the window. `kommandozeile` is the program's
    // own: a start with "S:…" keeps it for every run.
    void Einrichten(const QString& kommandozeile);

    // Gets the server dialog as it would be shown and returns its result; by
    // default it runs modally.
    using Dialogbeantworter = std::function<int(Serverdialog&)>;
    void DialogbeantworterSetzen(Dialogbeantworter beantworter) { m_beantworter = std::move(beantworter); }

    // Before "Starten": true when the run may go on.
    bool VorDemStart();
    // Asks for the server; true when one was chosen (and remembered).
    // The next run takes it.
    bool ServerWählen();
    // Asks for another delivery; the window and the next run take it.
    void LieferungWählen();

private:
    void StartenAnbieten();

    frmStammlader& m_fenster;
    app::Steuerung& m_steuerung;
    Lieferungswahl& m_lieferungswahl;
    Serverwege m_wege;
    QString m_proc;
    Dialogbeantworter m_beantworter;
    std::optional<app::Serverwahl> m_wahl;
    bool m_eigeneKommandozeile = false;   // the program was started with a command line
};

} // namespace stammlader::gui
