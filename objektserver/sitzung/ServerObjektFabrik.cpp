#include "ServerObjektFabrik.h"

#include "Netzweg.h"
#include "ServerFehler.h"
#include "ServerSession.h"
#include "Sitzungshilfen.h"

#include <QDir>

namespace stammlader::objektserver {

using namespace sitzung;

ServerObjektFabrik::ServerObjektFabrik(QString datenbankPfad, std::shared_ptr<server::ObjektFabrik> weiter)
    : m_pfad(std::move(datenbankPfad)), m_weiter(std::move(weiter)), m_netz(std::make_shared<NetzZiel>())
{
}

QString ServerObjektFabrik::StandardPfad()
{
    const QString db = qEnvironmentVariable("DEXTRION_SERVER_DB");
    if (!db.isEmpty())
        return db;
    QString daten = qEnvironmentVariable("XDG_DATA_HOME");
    if (daten.isEmpty())
        daten = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(daten + QStringLiteral("/dextrion/server.db"));
}

std::shared_ptr<Objekt> ServerObjektFabrik::Erzeugen(const QString& programmId)
{
    if (programmId.compare(QLatin1String("quiLOGAComServer.Session"), Qt::CaseInsensitive) == 0)
        return std::make_shared<ServerSession>(m_pfad.isEmpty() ? StandardPfad() : m_pfad);
    if (programmId.compare(QLatin1String("QDXProxy.CorbaClient"), Qt::CaseInsensitive) == 0)
        return std::make_shared<CorbaClient>(m_netz);
    if (programmId.compare(QLatin1String("QDXProxy.Session"), Qt::CaseInsensitive) == 0) {
        if (m_netz->verbindung.isEmpty())
            fehler(ServerFehlernummer::Allgemein,
                   QStringLiteral("Für den Netzweg ist kein Server festgelegt (InitIP oder InitClient)"));
        return std::make_shared<ServerSession>(m_netz->verbindung, Speicherart::Postgres);
    }
    if (m_weiter)
        return m_weiter->Erzeugen(programmId);
    throw Fehler::objektErstellung();
}

} // namespace stammlader::objektserver
