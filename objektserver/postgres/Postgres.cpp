#include "Postgres.h"

#include "PgTrennprobe.h"
#include "ServerFehler.h"
#include "Verbindungsangabe.h"
#include "Werte.h"

#include <QStringList>
#include <QSysInfo>

#include <cstring>
#include <utility>

namespace stammlader::objektserver {

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text).trimmed(); }

// "?" placeholders become "$1", "$2", ...; quoted texts and names stay as they are.
QByteArray platzhalter(const QByteArray& sql, int& anzahl)
{
    QByteArray aus;
    aus.reserve(sql.size() + 16);
    anzahl = 0;
    char zitat = 0;
    for (const char c : sql) {
        if (zitat) {
            if (c == zitat)
                zitat = 0;
            aus += c;
        } else if (c == '\'' || c == '"') {
            zitat = c;
            aus += c;
        } else if (c == '?') {
            aus += '$';
            aus += QByteArray::number(++anzahl);
        } else {
            aus += c;
        }
    }
    return aus;
}

class PgAbfrage final : public Abfrage {
public:
    PgAbfrage(PgDatenbank& db, QByteArray sql, QByteArray name, int parameter)
        : m_db(db), m_sql(std::move(sql)), m_name(std::move(name)), m_werte(size_t(parameter)),
          m_nullen(size_t(parameter), 1)
    {
    }
    ~PgAbfrage() override { m_db.nameFreigeben(m_sql); }

    void binden(int index, qint64 wert) override { setzen(index, QByteArray::number(wert)); }
    void binden(int index, double wert) override { setzen(index, QByteArray::number(wert, 'g', 17)); }
    void binden(int index, const QString& wert) override
    {
        textSetzen(index, wert.toUtf8());
        m_langerText = m_langerText || wert.size() >= LangerText;
    }
    void bindenUtf8(int index, const QByteArray& utf8) override
    {
        textSetzen(index, utf8);
        m_langerText = true;
    }
    void bindenNull(int index) override
    {
        pruefeIndex(index);
        m_nullen[size_t(index - 1)] = 1;
    }

    bool schritt() override
    {
        if (!m_ergebnis) {
            m_ergebnis = m_db.vorbereitetAusfuehren(m_name, m_werte, m_nullen);
            m_zeile = -1;
        }
        ++m_zeile;
        return m_zeile < PQntuples(m_ergebnis.get());
    }
    void ausfuehren() override
    {
        m_ergebnis = m_db.vorbereitetAusfuehren(m_name, m_werte, m_nullen);
        m_ergebnis.reset();
    }
    void einreihen() override
    {
        m_ergebnis.reset();
        m_db.einreihen(m_name, m_werte, m_nullen);
    }
    void zuruecksetzen() override
    {
        m_ergebnis.reset();
        m_zeile = -1;
        // a long text is not kept in the cache until the next use
        if (std::exchange(m_langerText, false))
            for (QByteArray& w : m_werte)
                w = QByteArray();
    }

    bool istNull(int spalte) const override { return PQgetisnull(m_ergebnis.get(), m_zeile, spalte) != 0; }
    qint64 ganzzahl(int spalte) const override { return roh(spalte).toLongLong(); }
    double gleitkomma(int spalte) const override { return roh(spalte).toDouble(); }
    QString text(int spalte) const override
    {
        return QString::fromUtf8(PQgetvalue(m_ergebnis.get(), m_zeile, spalte),
                                 PQgetlength(m_ergebnis.get(), m_zeile, spalte));
    }

private:
    void pruefeIndex(int index) const
    {
        if (index < 1 || size_t(index) > m_werte.size())
            throw serverFehler(ServerFehlernummer::Datenbank,
                               QStringLiteral("Datenbankfehler: Parameter %1 gibt es nicht").arg(index));
    }
    // PostgreSQL's texts end at the character 0
    void textSetzen(int index, QByteArray utf8)
    {
        if (utf8.contains('\0'))
            throw serverFehler(ServerFehlernummer::Daten,
                               QStringLiteral("Ein Text mit dem Zeichen 0 kann nicht gespeichert werden"));
        setzen(index, std::move(utf8));
    }
    void setzen(int index, QByteArray wert)
    {
        pruefeIndex(index);
        m_werte[size_t(index - 1)] = std::move(wert);
        m_nullen[size_t(index - 1)] = 0;
    }
    // locale-independent readings of the text form
    QByteArray roh(int spalte) const
    {
        return QByteArray::fromRawData(PQgetvalue(m_ergebnis.get(), m_zeile, spalte),
                                       PQgetlength(m_ergebnis.get(), m_zeile, spalte));
    }

