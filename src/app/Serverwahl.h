#pragma once

#include <QString>

#include <optional>

namespace stammlader::server {
class ObjektFabrik;
}

namespace stammlader::app {

struct Anmeldedaten;

// The server a window without a running client imports into: the local
// server (a database file on this machine) or a shared server (a host, a
// connection text or a postgresql:// URI).
struct Serverwahl {
    enum class Art { Lokal, Gemeinsam };
    Art art = Art::Lokal;
    QString adresse;   // the file of the local server, or the shared server's address

    friend bool operator==(const Serverwahl&, const Serverwahl&) = default;
};

// Kept beside the remembered delivery; nothing when none was chosen yet.
std::optional<Serverwahl> GemerkterServer();
bool ServerMerken(const Serverwahl& wahl);

// Where the window's runs without a client write their protocol files:
// $XDG_STATE_HOME/stammlader.
QString Protokollordner();

// The command line of the updater's form that runs with this server: the
// local server the local way, the shared one the network way.
QString KommandozeileFür(const Serverwahl& wahl, const QString& protokollordner);

// Tries a shared server at once: logs on the network way as a run would and
// off again. The reason when it fails, nothing when it works.
std::optional<QString> GemeinsamenServerPrüfen(server::ObjektFabrik& fabrik, const QString& adresse,
                                                const Anmeldedaten& anmeldung);

// True when a Dextrion client runs on this machine; then the window takes
// the client's connection as a workstation does.
bool ClientLäuft(const QString& procOrdner = QStringLiteral("/proc"));

} // namespace stammlader::app
