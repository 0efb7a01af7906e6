#include "PgTrennprobe.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <vector>

namespace stammlader::objektserver {

void RundreiseGetan(PGconn* verbindung)
{
    static const qint64 nach = qMax(0, qEnvironmentVariableIntValue("DEXTRION_TRENNEN_NACH"));
    static std::atomic<qint64> rundreisen{0};
    if (nach <= 0 || !verbindung || ++rundreisen != nach)
        return;
    // the second connection goes where the first one went, as the same role
    PQconninfoOption* optionen = PQconninfo(verbindung);
    std::vector<const char*> schlüssel;
    std::vector<const char*> werte;
    for (PQconninfoOption* o = optionen; o && o->keyword; ++o) {
        if (o->val && *o->val) {
            schlüssel.push_back(o->keyword);
            werte.push_back(o->val);
        }
    }
    schlüssel.push_back(nullptr);
    werte.push_back(nullptr);
    PGconn* zweite = PQconnectdbParams(schlüssel.data(), werte.data(), 0);
    PQconninfoFree(optionen);
    const QByteArray pid = QByteArray::number(PQbackendPID(verbindung));
    const char* parameter[] = {pid.constData()};
    PGresult* r = PQexecParams(zweite, "SELECT pg_terminate_backend($1::integer, 10000)", 1, nullptr, parameter, nullptr,
                               nullptr, 0);
    const bool beendet = PQresultStatus(r) == PGRES_TUPLES_OK && PQgetvalue(r, 0, 0)[0] == 't';
    std::fprintf(stderr, "Trennprobe: Verbindung nach Rundreise Nr. %lld %s\n", static_cast<long long>(nach),
                 beendet ? "beendet" : "nicht beendet");
    std::fflush(stderr);
    PQclear(r);
    PQfinish(zweite);
}

} // namespace stammlader::objektserver