    PgDatenbank& m_db;
    QByteArray m_sql;
    QByteArray m_name;
    std::vector<QByteArray> m_werte;
    std::vector<char> m_nullen;
    PgDatenbank::Ergebnis m_ergebnis;
    int m_zeile = -1;
    bool m_langerText = false;
};

bool LokalerHost(const QString& host)
{
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'))
           || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

} // namespace

bool VerschluesselungVorgeben(const Verbindungsangabe& angabe)
{
    if (angabe.hat("sslmode") || angabe.hat("service") || qEnvironmentVariableIsSet("PGSSLMODE")
        || qEnvironmentVariableIsSet("PGSERVICE"))
        return false;
    const QString host = angabe.hat("host") ? angabe.wert("host") : qEnvironmentVariable("PGHOST");
    const QString adresse = angabe.hat("hostaddr") ? angabe.wert("hostaddr") : qEnvironmentVariable("PGHOSTADDR");
    for (const QString& h : (host + QLatin1Char(',') + adresse).split(QLatin1Char(',')))
        if (!LokalerHost(h.trimmed()))
            return true;
    return false;
}

PgDatenbank::PgDatenbank(const QString& verbindung)
{
    const Verbindungsangabe angabe = VerbindungsangabeLesen(verbindung);
    if (!angabe.gültig())
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Ungültige Angabe des Datenbankservers: %1").arg(angabe.fehler));
    std::vector<QByteArray> texte;
    texte.reserve(angabe.einstellungen.size());
    std::vector<const char*> schluessel;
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
        schluessel.push_back(name.constData());
        werte.push_back(texte.back().constData());
    }
    if (!mitDatenbank && !qEnvironmentVariableIsSet("PGDATABASE") && !qEnvironmentVariableIsSet("PGSERVICE")) {
        schluessel.push_back("dbname");
        werte.push_back("dextrion");
    }
    if (!mitZeitgrenze && !qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT")) {
        schluessel.push_back("connect_timeout");
        werte.push_back("10");
    }
    schluessel.push_back("client_encoding");
    werte.push_back("UTF8");
    // what the name, PGAPPNAME or a service set wins; this names the workstation otherwise
    const QByteArray anwendung = QStringLiteral("Stammlader %1").arg(QSysInfo::machineHostName()).toUtf8();
    schluessel.push_back("fallback_application_name");
    werte.push_back(anwendung.constData());
    if (VerschluesselungVorgeben(angabe)) {
        schluessel.push_back("sslmode");
        werte.push_back("verify-full");
    }
    schluessel.push_back(nullptr);
    werte.push_back(nullptr);

    m_conn = PQconnectdbParams(schluessel.data(), werte.data(), 0);
    rundreise();
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString grund = utf8(PQerrorMessage(m_conn));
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
    m_schliessen = true;
    cacheLeeren();
    if (m_conn)
        PQfinish(m_conn);   // the server rolls back what is open and drops the session's locks
}

void PgDatenbank::fehler(const PGresult* r) const
{
    if (PQstatus(m_conn) == CONNECTION_BAD)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Die Verbindung zum Datenbankserver '%1' ist abgebrochen: %2")
                               .arg(m_ort, utf8(PQerrorMessage(m_conn))));
    const char* zustand = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = r ? utf8(PQresultErrorMessage(r)) : QString();
    throw serverFehler(ServerFehlernummer::Datenbank,
                       QStringLiteral("Datenbankfehler %1: %2")
                           .arg(QString::fromLatin1(zustand ? zustand : "?"),
                                text.isEmpty() ? utf8(PQerrorMessage(m_conn)) : text));
}

PgDatenbank::Ergebnis PgDatenbank::pruefen(PGresult* r, bool zaehlen)
{
    Ergebnis e(r);
    if (zaehlen)
        rundreise();
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fehler(r);
    const char* zeilen = PQcmdTuples(r);
    m_geaendert = zeilen && *zeilen ? std::strtoll(zeilen, nullptr, 10) : 0;
    return e;
}

std::unique_ptr<Abfrage> PgDatenbank::vorbereiten(const QByteArray& sql)
{
    bereitPruefen();
    if (imStrom())
        abgleichen();
    int anzahl = 0;
    const QByteArray text = platzhalter(sql, anzahl);
    auto it = m_namen.find(sql);
    if (it == m_namen.end()) {
        const QByteArray name = "a" + QByteArray::number(++m_naechsterName);
        pruefen(PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr));
        it = m_namen.emplace(sql, Vorbereitet{name, 0}).first;
    }
    ++it->second.nutzer;
    return std::make_unique<PgAbfrage>(*this, sql, it->second.name, anzahl);
}

