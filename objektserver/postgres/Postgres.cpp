#include "Postgres.h"

#include "PgAbfrage.h"
#include "PgTrennprobe.h"
#include "PgVerbindungstext.h"
#include "ServerFehler.h"

#include <QStringList>
#include <QSysInfo>

#include <cstring>
#include <utility>

namespace stammlader::objektserver {

PgDatenbank::PgDatenbank(const QString& verbindung)
{
    const Verbindungsangabe angabe = VerbindungsangabeLesen(verbindung);
    if (!angabe.gültig())
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Ungültige Angabe des Datenbankservers: %1").arg(angabe.fehler));
    std::vector<QByteArray> texte;
    texte.reserve(angabe.einstellungen.size());
    std::vector<const char*> schlüssel;
    std::vector<const char*> werte;
    bool mitDatenbank = false;
    bool mitZeitgrenze = false;
    for (const auto& [name, wert] : angabe.einstellungen) {
        if (name == "password")
            throw serverFehler(ServerFehlernummer::Datenbank,
                               QStringLiteral("Ein Passwort in der Angabe des Datenbankservers wird nicht angenommen; "
                                              "es gehört nach PGPASSWORD, ~/.pgpass oder in einen PGSERVICE"));
        if (name == "client_encoding")
            continue;
        mitDatenbank = mitDatenbank || name == "dbname";
        mitZeitgrenze = mitZeitgrenze || name == "connect_timeout";
        texte.push_back(wert.toUtf8());
        schlüssel.push_back(name.constData());
        werte.push_back(texte.back().constData());
    }
    if (!mitDatenbank && !qEnvironmentVariableIsSet("PGDATABASE") && !qEnvironmentVariableIsSet("PGSERVICE")) {
        schlüssel.push_back("dbname");
        werte.push_back("dextrion");
    }
    if (!mitZeitgrenze && !qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT")) {
        schlüssel.push_back("connect_timeout");
        werte.push_back("10");
    }
    schlüssel.push_back("client_encoding");
    werte.push_back("UTF8");
    // what the name, PGAPPNAME or a service set wins; this names the workstation otherwise
    const QByteArray anwendung = QStringLiteral("Stammlader %1").arg(QSysInfo::machineHostName()).toUtf8();
    schlüssel.push_back("fallback_application_name");
    werte.push_back(anwendung.constData());
    if (VerschlüsselungVorgeben(angabe)) {
        schlüssel.push_back("sslmode");
        werte.push_back("verify-full");
    }
    schlüssel.push_back(nullptr);
    werte.push_back(nullptr);

    m_conn = PQconnectdbParams(schlüssel.data(), werte.data(), 0);
    rundreise();
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString grund = PgMeldung(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Der Datenbankserver '%1' ist nicht erreichbar: %2")
                               .arg(VerbindungOhneGeheimnis(verbindung), grund));
    }
    m_ort = VerbindungOhneGeheimnis(verbindung);
    if (!mitDatenbank && m_ort.indexOf(QLatin1String("dbname=")) < 0)
        m_ort += QStringLiteral(" dbname=") + QString::fromUtf8(PQdb(m_conn));
    m_ort = m_ort.trimmed();
    const char* kodierung = PQparameterStatus(m_conn, "server_encoding");
    if (!kodierung || std::strcmp(kodierung, "UTF8") != 0) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Die Datenbank '%1' muss als UTF8 angelegt sein (ist %2)")
                               .arg(m_ort, QString::fromUtf8(kodierung ? kodierung : "?")));
    }
}

PgDatenbank::~PgDatenbank()
{
    m_schließen = true;
    cacheLeeren();
    if (m_conn)
        PQfinish(m_conn);   // the server rolls back what is open and drops the session's locks
}

