#include "Sqlite.h"

#include "DateiHandle.h"
#include "PrivatDatei.h"
#include "SchreibfehlerVfs.h"
#include "ServerFehler.h"
#include "SqliteSchreiber.h"
#include "Werte.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cstring>
#include <vector>
#include <utility>


namespace stammlader::objektserver {

// Parameters are recorded rather than bound at once: the same statement
// may still be queued on the writer thread with earlier values.
class SqliteAbfrage final : public Abfrage {
public:
    SqliteAbfrage(SqliteDatenbank& db, sqlite3_stmt* stmt)
        : m_db(db), m_stmt(stmt)
    {
    }
    ~SqliteAbfrage() override
    {
        if (m_eingereiht)
            m_db.stillAbwarten();
        sqlite3_finalize(m_stmt);
    }

    void binden(int index, qint64 wert) override
    {
        SqliteBindung b{index, SqliteBindung::Art::Ganzzahl};
        b.ganzzahl = wert;
        m_werte.werte.push_back(b);
    }
    void binden(int index, double wert) override
    {
        SqliteBindung b{index, SqliteBindung::Art::Gleitkomma};
        b.gleitkomma = wert;
        m_werte.werte.push_back(b);
    }
    void binden(int index, const QString& wert) override
    {
        if (wert.size() >= LangerText) {
            bindenUtf8(index, KnappesUtf8(wert));
            return;
        }
        // converted to UTF-8 straight into the recording's text buffer: the
        // database is UTF-8, and no second copy is made
        std::string& t = m_werte.texte;
        const size_t von = t.size();
        QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        t.resize(von + size_t(utf8.requiredSpace(wert.size())));
        char* ende = utf8.appendToBuffer(t.data() + von, wert);
        t.resize(size_t(ende - t.data()));
        SqliteBindung b{index, SqliteBindung::Art::Text};
        b.von = von;
        b.länge = t.size() - von;
        m_werte.werte.push_back(b);
    }
    void bindenUtf8(int index, const QByteArray& utf8) override
    {
        SqliteBindung b{index, SqliteBindung::Art::Gehalten};
        b.von = m_werte.gehalten.size();
        m_werte.gehalten.push_back(utf8);
        m_werte.werte.push_back(b);
    }
    void bindenNull(int index) override { m_werte.werte.push_back({index, SqliteBindung::Art::Null}); }

    bool schritt() override
    {
        if (!m_gestartet) {
            // a read sees every write queued before it
            m_db.abgleichen();
            prüfen(m_werte.anwenden(m_stmt));
            m_gestartet = true;
        }
        // the writer thread's next statement replaces the connection's
        // message: a failure is read under the lock the step ran under
        sqlite3* verbindung = sqlite3_db_handle(m_stmt);
        sqlite3_mutex_enter(sqlite3_db_mutex(verbindung));
        const int rc = sqlite3_step(m_stmt);
        const QString meldung = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : SqliteMeldung(verbindung, rc);
        sqlite3_mutex_leave(sqlite3_db_mutex(verbindung));
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        neuStart();
        throw serverFehler(ServerFehlernummer::Datenbank, meldung);
    }
    void ausführen() override
    {
        while (schritt()) {
        }
        neuStart();
    }
    void einreihen() override
    {
        if (!m_db.einreihenMöglich()) {
            ausführen();
            return;
        }
        neuStart();
        m_db.schreiber().einreihen(m_stmt, m_werte);
        m_eingereiht = true;
        m_db.eingereiht();
    }
    void zurücksetzen() override
    {
        neuStart();
        m_werte.leeren();
    }

