#pragma once

#include "Datenbank.h"

#include <sqlite3.h>

#include <memory>

namespace stammlader::objektserver {

class SqliteSchreiber;

// The embedded storage: one SQLite database file per server.
class SqliteDatenbank final : public Datenbank {
public:
    // Opens an existing file; with anlegen, creates it when missing.
    SqliteDatenbank(const QString& pfad, bool anlegen);
    ~SqliteDatenbank() override;

    void ausfuehren(const char* sql) override;
    bool inTransaktion() const override;
    qint64 geaendert() const override;
    void schreibenBeginnen() override;
    void bestaetigen() override;
    void zuruecknehmen() noexcept override;
    void gruppeWechseln() override;

    QString spaltenTyp(Spaltenart art) const override;
    bool tabelleExistiert(const QString& tabelle) override;
    std::set<QString> spaltenVon(const QString& tabelle) override;
    QByteArray zeilenSperre() const override { return {}; }   // a write transaction locks the whole file

    bool importSperreVersuchen() override;
    void importSperreFreigeben() override;

    QString ort() const override { return m_pfad; }
    bool schreibtAllein() const override { return true; }   // BEGIN IMMEDIATE locks the whole file

    bool verbunden() const override { return m_gescheitert.isEmpty(); }

    // Writes of a transaction run on a thread of their own; whatever reads,
    // commits or ends the transaction waits for them first.
    SqliteSchreiber& schreiber();
    bool einreihenMoeglich();
    // Waits for the queued writes; raises, after the rollback, when one failed.
    void abgleichen() const;
    void stillAbwarten() noexcept;

    // Raises the server error for a result code of the C API.
    [[noreturn]] void fehler(int rc) const;
    sqlite3* handle() const { return m_db; }

    // The page cache starts small: rows appended in key order need few pages
    // besides those they write. Once more pages than it holds were read from
    // the file (scattered keys, look-ups of stored objects), it grows to its
    // bound, where the index of a million keys stays in memory; bounded, so
    // memory stays level as the database grows. Checked before reads and at
    // group changes.
    static constexpr int CacheKleinKb = 16 * 1024;
    static constexpr int CacheGrossKb = 64 * 1024;
    static constexpr int CacheGrenzeSeiten = CacheKleinKb / 4;   // pages of 4 KB, the default

protected:
    std::unique_ptr<Abfrage> vorbereiten(const QByteArray& sql) override;

private:
    void einrichten();
    void bereitPruefen() const;   // raises once queued writes have failed
    void cachePruefen() const;
    int cacheSetzen(int kb) const;   // SQLite's result code
    sqlite3* m_db = nullptr;
    std::unique_ptr<SqliteSchreiber> m_schreiber;
    mutable QString m_gescheitert;   // set once queued writes failed: the connection takes no more
    QString m_pfad;
    int m_sperre = -1;   // descriptor holding the import lock
    mutable bool m_cacheGross = false;
};

} // namespace stammlader::objektserver