void PgDatenbank::fehler(const PGresult* r) const
{
    if (PQstatus(m_conn) == CONNECTION_BAD)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Die Verbindung zum Datenbankserver '%1' ist abgebrochen: %2")
                               .arg(m_ort, PgMeldung(PQerrorMessage(m_conn))));
    const char* zustand = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = r ? PgMeldung(PQresultErrorMessage(r)) : QString();
    throw serverFehler(ServerFehlernummer::Datenbank,
                       QStringLiteral("Datenbankfehler %1: %2")
                           .arg(QString::fromLatin1(zustand ? zustand : "?"),
                                text.isEmpty() ? PgMeldung(PQerrorMessage(m_conn)) : text));
}

PgDatenbank::Ergebnis PgDatenbank::prüfen(PGresult* r, bool zählen)
{
    Ergebnis e(r);
    if (zählen)
        rundreise();
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fehler(r);
    const char* zeilen = PQcmdTuples(r);
    m_geändert = zeilen && *zeilen ? std::strtoll(zeilen, nullptr, 10) : 0;
    return e;
}

std::unique_ptr<Abfrage> PgDatenbank::vorbereiten(const QByteArray& sql)
{
    warten();
    int anzahl = 0;
    const QByteArray text = platzhalter(sql, anzahl);
    auto it = m_namen.find(sql);
    if (it == m_namen.end()) {
        const QByteArray name = "a" + QByteArray::number(++m_nächsterName);
        prüfen(PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr));
        it = m_namen.emplace(sql, Vorbereitet{name, 0}).first;
    }
    ++it->second.nutzer;
    return PgAbfrageErzeugen(*this, sql, it->second.name, anzahl);
}

void PgDatenbank::nameFreigeben(const QByteArray& sql) noexcept
{
    auto it = m_namen.find(sql);
    if (it == m_namen.end() || --it->second.nutzer > 0)
        return;
    const QByteArray name = it->second.name;
    m_namen.erase(it);
    if (m_schließen || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (beschäftigt()) {
        // queued writes may still name it
        m_späterFreigeben.push_back(name);
        return;
    }
    // keeps the server's side as bounded as the cache
    PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
    rundreise();
}

PgDatenbank::Ergebnis PgDatenbank::vorbereitetAusführen(const QByteArray& name, const std::vector<QByteArray>& werte,
                                                         const std::vector<char>& nullen)
{
    bereitPrüfen();
    if (m_kopie)
        kopieBeenden();
    if (imStrom()) {
        // the read follows the queued writes in the same round trip
        Ergebnis e = abgleichen(&name, &werte, &nullen);
        return prüfen(e.release(), false);   // its round trip is counted
    }
    const std::vector<const char*> zeiger = PgParameter(werte, nullen);
    return prüfen(PQexecPrepared(m_conn, name.constData(), int(zeiger.size()), zeiger.data(), nullptr, nullptr, 0));
}

void PgDatenbank::warten()
{
    bereitPrüfen();
    if (m_kopie)
        kopieBeenden();
    if (imStrom())
        abgleichen();
}

void PgDatenbank::ausführenSchritt(const char* sql)
{
    strömeVor(QByteArray::fromRawData(sql, qsizetype(std::strlen(sql))));
    prüfen(PQexec(m_conn, sql));
}

bool PgDatenbank::inTransaktion() const
{
    if (beschäftigt() || !m_ströme.empty())
        return true;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void PgDatenbank::schreibenBeginnenSchritt() { ausführenSchritt("BEGIN"); }

void PgDatenbank::bestätigenSchritt()
{
    strömeSchreiben();
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        zurücknehmen();
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Datenbankfehler: die Transaktion ist nach einem Fehler zurückgenommen"));
    }
    const Ergebnis e = prüfen(PQexec(m_conn, "COMMIT"));
    // a transaction that failed on the way ends in ROLLBACK, not in an error
    if (std::strcmp(PQcmdStatus(e.get()), "COMMIT") != 0)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Datenbankfehler: die Transaktion wurde zurückgenommen"));
}

void PgDatenbank::zurücknehmen() noexcept
{
    strömeVerwerfen();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (imStrom()) {
        try {
            abgleichen();
        } catch (...) {
            return;   // rolled back already
        }
    }
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    PQclear(PQexec(m_conn, "ROLLBACK"));
    rundreise();
}

} // namespace stammlader::objektserver
