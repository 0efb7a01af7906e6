// stammlader-batch: the run of the window program with a console view, for
// unattended use. The command line is the window's.
#include "Batch.h"
#include "Importanbindung.h"
#include "Konsolenansicht.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerSession.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace stammlader;

int main(int argc, char** argv)
{
    QCoreApplication anwendung(argc, argv);
    const QString kommandozeile = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));

    // the embedded server that the local login reaches, and the client's local session
    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);

    cli::Konsolenansicht ansicht(stdout, stderr, ::isatty(::fileno(stderr)) != 0);
    app::Programm programm(ansicht, fabrik, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    return cli::BatchAusführen(programm.steuerung(), ansicht, kommandozeile);
}
