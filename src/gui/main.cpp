// stammlader: the window program. The command line is the product's: "/?"
// shows the help box and ends, "S:… P:… L:…" starts the run at once.
#include "Desktopstart.h"
#include "Fehler.h"
#include "FensterStammlader.h"
#include "Importanbindung.h"
#include "Lieferung.h"
#include "Lieferungswahl.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerAnlegen.h"
#include "ServerObjektFabrik.h"
#include "Serververbindung.h"
#include "Symbol.h"
#include "Uebersetzung.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <cstring>

using namespace stammlader;

namespace {

const char* const hilfe = R"(Aufruf: stammlader [KOMMANDOZEILE]
Lädt eine Stammdaten-Lieferung (DXImport.cfg und ImportDaten/ImportStammDaten.kon)
in einen Dextrion Server; das Fenster zeigt Schritte, Fortschritt und Protokoll.

  (leer)                          Fenster; "Starten" beginnt den Import
  S:SERVER P:PROTOKOLL L:ORDNER   Import sofort, Protokolldatei in ORDNER
  /?                              Regeln der Steuerdatei anzeigen
  --help                          diese Hilfe
  --version                       Version

Die Lieferung liegt im Ordner des Programms oder in STAMMLADER_PROGRAMMPFAD.
Ohne Lieferung dort fragt das Fenster nach ihrem Ordner und merkt ihn sich in
$XDG_CONFIG_HOME/stammlader/stammlader.conf; ein Start mit Kommandozeile fragt nie.

Läuft kein Dextrion-Client, fragt "Starten" einmal nach dem Server: dem lokalen
(eine Datei, auf Wunsch mit dem mitgelieferten Katalog angelegt) oder einem
gemeinsamen (PostgreSQL). Die Wahl steht ebenfalls in stammlader.conf; der
Lauf geht dann wie "S:… P:… L:$XDG_STATE_HOME/stammlader". Das Kontextmenü
der Zeile "Lieferung:" wählt Lieferung und Server neu.

Umgebung:
  STAMMLADER_PROGRAMMPFAD  Ordner der Lieferung (statt des Programmordners)
  STAMMLADER_EDITOR        Editor für Details und Protokoll (sonst xdg-open)
  STAMMLADER_LOCALE        en-US statt Deutsch für Zahlen, Daten und Knöpfe
  DEXTRION_SERVER_DB       Datenbank des eingebetteten Servers
)";

} // namespace

int main(int argc, char** argv)
{
    // Answered before any window exists, so they work without a display.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(hilfe, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("stammlader %s\n", STAMMLADER_VERSION);
        return 0;
    }

    QApplication anwendung(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stammlader"));
    QApplication::setDesktopFileName(QStringLiteral("stammlader"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(gui::SymbolBild(64))));
    gui::QtÜbersetzungLaden(anwendung);
    const QString kommandozeile = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    // Started from the desktop without a delivery beside it, the window asks
    // for one; a start with a command line never asks.
    gui::Lieferungswahl wahl;
    const QString gewählt = wahl.Ordner(app::ProgrammOrdner(), kommandozeile.isEmpty());
    const QString ordner = gewählt.isEmpty() ? app::ProgrammOrdner() : gewählt;

    // the embedded server that the local login reaches, and the client's local session
    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);

    gui::frmStammlader fenster;
    app::Programm programm(fenster, fabrik, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                           ordner);
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    fenster.SteuerungSetzen(&programm.steuerung());

    gui::Desktopstart::Serverwege wege;
    wege.vorgaben.lokaleDatei = objektserver::ServerObjektFabrik::StandardPfad();
    wege.vorgaben.katalog = gui::MitgelieferterKatalog(QCoreApplication::applicationDirPath());
    wege.anleger = [](const QString& datei, const QString& katalogDatei) {
        objektserver::ServerAnlegenAusDatei(datei, katalogDatei);
    };
    wege.prüfer = [&fabrik, &fenster](const QString& adresse) -> std::optional<QString> {
        try {
            return app::GemeinsamenServerPrüfen(fabrik, adresse, app::TechnischeAnmeldungLesen(fenster.Lieferung()));
        } catch (const std::exception& e) {
            return Fehlerbeschreibung(e);
        }
    };
    gui::Desktopstart desktop(fenster, programm.steuerung(), wahl, std::move(wege));
    desktop.Einrichten(kommandozeile);

    fenster.LieferungZeigen(ordner);
    if (kommandozeile.isEmpty() && !app::IstLieferung(ordner))
        fenster.LieferungFehlt();
    fenster.Laden(kommandozeile);
    fenster.show();
    return anwendung.exec();
}
