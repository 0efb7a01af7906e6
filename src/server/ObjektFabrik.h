#pragma once

#include "Wert.h"

#include <QString>

#include <memory>

namespace stammlader::server {

// Creates objects by program identifier ("quiLOGAComServer.Session",
// "QDXProxy.Verfahren", ...). An identifier that is not installed raises
// error 429, as the platform does.
class ObjektFabrik {
public:
    virtual ~ObjektFabrik();
    virtual std::shared_ptr<Objekt> Erzeugen(const QString& programmId) = 0;
};

// Knows no identifier at all.
class LeereObjektFabrik final : public ObjektFabrik {
public:
    std::shared_ptr<Objekt> Erzeugen(const QString& programmId) override;
};

} // namespace stammlader::server
