#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "Werte.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace stammlader::objektserver {

class Abfrage;
class Datenbank;

// The cache place of one SQL text (with "?" placeholders) and its free statements.
struct AnweisungsPlatz {
    QByteArray sql;
    std::vector<std::unique_ptr<Abfrage>> frei;
    int inBenutzung = 0;
    quint64 zuletzt = 0;
};

// One prepared statement of a storage. Parameters count from 1, columns
// from 0; texts are UTF-8 on the storage's side.
class Abfrage {
public:
    virtual ~Abfrage();
    virtual void binden(int index, qint64 wert) = 0;
    virtual void binden(int index, double wert) = 0;
    virtual void binden(int index, const QString& wert) = 0;
    // A text already in UTF-8: the statement shares it, without a copy,
    // until it is reset.
    virtual void bindenUtf8(int index, const QByteArray& utf8) = 0;
    virtual void bindenNull(int index) = 0;
    virtual bool schritt() = 0;        // next row: true while there is one
    virtual void ausführen() = 0;     // runs a statement that returns no rows
    // A write whose answer may wait: a storage across the network queues it
    // with the transaction's other writes and raises a failure at the latest
    // when the next answer is needed (a read, the commit).
    virtual void einreihen() { ausführen(); }
    virtual void zurücksetzen() = 0;  // ready to run again with new bindings
    virtual bool istNull(int spalte) const = 0;
    virtual qint64 ganzzahl(int spalte) const = 0;
    virtual double gleitkomma(int spalte) const = 0;
    virtual QString text(int spalte) const = 0;
    // A text column in one call: false for NULL, else the text in aus.
    virtual bool textLesen(int spalte, QString& aus) const
    {
        if (istNull(spalte))
            return false;
        aus = text(spalte);
        return true;
    }
};

// A statement taken from the connection's cache and given back when the
// handle goes out of scope, so each SQL text is prepared once.
class Anweisung {
public:
    Anweisung() = default;
    Anweisung(Anweisung&& andere) noexcept;
    Anweisung& operator=(Anweisung&& andere) noexcept;
    Anweisung(const Anweisung&) = delete;
    Anweisung& operator=(const Anweisung&) = delete;
    ~Anweisung();

    bool gültig() const { return m_abfrage != nullptr; }

    void binden(int index, qint64 wert) { m_abfrage->binden(index, wert); }
    void binden(int index, double wert) { m_abfrage->binden(index, wert); }
    void binden(int index, const QString& wert) { m_abfrage->binden(index, wert); }
    void bindenUtf8(int index, const QByteArray& utf8) { m_abfrage->bindenUtf8(index, utf8); }
    void bindenNull(int index) { m_abfrage->bindenNull(index); }
    bool schritt() { return m_abfrage->schritt(); }
    void ausführen() { m_abfrage->ausführen(); }
    void einreihen() { m_abfrage->einreihen(); }
    void zurücksetzen() { m_abfrage->zurücksetzen(); }
    bool istNull(int spalte) const { return m_abfrage->istNull(spalte); }
    qint64 ganzzahl(int spalte) const { return m_abfrage->ganzzahl(spalte); }
    double gleitkomma(int spalte) const { return m_abfrage->gleitkomma(spalte); }
    QString text(int spalte) const { return m_abfrage->text(spalte); }
    bool textLesen(int spalte, QString& aus) const { return m_abfrage->textLesen(spalte, aus); }

private:
    friend class Datenbank;
    Anweisung(Datenbank* db, std::unique_ptr<Abfrage> abfrage, AnweisungsPlatz* platz);
    void freigeben();
    Datenbank* m_db = nullptr;
    std::unique_ptr<Abfrage> m_abfrage;
    AnweisungsPlatz* m_platz = nullptr;
};

// Binds a value of any kind; none binds NULL.
void binden(Anweisung& a, int index, const SqlWert& w);

// A new row for Datenbank::neueZeilen: the INSERT that writes it, in the form
// INSERT INTO t (c, ...) VALUES (?, ...), and its values in that order.
struct NeueZeile {
    AnweisungsPlatz* einfügen = nullptr;
    std::vector<const SqlWert*> werte;
    bool teil = false;   // a part's row: its owner's row comes first
};

// What a column holds; each storage names its own type for it.
enum class Spaltenart { Ganzzahl, Gleitkomma, Text, Schlüssel, LaufendeNummer };

