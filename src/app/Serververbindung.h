#pragma once

#include "Schritte.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace stammlader::server {
class Session;
}

namespace stammlader::app {

class Steuerung;

// The two settings of the client configuration the connection reads.
class ClientKonfiguration {
public:
    virtual ~ClientKonfiguration();
    virtual QString ServerProtokoll() = 0;
    virtual QString ServerName() = 0;
};
// Builds the client configuration anew; errors raise.
using ClientKonfigurationErzeugen = std::function<std::unique_ptr<ClientKonfiguration>()>;

// The technical login the program logs on with.
struct Anmeldedaten {
    QString benutzer;
    QString passwort;
};
// From "Stammlader.ini" in the program's folder, section "Anmeldung", keys
// "Benutzer" and "Passwort" (a password in braces is stored protected);
// "Service" and "8026917" where a key is missing. Errors raise.
Anmeldedaten TechnischeAnmeldungLesen(const QString& programmPfad);

// Names (not paths) of the entries of a folder in the order the file system
// lists them: the ordinary files matching the pattern, or with verzeichnisse
// every sub-folder but "." and "..".
QStringList DirLaden(const QString& sDir, const QString& sDateiMuster, bool bVerzeichnisse = false);

// Connection and login: the command-line way or through the running client,
// then the logon of the session, the CORBA way first where it applies.
class Serververbindung final : public Verbindung {
public:
    Serververbindung(Steuerung& steuerung, ClientKonfigurationErzeugen konfiguration,
                     std::function<Anmeldedaten()> anmeldedaten = {},
                     QString procOrdner = QStringLiteral("/proc"));

    bool ServerVerbinden() override;
    bool GetClientDialog();
    void GetQuilogaIni();
    bool Change2ClientDir();
    bool AnmeldenMitVersuchen(const QString& art, int versuche);
    bool CorbaSessionAnmelden(int versuche);
    bool LocalSessionAnmelden(int versuche);

private:
    std::shared_ptr<server::Session> sessionErzeugen(const QString& programmId);
    // Creates the session, answers whether it may be logged on, logs on.
    bool sessionAnmelden(const QString& programmId, const QString& fehlerPrefix, const QString& art, int versuche,
                         const std::function<bool(server::Session&)>& zulassen = {});
    bool lokalStattNetzweg(const QString& server, const QString& netzKennung);
    bool kommandozeileAuswerten(QString& server, QString& protokoll);
    bool clientProgrammeAktualisieren();
    void bibliothekenKopieren();

    Steuerung& m_s;
    ClientKonfigurationErzeugen m_konfiguration;
    std::function<Anmeldedaten()> m_anmeldedaten;
    QString m_proc;
    QString m_grund;                            // why the last logon failed
    std::shared_ptr<server::Session> m_erzeugt;   // the session the last logon created
};

} // namespace stammlader::app
