#include "SqliteSchreiber.h"

#include <algorithm>

namespace stammlader::objektserver {

namespace {

int binden(sqlite3_stmt* stmt, const SqliteBindung* b, size_t anzahl, const std::string& texte,
           const std::vector<QByteArray>& gehalten)
{
    for (const SqliteBindung* ende = b + anzahl; b != ende; ++b) {
        int rc = SQLITE_OK;
        switch (b->art) {
        case SqliteBindung::Art::Null:
            rc = sqlite3_bind_null(stmt, b->index);
            break;
        case SqliteBindung::Art::Ganzzahl:
            rc = sqlite3_bind_int64(stmt, b->index, b->ganzzahl);
            break;
        case SqliteBindung::Art::Gleitkomma:
            rc = sqlite3_bind_double(stmt, b->index, b->gleitkomma);
            break;
        case SqliteBindung::Art::Text:
            rc = sqlite3_bind_text64(stmt, b->index, texte.data() + b->von, b->länge, SQLITE_STATIC, SQLITE_UTF8);
            break;
        case SqliteBindung::Art::Gehalten: {
            const QByteArray& t = gehalten[b->von];
            rc = sqlite3_bind_text64(stmt, b->index, t.constData(), sqlite3_uint64(t.size()), SQLITE_STATIC,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace

QString SqliteMeldung(sqlite3* db, int rc)
{
    if (!db)
        return QStringLiteral("Datenbankfehler %1: %2").arg(rc).arg(QString::fromUtf8(sqlite3_errstr(rc)));
    // the text lives in the connection until its next statement, which the
    // other thread may run: it is copied under the connection's lock
    sqlite3_mutex* verbindung = sqlite3_db_mutex(db);
    sqlite3_mutex_enter(verbindung);
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_mutex_leave(verbindung);
    return QStringLiteral("Datenbankfehler %1: %2").arg(rc).arg(text);
}

void SqliteBindungen::leeren()
{
    werte.clear();
    texte.clear();
    gehalten.clear();
}

int SqliteBindungen::anwenden(sqlite3_stmt* stmt) const { return binden(stmt, werte.data(), werte.size(), texte, gehalten); }

void SqliteSchreiber::Stapel::leeren()
{
    aufträge.clear();
    bindungen.leeren();
}

SqliteSchreiber::SqliteSchreiber(sqlite3* db) : m_db(db), m_offen(std::make_unique<Stapel>())
{
    m_faden = std::thread([this] { laufen(); });
}

SqliteSchreiber::~SqliteSchreiber()
{
    abwarten();
    {
        std::lock_guard lock(m_mutex);
        m_ende = true;
    }
    m_arbeit.notify_one();
    m_faden.join();
}

void SqliteSchreiber::einreihen(sqlite3_stmt* stmt, const SqliteBindungen& b)
{
    Stapel& s = *m_offen;
    const size_t erste = s.bindungen.werte.size();
    const size_t textVersatz = s.bindungen.texte.size();
    const size_t gehaltenVersatz = s.bindungen.gehalten.size();
    s.bindungen.texte += b.texte;
    s.bindungen.gehalten.insert(s.bindungen.gehalten.end(), b.gehalten.begin(), b.gehalten.end());
    for (SqliteBindung w : b.werte) {
        if (w.art == SqliteBindung::Art::Text)
            w.von += textVersatz;
        else if (w.art == SqliteBindung::Art::Gehalten)
            w.von += gehaltenVersatz;
        s.bindungen.werte.push_back(w);
    }
    s.aufträge.push_back({stmt, erste, b.werte.size(), !b.gehalten.empty()});
    ++m_eingereiht;
    // a long text goes at once, so a batch never holds many of them
    if (s.aufträge.size() >= StapelGröße || !b.gehalten.empty())
        abgeben();
}

void SqliteSchreiber::abgeben()
{
    if (m_offen->aufträge.empty())
        return;
    // a batch that holds long texts waits as before behind at most two of its kind
    const bool lang = !m_offen->bindungen.gehalten.empty();
    auto mitLangen = [](const std::unique_ptr<Stapel>& s) { return !s->bindungen.gehalten.empty(); };
    std::unique_lock lock(m_mutex);
    m_fertig.wait(lock, [&] {
        return m_warteschlange.size() < MaxWartend
               && (!lang || std::count_if(m_warteschlange.begin(), m_warteschlange.end(), mitLangen) < 2);
    });
    m_warteschlange.push_back(std::move(m_offen));
    if (!m_frei.empty()) {
        m_offen = std::move(m_frei.back());
        m_frei.pop_back();
    }
    lock.unlock();
    m_arbeit.notify_one();
    if (!m_offen)
        m_offen = std::make_unique<Stapel>();
}

QString SqliteSchreiber::abwarten()
{
    if (m_eingereiht == 0)
        return {};
    std::unique_lock lock(m_mutex);
    if (m_warteschlange.empty() && !m_beschäftigt) {
        // the thread is idle: the few writes since the last batch run here,
        // without waking it and waiting for its answer
        lock.unlock();
        if (m_fehler.isEmpty())
            ausführen(*m_offen);
        m_offen->leeren();
        m_eingereiht = 0;
        return std::exchange(m_fehler, QString());
    }
    lock.unlock();
    abgeben();
    lock.lock();
    m_fertig.wait(lock, [this] { return m_warteschlange.empty() && !m_beschäftigt; });
    m_eingereiht = 0;
    return std::exchange(m_fehler, QString());
}

void SqliteSchreiber::laufen()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_arbeit.wait(lock, [this] { return m_ende || !m_warteschlange.empty(); });
        if (m_warteschlange.empty())
            return;
        std::unique_ptr<Stapel> stapel = std::move(m_warteschlange.front());
        m_warteschlange.pop_front();
        m_beschäftigt = true;
        const bool gescheitert = !m_fehler.isEmpty();
        lock.unlock();
        if (!gescheitert)
            ausführen(*stapel);
        // long texts let go here, the rest keeps its room for the next batch
        stapel->leeren();
        lock.lock();
        m_frei.push_back(std::move(stapel));
        m_beschäftigt = false;
        m_fertig.notify_all();
    }
}

void SqliteSchreiber::ausführen(Stapel& stapel)
{
    const SqliteBindungen& b = stapel.bindungen;
    // m_db shares its cache line with what the caller writes for every write
    sqlite3* const db = m_db;
    for (const Auftrag& a : stapel.aufträge) {
        // the connection's message is read before the caller's thread can replace it
        sqlite3_mutex* verbindung = sqlite3_db_mutex(db);
        sqlite3_mutex_enter(verbindung);
        int rc = binden(a.stmt, b.werte.data() + a.ersteBindung, a.anzahl, b.texte, b.gehalten);
        if (rc == SQLITE_OK) {
            do
                rc = sqlite3_step(a.stmt);
            while (rc == SQLITE_ROW);
        }
        QString fehler;
        if (rc != SQLITE_DONE && rc != SQLITE_OK)
            fehler = SqliteMeldung(db, rc);
        else if (sqlite3_get_autocommit(db))
            // writes are queued only inside a transaction: this was its COMMIT
            m_festgeschrieben.fetch_add(1, std::memory_order_release);
        sqlite3_reset(a.stmt);
        sqlite3_mutex_leave(verbindung);
        if (a.lang)
            sqlite3_clear_bindings(a.stmt);
        if (!fehler.isEmpty()) {
            std::lock_guard lock(m_mutex);
            m_fehler = fehler;
            return;
        }
    }
}

} // namespace stammlader::objektserver
