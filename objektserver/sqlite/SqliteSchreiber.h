#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stammlader::objektserver {

// "Datenbankfehler <code>: <SQLite's message>" for a failed call.
QString SqliteMeldung(sqlite3* db, int rc);

// One parameter of a statement as recorded before it runs: its text lies in
// the recording's text buffer, a long one is held as its own shared copy.
struct SqliteBindung {
    enum class Art : quint8 { Null, Ganzzahl, Gleitkomma, Text, Gehalten };
    int index = 0;
    Art art = Art::Null;
    qint64 ganzzahl = 0;
    double gleitkomma = 0;
    size_t von = 0;      // Text: offset in the text buffer; Gehalten: place among the held texts
    size_t länge = 0;
};

// A statement's recorded parameters.
struct SqliteBindungen {
    std::vector<SqliteBindung> werte;
    std::string texte;
    std::vector<QByteArray> gehalten;
    void leeren();
    // Binds them to the statement; the texts are not copied, so the
    // recording must outlive the statement's next run.
    int anwenden(sqlite3_stmt* stmt) const;
};

// Runs a connection's queued writes on a thread of their own while the
// caller goes on, in the order they were queued; who waits for them is the
// rule at Datenbank (Datenbank.h). After the first failure the writes
// queued behind it are dropped.
class SqliteSchreiber {
public:
    explicit SqliteSchreiber(sqlite3* db);
    ~SqliteSchreiber();   // waits for what was queued
    SqliteSchreiber(const SqliteSchreiber&) = delete;
    SqliteSchreiber& operator=(const SqliteSchreiber&) = delete;

    // Queues one run of stmt with these parameters; blocks while MaxWartend
    // batches (two of those holding long texts) are still waiting, so memory
    // stays bounded.
    void einreihen(sqlite3_stmt* stmt, const SqliteBindungen& bindungen);
    // Whether writes were queued since the last abwarten().
    bool offen() const { return m_eingereiht > 0; }
    // Waits until every queued write has run; the first failure's message,
    // or an empty text.
    QString abwarten();
    // Queued commits that succeeded so far; any thread may ask.
    quint64 festgeschrieben() const { return m_festgeschrieben.load(std::memory_order_acquire); }

    // A batch is handed over at this many writes: small enough that a read
    // or commit seldom waits long for the rest, large enough that the thread
    // is woken rarely.
    static constexpr size_t StapelGröße = 256;
    // Batches that may wait for the thread: enough to go on importing while
    // it commits a full write group, few enough to bound memory. Of those
    // holding long texts at most two wait, so huge values are not piled up.
    static constexpr size_t MaxWartend = 256;

private:
    struct Auftrag {
        sqlite3_stmt* stmt;
        size_t ersteBindung;
        size_t anzahl;
        bool lang;   // holds a long text: its bindings are cleared after the run
    };
    struct Stapel {
        std::vector<Auftrag> aufträge;
        SqliteBindungen bindungen;
        void leeren();
    };
    void abgeben();
    void laufen();
    void ausführen(Stapel& stapel);

    sqlite3* m_db;
    std::unique_ptr<Stapel> m_offen;   // being filled by the caller
    size_t m_eingereiht = 0;
    // What both threads touch starts on a cache line of its own: the caller
    // reads its own fields for every write while the thread takes the lock.
    alignas(64) std::mutex m_mutex;
    std::condition_variable m_arbeit;
    std::condition_variable m_fertig;
    std::deque<std::unique_ptr<Stapel>> m_warteschlange;
    std::vector<std::unique_ptr<Stapel>> m_frei;
    bool m_beschäftigt = false;
    bool m_ende = false;
    QString m_fehler;   // the first failure since the last abwarten()
    std::atomic<quint64> m_festgeschrieben{0};
    std::thread m_faden;
};

} // namespace stammlader::objektserver