    bool istNull(int spalte) const override { return sqlite3_column_type(m_stmt, spalte) == SQLITE_NULL; }
    qint64 ganzzahl(int spalte) const override { return sqlite3_column_int64(m_stmt, spalte); }
    double gleitkomma(int spalte) const override { return sqlite3_column_double(m_stmt, spalte); }
    QString text(int spalte) const override
    {
        const auto* daten = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, spalte));
        const int bytes = sqlite3_column_bytes(m_stmt, spalte);
        return QString::fromUtf8(daten, bytes);
    }
    bool textLesen(int spalte, QString& aus) const override
    {
        // no text pointer is NULL, or memory ran out, which the type tells apart
        const auto* daten = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, spalte));
        if (!daten && sqlite3_column_type(m_stmt, spalte) == SQLITE_NULL)
            return false;
        const int bytes = sqlite3_column_bytes(m_stmt, spalte);
        // plain ASCII into the room aus has, which a walk's rows hand on
        aus.resize(bytes);
        QChar* ziel = aus.data();
        for (int i = 0; i < bytes; ++i) {
            if (static_cast<unsigned char>(daten[i]) >= 0x80) {
                aus = QString::fromUtf8(daten, bytes);
                return true;
            }
            ziel[i] = QChar(static_cast<unsigned char>(daten[i]));
        }
        return true;
    }

private:
    void prüfen(int rc) const
    {
        if (rc != SQLITE_OK)
            m_db.fehler(rc);
    }
    void neuStart()
    {
        if (!std::exchange(m_gestartet, false))
            return;
        sqlite3_reset(m_stmt);
        // a long text is not kept bound in the cache until the next use
        if (!m_werte.gehalten.empty())
            sqlite3_clear_bindings(m_stmt);
    }
    SqliteDatenbank& m_db;
    sqlite3_stmt* m_stmt;
    SqliteBindungen m_werte;
    bool m_gestartet = false;    // run on this thread and not yet reset
    bool m_eingereiht = false;   // has been given to the writer thread
};

SqliteDatenbank::SqliteDatenbank(const QString& pfad, bool anlegen) : m_pfad(pfad)
{
    if (!anlegen && !QFileInfo(pfad).isFile())
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Der Server '%1' ist nicht eingerichtet (dextrion-server anlegen)").arg(pfad));
    // The library's memory statistics take a global lock on every allocation;
    // nothing here reads them. Only possible before the library starts.
    static const int statistik = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(statistik);
    // The store holds the password hash and all data: a new one is the user's
    // alone, and the library gives its WAL and shared-memory files the mode
    // of the database file.
    if (anlegen)
        PrivatAnlegen(pfad);
    const int flags = SQLITE_OPEN_READWRITE | (anlegen ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(pfad.toUtf8().constData(), &m_db, flags, SchreibfehlerVfs());
    if (rc != SQLITE_OK) {
        const QString text = QStringLiteral("Die Serverdatenbank '%1' kann nicht geöffnet werden: %2")
                                 .arg(pfad, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw serverFehler(ServerFehlernummer::Datenbank, text);
    }
    sqlite3_extended_result_codes(m_db, 1);
    try {
        einrichten();
    } catch (...) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

void SqliteDatenbank::einrichten()
{
    // first: the statements after it may wait for another connection's lock
    ausführen("PRAGMA busy_timeout = 30000");
    // a size set by the operator holds as it is
    bool gesetzt = false;
    const int mb = qEnvironmentVariableIntValue("DEXTRION_SEITENCACHE", &gesetzt);
    const bool fest = gesetzt && mb > 0 && mb <= MaxCacheMb;
    if (const int rc = cacheSetzen(fest ? mb * 1024 : CacheKleinKb); rc != SQLITE_OK)
        fehler(rc);
    m_cacheFest = fest;
    ausführen("PRAGMA journal_mode = WAL");
    // WAL with NORMAL: a committed transaction survives a crash of the program;
    // the log is replayed as a prefix, so order is kept even after power loss.
    ausführen("PRAGMA synchronous = NORMAL");
    ausführen("PRAGMA foreign_keys = ON");
    ausführen("PRAGMA temp_store = MEMORY");
}

// Straight through the C API: ausfuehren would check the cache first.
int SqliteDatenbank::cacheSetzen(int kb) const
{
    const QByteArray sql = "PRAGMA cache_size = -" + QByteArray::number(kb);
    return sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
}

int SqliteDatenbank::seitenGeholt() const
{
    if (m_cacheFest)
        return -1;
    int geholt = 0;
    int höchst = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &geholt, &höchst, 0);
    return geholt;
}

int SqliteDatenbank::seitenGetroffen() const
{
    int getroffen = 0;
    int höchst = 0;
    sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_HIT, &getroffen, &höchst, 0);
    return getroffen;
}

void SqliteDatenbank::cachePrüfen() const
{
    // the connection is serialized: the writer thread's next step sees the new size
    if (m_cacheFest || !m_db)
        return;
    // Look-ups and inserts come back to the pages above the one they fetch,
    // several hits a fetch; a walk in the table's order fetches every page
    // once and comes back to none, so a larger cache would only fill.
    const int geholt = seitenGeholt();
    if (geholt >= CacheGrenzeSeiten && seitenGetroffen() >= geholt)
        m_cacheFest = cacheSetzen(CacheGroßKb) == SQLITE_OK;
}

// Queued writes fetch their pages on the writer thread, where nothing checks
// the cache: every so many of them the caller does.
void SqliteDatenbank::eingereiht()
{
    if (++m_eingereihtSeitPrüfung >= PrüfenJeSchreibungen) {
        m_eingereihtSeitPrüfung = 0;
        cachePrüfen();
    }
}

SqliteDatenbank::~SqliteDatenbank()
{
    m_schreiber.reset();
    cacheLeeren();
    if (m_db) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    m_sperre.reset();
}

std::unique_ptr<Abfrage> SqliteDatenbank::vorbereiten(const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    // queued writes may run meanwhile: a failure is read under the lock the
    // preparation ran under, before the writer thread replaces the message
    sqlite3_mutex* verbindung = sqlite3_db_mutex(m_db);
    sqlite3_mutex_enter(verbindung);
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      nullptr);
    const QString meldung = rc == SQLITE_OK ? QString() : SqliteMeldung(m_db, rc);
    sqlite3_mutex_leave(verbindung);
    if (rc != SQLITE_OK)
        throw serverFehler(ServerFehlernummer::Datenbank, meldung);
    return std::make_unique<SqliteAbfrage>(*this, stmt);
}

