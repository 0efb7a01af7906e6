#pragma once

#include "KlassenObjekt.h"
#include "ObjektFabrik.h"
#include "Session.h"

#include <memory>

namespace stammlader::server {

// The class object for a class name, through a local proxy where a local
// session asks for one.
std::shared_ptr<KlassenObjekt> KlassenObjektErzeugen(Session& session, const QString& klassenName,
                                                     ObjektFabrik& fabrik);

} // namespace stammlader::server
