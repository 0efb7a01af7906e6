#pragma once

#include "Session.h"

#include <QString>

#include <memory>

namespace stammlader::objektserver {

// Where the network way leads: a libpq connection text, set by the CORBA
// client and read when the network session ("QDXProxy.Session") is created.
struct NetzZiel {
    QString verbindung;   // empty: not set
};

// The server name of InitIP/InitClient as a libpq connection text: a host
// ("dbhost", "dbhost:5433", "[::1]:5433"), a connection text or a URI. The
// database defaults to "dextrion". Raises a server error for an empty name or
// one that carries a password: those come from libpq's own places.
QString NetzVerbindung(const QString& servername);

// The CORBA client ("QDXProxy.CorbaClient"): fixes the server the network
// session logs on to.
class CorbaClient final : public server::Session {
public:
    explicit CorbaClient(std::shared_ptr<NetzZiel> ziel) : m_ziel(std::move(ziel)) {}
    QString KlassenName() const override { return QStringLiteral("CorbaClient"); }
    void InitIP(const QString& protokoll, const QString& server) override;
    void InitClient(const QString& protokoll, const QString& server, const QString& leer) override;

private:
    std::shared_ptr<NetzZiel> m_ziel;
};

} // namespace stammlader::objektserver
