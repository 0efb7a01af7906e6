#pragma once

#include "Verbindungsangabe.h"

#include <QString>

namespace stammlader::objektserver {

// True when the connection leaves this machine (a host other than a Unix
// socket folder, localhost, 127.0.0.1 or ::1) and nothing chose how it is
// secured: not the text, PGSSLMODE or a service. The connection then checks
// the server's certificate and name (sslmode=verify-full).
bool VerschlüsselungVorgeben(const Verbindungsangabe& angabe);

// The server name of InitIP/InitClient as a libpq connection text: a host
// ("dbhost", "dbhost:5433", "[::1]:5433"), a connection text or a URI. The
// database defaults to "dextrion". Raises a server error for an empty name or
// one that carries a password: those come from libpq's own places.
QString NetzVerbindung(const QString& servername);

} // namespace stammlader::objektserver
