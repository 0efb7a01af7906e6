// stammlader: the window program. The command line is the product's: "/?"
// shows the help box and ends, "S:… P:… L:…" starts the run at once.
#include "FensterStammlader.h"
#include "Importanbindung.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerSession.h"
#include "Symbol.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

using namespace stammlader;

int main(int argc, char** argv)
{
    QApplication anwendung(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stammlader"));
    QApplication::setDesktopFileName(QStringLiteral("stammlader"));
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(gui::SymbolBild(64))));
    const QString kommandozeile = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    // the embedded server that the local login reaches, and the client's local session
    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);

    gui::frmStammlader fenster;
    app::Programm programm(fenster, fabrik, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    fenster.SteuerungSetzen(&programm.steuerung());
    fenster.Laden(kommandozeile);
    fenster.show();
    return anwendung.exec();
}