SqliteSchreiber& SqliteDatenbank::schreiber()
{
    if (!m_schreiber)
        m_schreiber = std::make_unique<SqliteSchreiber>(m_db);
    return *m_schreiber;
}

// Outside a transaction a failure must be known at once.
bool SqliteDatenbank::einreihenMöglich()
{
    bereitPrüfen();
    return inTransaktion();
}

void SqliteDatenbank::abgleichen() const
{
    bereitPrüfen();
    cachePrüfen();
    if (!m_schreiber || !m_schreiber->offen())
        return;
    const QString grund = m_schreiber->abwarten();
    if (grund.isEmpty())
        return;
    // the writes after the failed one were dropped: the whole transaction goes
    m_gescheitert = GesammeltGescheitert(grund);
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw serverFehler(ServerFehlernummer::Datenbank, m_gescheitert);
}

void SqliteDatenbank::stillAbwarten() noexcept
{
    try {
        abgleichen();
    } catch (...) {
        // the failure stays with the connection and is raised by its next statement
    }
}

void SqliteDatenbank::bereitPrüfen() const
{
    if (!m_gescheitert.isEmpty())
        throw serverFehler(ServerFehlernummer::Datenbank, m_gescheitert);
}

void SqliteDatenbank::warten() { abgleichen(); }

bool SqliteDatenbank::schreibenEingereiht() const { return m_schreiber && m_schreiber->offen(); }

void SqliteDatenbank::ausführenSchritt(const char* sql)
{
    char* text = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &text);
    if (rc != SQLITE_OK) {
        const QString meld = QStringLiteral("Datenbankfehler %1: %2").arg(rc).arg(QString::fromUtf8(text));
        sqlite3_free(text);
        throw serverFehler(ServerFehlernummer::Datenbank, meld);
    }
}

