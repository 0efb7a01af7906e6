// stammlader-batch: the run of the window program with a console view, for
// unattended use. The command line is the window's, with the console's own
// options before it.
#include "Aufruf.h"
#include "Batch.h"
#include "Importanbindung.h"
#include "Konsolenansicht.h"
#include "Lieferung.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerObjektFabrik.h"
#include "Terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace stammlader;

int main(int argc, char** argv)
{
    QCoreApplication anwendung(argc, argv);
    // Help, version and faulty options touch neither the client nor a server.
    const cli::Aufruf aufruf = cli::AufrufLesen(QCoreApplication::arguments().mid(1));
    if (const std::optional<int> code = cli::OhneLauf(aufruf, stdout, stderr))
        return *code;
    cli::Batchoptionen optionen;
    optionen.vorschau = aufruf.vorschau;
    optionen.änderungen = aufruf.änderungen;
    optionen.bericht = aufruf.bericht;
    optionen.argumente = QCoreApplication::arguments().mid(1);

    // the embedded server that the local login reaches, and the client's local session
    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);

    cli::Konsolenansicht ansicht(stdout, stderr, IstTerminal(stderr));
    // Without STAMMLADER_PROGRAMMPFAD and without a delivery beside the
    // program, the delivery in the working folder, else the window's.
    const QString lieferung = app::LieferungOhneFenster(
        app::ProgrammOrdner(), QDir::currentPath(), !qEnvironmentVariable("STAMMLADER_PROGRAMMPFAD").isEmpty());
    app::Programm programm(ansicht, fabrik, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                           lieferung);
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    return cli::BatchAusführen(programm.steuerung(), ansicht, import, aufruf.kommandozeile, optionen);
}