// One connection to a server's storage, with a bounded cache of prepared
// statements. The server logic talks to this alone; each storage supplies
// its connection, the few statements whose syntax differs, its schema
// introspection and its locks.
class Datenbank {
public:
    Datenbank(const Datenbank&) = delete;
    Datenbank& operator=(const Datenbank&) = delete;
    virtual ~Datenbank();

    // The cache place of an SQL text. A caller that keeps the handle spares
    // the lookup of the text on every use; a place somebody holds is never
    // dropped, so the handle stays valid as long as it is held.
    using Platz = AnweisungsPlatz;
    using PlatzHalter = std::shared_ptr<Platz>;
    PlatzHalter platz(const QByteArray& sql);
    Anweisung anweisung(const QByteArray& sql) { return anweisung(*platz(sql)); }
    Anweisung anweisung(Platz& platz);
    Anweisung anweisung(const QString& sql) { return anweisung(sql.toUtf8()); }
    size_t vorbereitete() const { return m_vorbereitet; }

    // Bounds of the cache: prepared statements kept and places kept.
    static constexpr size_t MaxVorbereitet = 128;
    static constexpr size_t MaxPlätze = 512;

    // Who waits for what. The run calls the storage on one thread. A
    // storage may let writes (Anweisung::einreihen) run behind the caller's
    // back: the embedded one on its writer thread, the shared one in
    // libpq's pipeline. Every operation whose outcome the caller sees waits
    // for them first and raises the first failure among them, after the
    // rollback: the public operations below through warten(), a statement
    // that reads through the storage's own statement, a commit in both.
    // Only the writer thread and, while it waits, the caller touch the
    // embedded storage's connection; nothing else runs on another thread.

    // Runs one or more statements without parameters.
    void ausführen(const char* sql) { warten(); ausführenSchritt(sql); }
    virtual bool inTransaktion() const = 0;
    qint64 geändert() { warten(); return geändertSchritt(); }   // rows changed by the last statement
    void schreibenBeginnen() { warten(); schreibenBeginnenSchritt(); }   // a write transaction
    void bestätigen() { warten(); bestätigenSchritt(); }   // COMMIT; raises when it did not commit
    virtual void zurücknehmen() noexcept = 0;   // ROLLBACK, quietly, whatever was queued
    // Commits the open transaction and opens the next. A storage that queues
    // its writes may queue both; a failure then surfaces as a queued write's.
    virtual void gruppeWechseln();
    // Group changes whose commit is known to have succeeded, in the order
    // they were made: a storage that queues them counts each once it ran.
    virtual quint64 gewechselt() const { return m_gewechselt; }

    // The rows of one new object, its own first and then its parts', in the
    // open transaction, for a class whose objects this run alone creates
    // (Speicher::nurEigeneObjekte). They stand or fall together. This queues
    // an INSERT each; a storage may gather them in streams of its own instead,
    // which it writes before any statement names their table, before a
    // commit, and which a failure fails with the whole transaction.
    virtual void neueZeilen(const std::vector<NeueZeile>& zeilen);
    // Writes the rows a storage gathered, as before a journal record: a
    // failure among them is then known before the unit of writes ends.
    virtual void gesammelteSchreiben() {}
    // Sicherungspunkt tells the storage where its savepoints begin and end.
    virtual void punktGesetzt() {}
    virtual void punktVerlassen(bool zurück) { (void)zurück; }

    // Schema of the storage
    virtual QString spaltenTyp(Spaltenart art) const = 0;
    bool tabelleExistiert(const QString& tabelle) { warten(); return tabelleExistiertSchritt(tabelle); }
    // About how many rows the table holds, as the storage's statistics say;
    // -1 when it keeps none or has none yet.
    qint64 zeilenGeschätzt(const QString& tabelle) { warten(); return zeilenGeschätztSchritt(tabelle); }
    std::set<QString> spaltenVon(const QString& tabelle) { warten(); return spaltenVonSchritt(tabelle); }   // lower-case names
    // Whether NULL sorts before every value in ascending order (SQLite) or
    // after every value (PostgreSQL).
    virtual bool nullVorn() const = 0;
    // Whether a look-up by identification is to sort its few matches by key
    // rather than read them in the key's order: a planner that may walk the
    // key's index for a LIMIT until a row matches (PostgreSQL before it has
    // statistics of a table) is kept from it so.
    virtual bool trefferSortieren() const { return false; }
    // Appended to a SELECT that reads a row the transaction will change.
    virtual QByteArray zeilenSperre() const = 0;