void PgDatenbank::nameFreigeben(const QByteArray& sql) noexcept
{
    auto it = m_namen.find(sql);
    if (it == m_namen.end() || --it->second.nutzer > 0)
        return;
    const QByteArray name = it->second.name;
    m_namen.erase(it);
    if (m_schliessen || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (imStrom()) {
        // queued writes may still name it
        m_spaeterFreigeben.push_back(name);
        return;
    }
    // keeps the server's side as bounded as the cache
    PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
    rundreise();
}

PgDatenbank::Ergebnis PgDatenbank::vorbereitetAusfuehren(const QByteArray& name, const std::vector<QByteArray>& werte,
                                                         const std::vector<char>& nullen)
{
    bereitPruefen();
    if (imStrom()) {
        // the read follows the queued writes in the same round trip
        Ergebnis e = abgleichen(&name, &werte, &nullen);
        return pruefen(e.release(), false);   // its round trip is counted
    }
    std::vector<const char*> zeiger(werte.size());
    for (size_t i = 0; i < werte.size(); ++i)
        zeiger[i] = nullen[i] ? nullptr : werte[i].constData();
    return pruefen(PQexecPrepared(m_conn, name.constData(), int(zeiger.size()), zeiger.data(), nullptr, nullptr, 0));
}

void PgDatenbank::einreihen(const QByteArray& name, const std::vector<QByteArray>& werte, const std::vector<char>& nullen)
{
    bereitPruefen();
    // outside a transaction a failure must be known at once
    if (!imStrom() && PQtransactionStatus(m_conn) != PQTRANS_INTRANS) {
        vorbereitetAusfuehren(name, werte, nullen);
        return;
    }
    if (!imStrom() && PQenterPipelineMode(m_conn) != 1)
        fehler(nullptr);
    std::vector<const char*> zeiger(werte.size());
    for (size_t i = 0; i < werte.size(); ++i)
        zeiger[i] = nullen[i] ? nullptr : werte[i].constData();
    if (PQsendQueryPrepared(m_conn, name.constData(), int(zeiger.size()), zeiger.data(), nullptr, nullptr, 0) != 1) {
        m_stapelFehler = utf8(PQerrorMessage(m_conn));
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

void PgDatenbank::bereitPruefen() const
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
        m_stapelFehler = utf8(PQerrorMessage(m_conn));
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
                m_stapelFehler = utf8(PQerrorMessage(m_conn));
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
            const QString text = utf8(PQresultErrorMessage(r.get()));
            m_stapelFehler = text.isEmpty() ? utf8(PQerrorMessage(m_conn)) : text;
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
        std::vector<const char*> zeiger(werte->size());
        for (size_t i = 0; i < werte->size(); ++i)
            zeiger[i] = (*nullen)[i] ? nullptr : (*werte)[i].constData();
        if (PQsendQueryPrepared(m_conn, lesen->constData(), int(zeiger.size()), zeiger.data(), nullptr, nullptr, 0) != 1
            || PQpipelineSync(m_conn) != 1) {
            if (m_stapelFehler.isEmpty())
                m_stapelFehler = utf8(PQerrorMessage(m_conn));
        } else {
            rundreise();
            ++m_unterwegs;
        }
    }
    Ergebnis antwort;
    while (m_unterwegs > 0)
        stapelLesen(lesen && m_unterwegs == 1 ? &antwort : nullptr);
    if (PQstatus(m_conn) == CONNECTION_OK && PQexitPipelineMode(m_conn) != 1 && m_stapelFehler.isEmpty())
        m_stapelFehler = utf8(PQerrorMessage(m_conn));
    if (!m_stapelFehler.isEmpty())
        scheitern();
    for (const QByteArray& name : std::exchange(m_spaeterFreigeben, {})) {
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
    m_spaeterFreigeben.clear();
    throw serverFehler(ServerFehlernummer::Datenbank, m_gescheitert);
}

void PgDatenbank::ausfuehren(const char* sql)
{
    bereitPruefen();
    if (imStrom())
        abgleichen();
    pruefen(PQexec(m_conn, sql));
}

bool PgDatenbank::inTransaktion() const
{
    if (imStrom())
        return true;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void PgDatenbank::schreibenBeginnen() { ausfuehren("BEGIN"); }

void PgDatenbank::bestaetigen()
{
    bereitPruefen();
    if (imStrom())
        abgleichen();
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        zuruecknehmen();
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Datenbankfehler: die Transaktion ist nach einem Fehler zurückgenommen"));
    }
    const Ergebnis e = pruefen(PQexec(m_conn, "COMMIT"));
    // a transaction that failed on the way ends in ROLLBACK, not in an error
    if (std::strcmp(PQcmdStatus(e.get()), "COMMIT") != 0)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Datenbankfehler: die Transaktion wurde zurückgenommen"));
}

void PgDatenbank::zuruecknehmen() noexcept
{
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

QString PgDatenbank::spaltenTyp(Spaltenart art) const
{
    switch (art) {
    case Spaltenart::Ganzzahl:
        return QStringLiteral("BIGINT");
    case Spaltenart::Gleitkomma:
        return QStringLiteral("DOUBLE PRECISION");
    case Spaltenart::Text:
        // byte order: the same order and equality as the embedded server, whatever the database's locale
        return QStringLiteral("TEXT COLLATE \"C\"");
    case Spaltenart::Schluessel:
        return QStringLiteral("BIGINT PRIMARY KEY");
    case Spaltenart::LaufendeNummer:
        return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    return {};
}

// By exact name in the catalogue of the schema: information_schema's name
// columns are cut to 63 bytes as well, so a longer name would find another
// table.
bool PgDatenbank::tabelleExistiert(const QString& tabelle)
{
    Anweisung a = anweisung(QByteArrayLiteral("SELECT count(*) FROM pg_catalog.pg_class c "
                                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                              "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                                              "AND c.relname::text = ?"));
    a.binden(1, tabelle);
    a.schritt();
    return a.ganzzahl(0) > 0;
}

std::set<QString> PgDatenbank::spaltenVon(const QString& tabelle)
{
    std::set<QString> spalten;
    Anweisung a = anweisung(QByteArrayLiteral("SELECT a.attname::text FROM pg_catalog.pg_attribute a "
                                              "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                              "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                                              "AND c.relname::text = ? AND a.attnum > 0 AND NOT a.attisdropped"));
    a.binden(1, tabelle);
    while (a.schritt())
        spalten.insert(a.text(0).toLower());
    return spalten;
}

// An advisory lock of the session: the server drops it when the connection
// ends, however the holder's process ends. One key per database and schema.
bool PgDatenbank::importSperreVersuchen()
{
    Anweisung a = anweisung(QByteArrayLiteral(
        "SELECT pg_try_advisory_lock(hashtextextended('dextrion-import ' || current_database() || '.' || "
        "coalesce(current_schema(), ''), 0))"));
    a.schritt();
    return a.text(0) == QLatin1String("t");
}

// Names, addresses and times of other roles' sessions need pg_read_all_stats;
// without it the program's name is all there is.
QString PgDatenbank::importSperreInhaber()
{
    Anweisung a = anweisung(QByteArrayLiteral(
        "SELECT a.application_name, a.usename, host(a.client_addr), "
        "to_char(a.backend_start, 'DD.MM.YYYY HH24:MI:SS'), a.state, "
        "to_char(a.state_change, 'DD.MM.YYYY HH24:MI:SS') "
        "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.database = "
        "(SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND ((l.classid::bigint << 32) | l.objid::bigint) = hashtextextended('dextrion-import ' || "
        "current_database() || '.' || coalesce(current_schema(), ''), 0) LIMIT 1"));
    if (!a.schritt())
        return QString();
    auto feld = [&a](int spalte) { return a.istNull(spalte) ? QString() : a.text(spalte); };
    QStringList teile{QStringLiteral("\"%1\"").arg(feld(0))};
    if (!feld(1).isEmpty())
        teile << QStringLiteral("Rolle %1").arg(feld(1));
    if (!feld(2).isEmpty())
        teile << QStringLiteral("von %1").arg(feld(2));
    if (!feld(3).isEmpty())
        teile << QStringLiteral("angemeldet seit %1").arg(feld(3));
    if (!feld(4).isEmpty())
        teile << QStringLiteral("Zustand %1 seit %2").arg(feld(4), feld(5));
    return teile.join(QStringLiteral(", "));
}

void PgDatenbank::importSperreFreigeben()
{
    if (!m_gescheitert.isEmpty()) {
        // nothing is written any more, but the lock goes back
        PQclear(PQexec(m_conn, "SELECT pg_advisory_unlock(hashtextextended('dextrion-import ' || current_database() "
                               "|| '.' || coalesce(current_schema(), ''), 0))"));
        rundreise();
        return;
    }
    Anweisung a = anweisung(QByteArrayLiteral(
        "SELECT pg_advisory_unlock(hashtextextended('dextrion-import ' || current_database() || '.' || "
        "coalesce(current_schema(), ''), 0))"));
    a.schritt();
}

} // namespace stammlader::objektserver
