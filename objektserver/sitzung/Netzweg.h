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
