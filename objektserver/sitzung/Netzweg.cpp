#include "Netzweg.h"

#include "PgVerbindungstext.h"

namespace stammlader::objektserver {

void CorbaClient::InitIP(const QString&, const QString& server)
{
    m_ziel->verbindung.clear();
    m_ziel->verbindung = NetzVerbindung(server);
}

void CorbaClient::InitClient(const QString& protokoll, const QString& server, const QString&)
{
    InitIP(protokoll, server);
}

} // namespace stammlader::objektserver
