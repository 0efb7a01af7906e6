#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <memory>
#include <QHash>
#include <unordered_map>
#include <vector>

namespace stammlader::objektserver {

class Datenbank;

// A prepared statement. Taken from the connection's cache and given back when
// the object goes out of scope, so each SQL text is prepared once.
class Anweisung {
public:
    Anweisung() = default;
    Anweisung(Datenbank* db, sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>* frei)
        : m_db(db), m_stmt(stmt), m_frei(frei)
    {
    }
    Anweisung(Anweisung&& andere) noexcept;
    Anweisung& operator=(Anweisung&& andere) noexcept;
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;
    ~Anweisung();

    bool gueltig() const { return m_stmt != nullptr; }

    // Parameters count from 1.
    void binden(int index, qint64 wert);
    void binden(int index, double wert);
    void binden(int index, const QString& wert);
    void bindenNull(int index);

    // Next row: true while there is one.
    bool schritt();
    // Runs a statement that returns no rows.
    void ausfuehren();
    void zuruecksetzen();

    int spalten() const;
    int spaltenTyp(int spalte) const;   // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_NULL, ...
    qint64 ganzzahl(int spalte) const;
    double gleitkomma(int spalte) const;
    QString text(int spalte) const;
    bool istNull(int spalte) const { return spaltenTyp(spalte) == SQLITE_NULL; }

private:
    void pruefen(int rc) const;
    void freigeben();
    Datenbank* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<sqlite3_stmt*>* m_frei = nullptr;   // where the statement goes back to
};

// One connection to a database file, with a cache of prepared statements.
class Datenbank {
public:
    // Opens an existing file; with anlegen, creates it when missing.
    Datenbank(const QString& pfad, bool anlegen);
    Datenbank(const Datenbank&) = delete;
    Datenbank& operator=(const Datenbank&) = delete;
    ~Datenbank();

    // The cache place of an SQL text: a caller that keeps it spares the
    // lookup of the text on every use. Valid as long as the connection.
    struct Platz {
        const QByteArray sql;
        std::vector<sqlite3_stmt*> frei;
    };
    Platz& platz(const QByteArray& sql);
    // A statement for the SQL text, from the cache when one is free.
    Anweisung anweisung(const QByteArray& sql) { return anweisung(platz(sql)); }
    Anweisung anweisung(Platz& platz);
    Anweisung anweisung(const QString& sql) { return anweisung(sql.toUtf8()); }
    // Runs one or more statements without parameters.
    void ausfuehren(const char* sql);

    bool inTransaktion() const;
    qint64 letzteZeilenId() const;
    int geaendert() const;

    // Raises the server error for a result code of the C API.
    [[noreturn]] void fehler(int rc) const;
    int letzterFehler() const { return sqlite3_extended_errcode(m_db); }
    sqlite3* handle() const { return m_db; }
    const QString& pfad() const { return m_pfad; }

private:
    friend class Anweisung;
    void zurueckgeben(sqlite3_stmt* stmt, std::vector<sqlite3_stmt*>& frei);

    sqlite3* m_db = nullptr;
    QString m_pfad;
    struct Streuung {
        size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
    };
    // Free statements by SQL text; a statement in use is not in here. The
    // places never move, so a statement finds its way back without a lookup.
    std::unordered_map<QByteArray, Platz, Streuung> m_frei;
};

// Runs BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit.
class Transaktion {
public:
    explicit Transaktion(Datenbank& db);
    Transaktion(const Transaktion&) = delete;
    Transaktion& operator=(const Transaktion&) = delete;
    ~Transaktion();
    void bestaetigen();

private:
    Datenbank& m_db;
    bool m_offen = true;
};

// A savepoint inside the open transaction: one operation's statements stand
// or fall together without touching the rest of the transaction.
class Sicherungspunkt {
public:
    explicit Sicherungspunkt(Datenbank& db);
    Sicherungspunkt(const Sicherungspunkt&) = delete;
    Sicherungspunkt& operator=(const Sicherungspunkt&) = delete;
    ~Sicherungspunkt();
    void freigeben();

private:
    Datenbank& m_db;
    bool m_offen = true;
};

} // namespace stammlader::objektserver
