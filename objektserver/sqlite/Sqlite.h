#pragma once

#include "Datenbank.h"

#include <sqlite3.h>

#include <QFile>

#include <memory>

namespace stammlader::objektserver {

class SqliteAbfrage;
class SqliteSchreiber;

// The embedded storage: one SQLite database file per server.
class SqliteDatenbank final : public Datenbank {
public:
    // Opens an existing file; with anlegen, creates it when missing.
    SqliteDatenbank(const QString& pfad, bool anlegen);
    ~SqliteDatenbank() override;

    bool inTransaktion() const override;
    void zurücknehmen() noexcept override;
    void gruppeWechseln() override;
    quint64 gewechselt() const override;

    QString spaltenTyp(Spaltenart art) const override;
    bool nullVorn() const override { return true; }
    QByteArray zeilenSperre() const override { return {}; }   // a write transaction locks the whole file

    void importSperreFreigeben() override;

    QString ort() const override { return m_pfad; }
    bool schreibtAllein() const override { return true; }   // BEGIN IMMEDIATE locks the whole file

    bool verbunden() const override { return m_gescheitert.isEmpty(); }
    // Whether writes wait for the writer thread now.
    bool schreibenEingereiht() const;
    void bereitPrüfen() const override;   // raises once queued writes have failed

    // The page cache starts small. Once statements, reads or writes, have
    // fetched more pages from the file than it holds (look-ups of stored
    // objects, inserts in scattered key order), it grows to its bound, where
    // the index of a million keys stays in memory: spilled pages fetched
    // again from the file's cache cost system calls and writes to the log.
    // Inserts in key order touch few pages besides the ones they write and
    // keep it small; so does a walk in the table's order, which fetches each
    // page once and never comes back to it. Checked before reads, at group
    // changes and every PrüfenJeSchreibungen queued writes.
    static constexpr int CacheKleinKb = 16 * 1024;
    static constexpr int CacheGroßKb = 64 * 1024;
    static constexpr int CacheGrenzeSeiten = CacheKleinKb / 4;   // pages of 4 KB, the default
    // DEXTRION_SEITENCACHE=MB fixes the size instead: more speeds up a first
    // import of millions of scattered keys, at the cost of level memory.
    static constexpr int MaxCacheMb = 1024 * 1024;

protected:
    std::unique_ptr<Abfrage> vorbereiten(const QByteArray& sql) override;
    void warten() override;
    qint64 geändertSchritt() const override;
    void ausführenSchritt(const char* sql) override;
    void schreibenBeginnenSchritt() override;
    void bestätigenSchritt() override;
    bool tabelleExistiertSchritt(const QString& tabelle) override;
    std::set<QString> spaltenVonSchritt(const QString& tabelle) override;
    bool importSperreVersuchenSchritt() override;

private:
    friend class SqliteAbfrage;
    // Writes of a transaction run on the writer thread (the rule at Datenbank).
    SqliteSchreiber& schreiber();
    bool einreihenMöglich();
    // Waits for the queued writes; raises, after the rollback, when one failed.
    void abgleichen() const;
    void stillAbwarten() noexcept;

    // Raises the server error for a result code of the C API.
    [[noreturn]] void fehler(int rc) const;

    // Pages fetched from the file so far by all statements; -1 once the
    // cache's size is final (at its bound, or the operator's) and nothing is
    // counted any more.
    int seitenGeholt() const;
    int seitenGetroffen() const;   // pages the statements found in the cache
    // A write was queued; checks the cache now and then.
    void eingereiht();
    static constexpr int PrüfenJeSchreibungen = 4096;

    void einrichten();
    void cachePrüfen() const;
    int cacheSetzen(int kb) const;   // SQLite's result code
    sqlite3* m_db = nullptr;
    std::unique_ptr<SqliteSchreiber> m_schreiber;
    mutable QString m_gescheitert;   // set once queued writes failed: the connection takes no more
    QString m_pfad;
    std::unique_ptr<QFile> m_sperre;   // holds the import lock while open
    mutable bool m_cacheFest = false;   // at its bound, or the operator's size
    int m_eingereihtSeitPrüfung = 0;   // writes queued since the cache was last checked
};

} // namespace stammlader::objektserver
