#pragma once

#include <QString>

#include <optional>

namespace stammlader::client {

// The client's logon as it publishes it for the programs of its user: one
// runtime file per user, mode 0600, in a folder only the user can enter.
struct ClientAnmeldung {
    qint64 prozess = 0;   // the client process that owns the logon
    QString benutzer;
    QString version;
};

inline constexpr char16_t ClientVersion[] = u"3.24.0.1";

QString AnmeldungsDatei();

// Publishes the logon; errors raise.
void AnmeldungVeröffentlichen(const ClientAnmeldung& anmeldung);

// The logon of a client that still runs; nothing when no user is logged on,
// the file is damaged or its client is gone.
std::optional<ClientAnmeldung> AnmeldungLesen();

// Withdraws the logon of this client process; false when it was not the
// published one.
bool AnmeldungZurückziehen(qint64 prozess);

} // namespace stammlader::client