    // The server-wide import lock: one import at a time per server, released
    // by the storage when the holder's process ends however it ends.
    bool importSperreVersuchen() { warten(); return importSperreVersuchenSchritt(); }
    virtual void importSperreFreigeben() = 0;
    // The holder of the import lock as people know it; empty when the storage cannot tell.
    QString importSperreInhaber() { warten(); return importSperreInhaberSchritt(); }

    // Where the server lives, without any secret: a path or a connection text.
    virtual QString ort() const = 0;
    // Statements sent to the storage and answers waited for (a network round trip each).
    virtual quint64 rundreisen() const { return 0; }
    // Whether a look-up kept in memory spares a round trip: true across the
    // network. A class that starts empty then keeps its new objects' numbers
    // in memory; else fingerprints alone prove absence, and the storage
    // answers for an object found.
    virtual bool lokaleSucheLohnt() const { return false; }
    // A run that has asked a stored class one look-up at a time for its size
    // divided by this reads the class's identifications whole, and memory
    // answers from then on: a re-run of a few files still costs only their
    // look-ups. Across the network one look-up costs about what the read of
    // a hundred rows does; on the embedded server it costs less.
    virtual qint64 kennungenLadenTeiler() const { return 16; }
    // Whether a write transaction keeps every other writer out until it ends.
    virtual bool schreibtAllein() const { return false; }
    // False once the connection takes no further statement (lost, or given
    // up after failed queued writes); it is never made again, so every later
    // statement fails.
    virtual bool verbunden() const { return true; }
    // Raises the fault after which the connection takes no more statements
    // (failed queued writes, a lost connection); nothing while it takes them.
    // A failure found while no caller could be told, as when a statement
    // leaves the cache, is thus raised by the next call.
    virtual void bereitPrüfen() const {}

protected:
    Datenbank() = default;
    virtual std::unique_ptr<Abfrage> vorbereiten(const QByteArray& sql) = 0;
    // The one place the storage waits for its queued writes (see above).
    virtual void warten() = 0;
    // The storage's own steps behind the public operations, called after warten().
    virtual void ausführenSchritt(const char* sql) = 0;
    virtual qint64 geändertSchritt() const = 0;
    virtual void schreibenBeginnenSchritt() = 0;
    virtual void bestätigenSchritt() = 0;
    virtual bool tabelleExistiertSchritt(const QString& tabelle) = 0;
    virtual qint64 zeilenGeschätztSchritt(const QString&) { return -1; }
    virtual std::set<QString> spaltenVonSchritt(const QString& tabelle) = 0;
    virtual bool importSperreVersuchenSchritt() = 0;
    virtual QString importSperreInhaberSchritt() { return QString(); }
    // Drops every cached statement; a storage calls it before it closes.
    void cacheLeeren();

private:
    quint64 m_gewechselt = 0;
    friend class Anweisung;
    void zurückgeben(std::unique_ptr<Abfrage> abfrage, Platz& platz) noexcept;
    void aufräumen();   // drops the places nobody holds when there are too many
    void begrenzen() noexcept;

    struct Streuung {
        size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
    };
    std::unordered_map<QByteArray, PlatzHalter, Streuung> m_plätze;
    size_t m_plätzeGrenze = MaxPlätze;   // above the bound while held places fill it
    size_t m_vorbereitet = 0;   // free statements held in the places
    quint64 m_uhr = 0;
};

// Runs a write transaction; rolls back when left without commit.
class Transaktion {
public:
    explicit Transaktion(Datenbank& db);
    Transaktion(const Transaktion&) = delete;
    Transaktion& operator=(const Transaktion&) = delete;
    ~Transaktion();
    void bestätigen();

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

// The failure of a queued write, after which the connection takes no more.
QString GesammeltGescheitert(const QString& grund);

enum class Speicherart { Sqlite, Postgres };

// A postgresql:// or postgres:// URI names a PostgreSQL server, anything
// else a database file.
Speicherart SpeicherartVon(const QString& ort);


} // namespace stammlader::objektserver
