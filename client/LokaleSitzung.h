#pragma once

#include "ObjektFabrik.h"
#include "Session.h"

namespace stammlader::client {

// "quiLOGAComClient.LocalSession": the Dextrion client's local session as a
// program of the same user sees it.
class LokaleSitzung final : public server::Session {
public:
    QString KlassenName() const override;
    QString Version() override;           // fails until a user is logged on
    QString BenutzerKennung() override;   // fails until a user is logged on
    void DialogAbmelden() override;       // logs the client's user off; the client ends
};

// Number of the error the local session raises while no user is logged on.
inline constexpr int KeinBenutzerAngemeldet = 1001;

// Knows "quiLOGAComClient.LocalSession" and hands every other identifier on.
class ClientObjektFabrik final : public server::ObjektFabrik {
public:
    explicit ClientObjektFabrik(server::ObjektFabrik& weiter) : m_weiter(weiter) {}
    std::shared_ptr<Objekt> Erzeugen(const QString& programmId) override;

private:
    server::ObjektFabrik& m_weiter;
};

} // namespace stammlader::client
