#include "Postgres.h"

#include "PgAbfrage.h"
#include "PgTrennprobe.h"
#include "ServerFehler.h"

#include <cstring>
#include <utility>

namespace stammlader::objektserver {

// Writes travel in pipeline mode: queued with a sync per batch, their answers
// read when a caller needs one, or when too many batches are on their way.

void PgDatenbank::einreihen(const QByteArray& name, const std::vector<QByteArray>& werte, const std::vector<char>& nullen)
{
    bereitPrüfen();
    if (m_kopie) {
        // it follows the rows on their way, which it does not name
        m_wartend.push_back({name, werte, nullen});
        if (m_wartend.size() >= StromWartende)
            kopieBeenden();
        return;
    }
    // outside a transaction a failure must be known at once
    if (!imStrom() && PQtransactionStatus(m_conn) != PQTRANS_INTRANS) {
        vorbereitetAusführen(name, werte, nullen);
        return;
    }
    if (!imStrom() && PQenterPipelineMode(m_conn) != 1)
        fehler(nullptr);
    const std::vector<const char*> zeiger = PgParameter(werte, nullen);
    if (PQsendQueryPrepared(m_conn, name.constData(), int(zeiger.size()), zeiger.data(), nullptr, nullptr, 0) != 1) {
        m_stapelFehler = PgMeldung(PQerrorMessage(m_conn));
        scheitern();
    }
    if (++m_gesammelt < SammelGrenze)
        return;
    abschicken();
    // two batches on their way at most: the older one is read while the server works on the newer
    if (m_unterwegs > 1) {
        stapelLesen(nullptr);
        if (!m_stapelFehler.isEmpty())
            scheitern();
    }
}

void PgDatenbank::rundreise()
{
    ++m_rundreisen;
    RundreiseGetan(m_conn);
}

void PgDatenbank::bereitPrüfen() const
{
    if (!m_gescheitert.isEmpty())
        throw serverFehler(ServerFehlernummer::Datenbank, m_gescheitert);
    if (m_conn && PQstatus(m_conn) == CONNECTION_BAD)
        fehler(nullptr);
}

void PgDatenbank::abschicken()
{
    if (m_gesammelt == 0)
        return;
    if (PQpipelineSync(m_conn) != 1) {
        m_stapelFehler = PgMeldung(PQerrorMessage(m_conn));
        scheitern();
    }
    rundreise();
    ++m_unterwegs;
    m_gesammelt = 0;
}

void PgDatenbank::stapelLesen(Ergebnis* lesen)
{
    for (;;) {
        if (PQstatus(m_conn) == CONNECTION_BAD) {
            // nothing more comes: every answer on its way is lost
            if (m_stapelFehler.isEmpty())
                m_stapelFehler = PgMeldung(PQerrorMessage(m_conn));
            m_unterwegs = 0;
            return;
        }
        Ergebnis r(PQgetResult(m_conn));
        if (!r)
            continue;   // the end of one statement's answers
        const ExecStatusType s = PQresultStatus(r.get());
        if (s == PGRES_PIPELINE_SYNC) {
            --m_unterwegs;
            return;
        }
        // a read's own failure is its answer; a write's is the batch's
        if (s == PGRES_FATAL_ERROR && !lesen && m_stapelFehler.isEmpty()) {
            const QString text = PgMeldung(PQresultErrorMessage(r.get()));
            m_stapelFehler = text.isEmpty() ? PgMeldung(PQerrorMessage(m_conn)) : text;
        }
        if (lesen)
            *lesen = std::move(r);
    }
}

PgDatenbank::Ergebnis PgDatenbank::abgleichen(const QByteArray* lesen, const std::vector<QByteArray>* werte,
                                              const std::vector<char>* nullen)
{
    abschicken();
    if (lesen) {
        const std::vector<const char*> zeiger = PgParameter(*werte, *nullen);
        if (PQsendQueryPrepared(m_conn, lesen->constData(), int(zeiger.size()), zeiger.data(), nullptr, nullptr, 0) != 1
            || PQpipelineSync(m_conn) != 1) {
            if (m_stapelFehler.isEmpty())
                m_stapelFehler = PgMeldung(PQerrorMessage(m_conn));
        } else {
            rundreise();
            ++m_unterwegs;
        }
    }
    Ergebnis antwort;
    while (m_unterwegs > 0)
        stapelLesen(lesen && m_unterwegs == 1 ? &antwort : nullptr);
    if (PQstatus(m_conn) == CONNECTION_OK && PQexitPipelineMode(m_conn) != 1 && m_stapelFehler.isEmpty())
        m_stapelFehler = PgMeldung(PQerrorMessage(m_conn));
    if (!m_stapelFehler.isEmpty())
        scheitern();
    for (const QByteArray& name : std::exchange(m_späterFreigeben, {})) {
        PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
        rundreise();
    }
    return antwort;
}

// A queued write failed: the writes after it were not applied either, so the
// whole transaction goes, and the connection takes nothing more; the caller's
// run ends and the next run redoes every file whose journal record is missing.
void PgDatenbank::scheitern()
{
    const QString grund = m_stapelFehler;
    m_stapelFehler.clear();
    if (PQstatus(m_conn) == CONNECTION_BAD)
        m_gescheitert = QStringLiteral("Die Verbindung zum Datenbankserver '%1' ist abgebrochen: %2; "
                                       "die offenen Schreibvorgänge sind nicht gespeichert")
                            .arg(m_ort, grund);
    else
        m_gescheitert = GesammeltGescheitert(grund);
    strömeVerwerfen();
    if (PQstatus(m_conn) == CONNECTION_OK) {
        // answers still on their way are read and dropped before the rollback
        if (m_gesammelt > 0 && PQpipelineSync(m_conn) == 1)
            ++m_unterwegs;
        m_gesammelt = 0;
        while (m_unterwegs > 0 && PQstatus(m_conn) == CONNECTION_OK)
            stapelLesen(nullptr);
        m_stapelFehler.clear();
        m_gesammelt = 0;
        PQexitPipelineMode(m_conn);
        PQclear(PQexec(m_conn, "ROLLBACK"));
        rundreise();
    }
    m_gesammelt = 0;
    m_unterwegs = 0;
    m_späterFreigeben.clear();
    throw serverFehler(ServerFehlernummer::Datenbank, m_gescheitert);
}

} // namespace stammlader::objektserver
