#pragma once

#include "ObjektFabrik.h"

#include <QString>

#include <memory>

namespace stammlader::objektserver {

struct NetzZiel;

// Creates the server session by its program identifier; hands every other
// identifier to the next factory, or fails as the platform does.
class ServerObjektFabrik final : public server::ObjektFabrik {
public:
    // An empty path means the server named by DEXTRION_SERVER_DB, or
    // $XDG_DATA_HOME/dextrion/server.db when that is not set.
    // The database may also be a postgresql:// URI. "QDXProxy.CorbaClient"
    // and "QDXProxy.Session" are the network way to a PostgreSQL server.
    explicit ServerObjektFabrik(QString datenbankPfad = {}, std::shared_ptr<server::ObjektFabrik> weiter = {});
    std::shared_ptr<Objekt> Erzeugen(const QString& programmId) override;
    static QString StandardPfad();

private:
    QString m_pfad;
    std::shared_ptr<server::ObjektFabrik> m_weiter;
    std::shared_ptr<NetzZiel> m_netz;
};

} // namespace stammlader::objektserver