// Writes are queued only inside a transaction.
bool SqliteDatenbank::inTransaktion() const { return (m_schreiber && m_schreiber->offen()) || !sqlite3_get_autocommit(m_db); }

qint64 SqliteDatenbank::geändertSchritt() const { return sqlite3_changes64(m_db); }

// IMMEDIATE: the write lock is taken at the start, so two writers never
// deadlock on an upgrade from reading to writing.
void SqliteDatenbank::schreibenBeginnenSchritt() { ausführenSchritt("BEGIN IMMEDIATE"); }
void SqliteDatenbank::bestätigenSchritt() { ausführenSchritt("COMMIT"); }
// While writes are queued the commit and the next BEGIN follow them on the
// writer thread, so the commit's log writes and checkpoint cost the caller nothing.
void SqliteDatenbank::gruppeWechseln()
{
    if (!m_schreiber || !m_schreiber->offen()) {
        Datenbank::gruppeWechseln();
        return;
    }
    cachePrüfen();
    anweisung(QByteArrayLiteral("COMMIT")).einreihen();
    anweisung(QByteArrayLiteral("BEGIN IMMEDIATE")).einreihen();
}

quint64 SqliteDatenbank::gewechselt() const
{
    return Datenbank::gewechselt() + (m_schreiber ? m_schreiber->festgeschrieben() : 0);
}

void SqliteDatenbank::zurücknehmen() noexcept
{
    stillAbwarten();
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QString SqliteDatenbank::spaltenTyp(Spaltenart art) const
{
    switch (art) {
    case Spaltenart::Ganzzahl:
        return QStringLiteral("INTEGER");
    case Spaltenart::Gleitkomma:
        return QStringLiteral("REAL");
    case Spaltenart::Text:
        return QStringLiteral("TEXT");
    case Spaltenart::Schlüssel:
    case Spaltenart::LaufendeNummer:
        return QStringLiteral("INTEGER PRIMARY KEY");
    }
    return {};
}

bool SqliteDatenbank::tabelleExistiertSchritt(const QString& tabelle)
{
    Anweisung a = anweisung(QByteArrayLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    a.binden(1, tabelle);
    a.schritt();
    return a.ganzzahl(0) > 0;
}

std::set<QString> SqliteDatenbank::spaltenVonSchritt(const QString& tabelle)
{
    std::set<QString> spalten;
    Anweisung a = anweisung(QByteArrayLiteral("SELECT name FROM pragma_table_info(?)"));
    a.binden(1, tabelle);
    while (a.schritt())
        spalten.insert(a.text(0).toLower());
    return spalten;
}

// A lock on a file beside the database: the kernel drops it when the holder's
// process ends, however it ends. Not the database file itself: closing any
// descriptor of that file would drop SQLite's own locks. Beside the file
// itself, not beside one spelling of its path, so that runs reaching one
// database through a symbolic link or "dir/../" exclude each other (SQLite
// puts its log beside the resolved file, too).
bool SqliteDatenbank::importSperreVersuchenSchritt()
{
    if (!m_sperre) {
        const QFileInfo datei(m_pfad);
        QString ort = datei.canonicalFilePath();
        if (ort.isEmpty())
            ort = datei.absoluteFilePath();
        auto sperre = std::make_unique<QFile>(ort + QStringLiteral("-import"));
        if (!sperre->open(QIODevice::ReadWrite, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw serverFehler(ServerFehlernummer::Datenbank,
                               QStringLiteral("Die Importsperre des Servers '%1' kann nicht angelegt werden: %2")
                                   .arg(m_pfad, sperre->errorString()));
        m_sperre = std::move(sperre);
    }
    return DateiSperren(int(m_sperre->handle()), true);
}

void SqliteDatenbank::importSperreFreigeben() { m_sperre.reset(); }

void SqliteDatenbank::fehler(int rc) const { throw serverFehler(ServerFehlernummer::Datenbank, SqliteMeldung(m_db, rc)); }

} // namespace stammlader::objektserver
