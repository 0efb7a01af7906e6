#include "Sqlite.h"

#include "PrivatDatei.h"
#include "ServerFehler.h"

#include <QStringEncoder>

namespace stammlader::objektserver {

namespace {
QString meldung(sqlite3* db, int rc)
{
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QStringLiteral("Datenbankfehler %1: %2").arg(rc).arg(QString::fromUtf8(text));
}
} // namespace

Anweisung::Anweisung(Anweisung&& andere) noexcept : m_db(andere.m_db), m_stmt(andere.m_stmt), m_frei(andere.m_frei)
{
    andere.m_stmt = nullptr;
}

Anweisung& Anweisung::operator=(Anweisung&& andere) noexcept
{
    if (this != &andere) {
        freigeben();
        m_db = andere.m_db;
        m_stmt = andere.m_stmt;
        m_frei = andere.m_frei;
        andere.m_stmt = nullptr;
    }
    return *this;
}

Anweisung::~Anweisung() { freigeben(); }

void Anweisung::freigeben()
{
    if (m_stmt) {
        m_db->zurueckgeben(m_stmt, *m_frei);
        m_stmt = nullptr;
    }
}

void Anweisung::pruefen(int rc) const
{
    if (rc != SQLITE_OK)
        m_db->fehler(rc);
}

void Anweisung::binden(int index, qint64 wert) { pruefen(sqlite3_bind_int64(m_stmt, index, wert)); }
void Anweisung::binden(int index, double wert) { pruefen(sqlite3_bind_double(m_stmt, index, wert)); }
void Anweisung::binden(int index, const QString& wert)
{
    // Converted to UTF-8 straight into memory that SQLite takes over: the
    // database is UTF-8, and no second copy is made.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const auto groesse = sqlite3_uint64(utf8.requiredSpace(wert.size())) + 1;
    char* puffer = static_cast<char*>(sqlite3_malloc64(groesse));
    if (!puffer)
        m_db->fehler(SQLITE_NOMEM);
    const char* ende = utf8.appendToBuffer(puffer, wert);
    // SQLite frees the memory even when binding fails
    pruefen(sqlite3_bind_text64(m_stmt, index, puffer, sqlite3_uint64(ende - puffer), sqlite3_free, SQLITE_UTF8));
}
void Anweisung::bindenNull(int index) { pruefen(sqlite3_bind_null(m_stmt, index)); }

bool Anweisung::schritt()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_db->fehler(rc);
}

void Anweisung::ausfuehren()
{
    while (schritt()) {
    }
    sqlite3_reset(m_stmt);
}

void Anweisung::zuruecksetzen()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Anweisung::spalten() const { return sqlite3_column_count(m_stmt); }
int Anweisung::spaltenTyp(int spalte) const { return sqlite3_column_type(m_stmt, spalte); }
qint64 Anweisung::ganzzahl(int spalte) const { return sqlite3_column_int64(m_stmt, spalte); }
double Anweisung::gleitkomma(int spalte) const { return sqlite3_column_double(m_stmt, spalte); }
QString Anweisung::text(int spalte) const
{
    const auto* daten = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, spalte));
    const int bytes = sqlite3_column_bytes(m_stmt, spalte);
    return QString::fromUtf8(daten, bytes);
}

Datenbank::Datenbank(const QString& pfad, bool anlegen) : m_pfad(pfad)
{
    // The library's memory statistics take a global lock on every allocation;
    // nothing here reads them. Only possible before the library starts.
    static const int statistik = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(statistik);
    // The store holds the password hash and all data: a new one is the user's
    // alone, and the library gives its WAL and shared-memory files the mode
    // of the database file.
    if (anlegen)
        PrivatAnlegen(pfad);
    const int flags = SQLITE_OPEN_READWRITE | (anlegen ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(pfad.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = QStringLiteral("Die Serverdatenbank '%1' kann nicht geöffnet werden: %2")
                                 .arg(pfad, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw serverFehler(ServerFehlernummer::Datenbank, text);
    }
    sqlite3_extended_result_codes(m_db, 1);
}

Datenbank::~Datenbank()
{
    for (auto& eintrag : m_frei)
        for (sqlite3_stmt* stmt : eintrag.second.frei)
            sqlite3_finalize(stmt);
    m_frei.clear();
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

Datenbank::Platz& Datenbank::platz(const QByteArray& sql)
{
    auto it = m_frei.find(sql);
    if (it == m_frei.end())
        it = m_frei.emplace(sql, Platz{sql, {}}).first;
    return it->second;
}

Anweisung Datenbank::anweisung(Platz& platz)
{
    std::vector<sqlite3_stmt*>& frei = platz.frei;
    const QByteArray& sql = platz.sql;
    if (!frei.empty()) {
        sqlite3_stmt* stmt = frei.back();
        frei.pop_back();
        return Anweisung(this, stmt, &frei);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      nullptr);
    if (rc != SQLITE_OK)
        fehler(rc);
    return Anweisung(this, stmt, &frei);
}

void Datenbank::zurueckgeben(sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>& frei)
{
    // every user binds all parameters, so the old bindings need no clearing
    sqlite3_reset(stmt);
    frei.push_back(stmt);
}

void Datenbank::ausfuehren(const char* sql)
{
    char* text = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &text);
    if (rc != SQLITE_OK) {
        const QString meld = QStringLiteral("Datenbankfehler %1: %2").arg(rc).arg(QString::fromUtf8(text));
        sqlite3_free(text);
        throw serverFehler(ServerFehlernummer::Datenbank, meld);
    }
}

bool Datenbank::inTransaktion() const { return !sqlite3_get_autocommit(m_db); }
qint64 Datenbank::letzteZeilenId() const { return sqlite3_last_insert_rowid(m_db); }
int Datenbank::geaendert() const { return sqlite3_changes(m_db); }

void Datenbank::fehler(int rc) const { throw serverFehler(ServerFehlernummer::Datenbank, meldung(m_db, rc)); }

Transaktion::Transaktion(Datenbank& db) : m_db(db) { m_db.ausfuehren("BEGIN IMMEDIATE"); }

Transaktion::~Transaktion()
{
    if (m_offen)
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaktion::bestaetigen()
{
    m_db.ausfuehren("COMMIT");
    m_offen = false;
}

Sicherungspunkt::Sicherungspunkt(Datenbank& db) : m_db(db) { m_db.anweisung(QByteArrayLiteral("SAVEPOINT op")).ausfuehren(); }

Sicherungspunkt::~Sicherungspunkt()
{
    if (m_offen) {
        sqlite3_exec(m_db.handle(), "ROLLBACK TO op", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db.handle(), "RELEASE op", nullptr, nullptr, nullptr);
    }
}

void Sicherungspunkt::freigeben()
{
    m_db.anweisung(QByteArrayLiteral("RELEASE op")).ausfuehren();
    m_offen = false;
}

} // namespace stammlader::objektserver
