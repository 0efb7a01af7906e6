#pragma once

#include "Datenbank.h"
#include "Verbindungsangabe.h"

#include <libpq-fe.h>

#include <unordered_map>

namespace stammlader::objektserver {

// A message of libpq as a text, without its line end.
inline QString PgMeldung(const char* text) { return QString::fromUtf8(text).trimmed(); }

// The shared storage: one PostgreSQL database (and its current schema) per
// server, reached through libpq. Role and password come from libpq's own
// places (PGUSER, PGPASSWORD, ~/.pgpass, PGSERVICE), never from ours.
class PgDatenbank final : public Datenbank {
public:
    // verbindung: a postgresql:// URI or a libpq connection text; the
    // database defaults to "dextrion".
    explicit PgDatenbank(const QString& verbindung);
    ~PgDatenbank() override;

    bool inTransaktion() const override;
    void zurücknehmen() noexcept override;

    QString spaltenTyp(Spaltenart art) const override;
    bool nullVorn() const override { return false; }
    bool trefferSortieren() const override { return true; }
    QByteArray zeilenSperre() const override { return QByteArrayLiteral(" FOR UPDATE"); }

    void importSperreFreigeben() override;

    QString ort() const override { return m_ort; }
    quint64 rundreisen() const override { return m_rundreisen; }
    bool lokaleSucheLohnt() const override { return true; }
    qint64 kennungenLadenTeiler() const override { return 128; }

    // Writes queued in pipeline mode before the answers are read: a batch
    // is sent with a sync once it holds this many, and at most two batches
    // are on their way, so the server works while the next one is built.
    static constexpr int SammelGrenze = 1000;
    // New rows of a class that holds only this run's objects travel by COPY
    // FROM STDIN (PgStrom.cpp): gathered per table until a table holds
    // StromAnfang bytes, then one table's rows are streamed as they come, in
    // pieces of StromStück bytes, while the server works; the other tables'
    // rows wait in memory up to StromGrenze bytes in all. A write that need
    // not be answered and names none of these tables waits behind the
    // running COPY (up to StromWartende of them); any other statement ends
    // it. One that names a gathered table, a commit and a bound reached
    // write every table's rows first.
    static constexpr qsizetype StromAnfang = 8 * 1024;
    static constexpr qsizetype StromStück = 64 * 1024;
    static constexpr qsizetype StromGrenze = 1024 * 1024;
    static constexpr size_t StromWartende = 1000;
    void neueZeilen(const std::vector<NeueZeile>& zeilen) override;
    void gesammelteSchreiben() override;
    void punktGesetzt() override { ++m_punkte; }
    void punktVerlassen(bool zurück) override;
    // Writes every gathered row when sql names one of their tables.
    void strömeVor(const QByteArray& sql)
    {
        if (!m_ströme.empty())
            strömeVorPrüfen(sql);
    }

    bool verbunden() const override { return m_conn && PQstatus(m_conn) == CONNECTION_OK && m_gescheitert.isEmpty(); }
    // raises once the connection's writes have failed or the connection is lost
    void bereitPrüfen() const override;

    // For the statements of this storage.
    struct ErgebnisLöschen {
        void operator()(PGresult* r) const noexcept { PQclear(r); }
    };
    using Ergebnis = std::unique_ptr<PGresult, ErgebnisLöschen>;
    Ergebnis vorbereitetAusführen(const QByteArray& name, const std::vector<QByteArray>& werte,
                                   const std::vector<char>& nullen);
    void einreihen(const QByteArray& name, const std::vector<QByteArray>& werte, const std::vector<char>& nullen);
    void nameFreigeben(const QByteArray& sql) noexcept;

protected:
    std::unique_ptr<Abfrage> vorbereiten(const QByteArray& sql) override;
    void warten() override;
    qint64 geändertSchritt() const override { return m_geändert; }
    void ausführenSchritt(const char* sql) override;
    void schreibenBeginnenSchritt() override;
    void bestätigenSchritt() override;
    bool tabelleExistiertSchritt(const QString& tabelle) override;
    qint64 zeilenGeschätztSchritt(const QString& tabelle) override;
    std::set<QString> spaltenVonSchritt(const QString& tabelle) override;
    bool importSperreVersuchenSchritt() override;
    QString importSperreInhaberSchritt() override;


private:
    Ergebnis prüfen(PGresult* r, bool zählen = true);
    void rundreise();   // counts one; fault trials may end the connection here
    [[noreturn]] void fehler(const PGresult* r) const;
    bool imStrom() const { return m_gesammelt > 0 || m_unterwegs > 0; }
    bool beschäftigt() const { return imStrom() || m_kopie; }   // answers or a COPY still open
    void abschicken();            // sends the collected batch with a sync
    // Reads the answers of the oldest batch on its way; the last answer of a
    // read's batch goes to lesen.
    void stapelLesen(Ergebnis* lesen);
    // Waits for every answer and leaves pipeline mode; a read sent with
    // them comes back. Raises, after the rollback, when a queued write failed.
    Ergebnis abgleichen(const QByteArray* lesen = nullptr, const std::vector<QByteArray>* werte = nullptr,
                        const std::vector<char>* nullen = nullptr);
    [[noreturn]] void scheitern();

    PGconn* m_conn = nullptr;
    QString m_ort;
    struct Vorbereitet {
        QByteArray name;
        int nutzer = 0;
    };
    struct Streuung {
        size_t operator()(const QByteArray& b) const noexcept { return qHash(b); }
    };
    std::unordered_map<QByteArray, Vorbereitet, Streuung> m_namen;
    quint64 m_nächsterName = 0;
    quint64 m_rundreisen = 0;
    qint64 m_geändert = 0;
    bool m_schließen = false;
    int m_gesammelt = 0;        // writes queued since the last sync
    int m_unterwegs = 0;        // syncs sent whose answers are still to be read
    QString m_stapelFehler;     // the first failure among the answers read
    QString m_gescheitert;      // set once queued writes failed: the connection takes no more
    std::vector<QByteArray> m_späterFreigeben;   // statements dropped while writes were queued

    struct Strom {
        QByteArray tabelle;   // quoted, as statements name it
        QByteArray kopf;      // COPY ... FROM STDIN
        QByteArray daten;     // rows in COPY's text form not yet sent
        bool teil = false;
    };
    Strom& strom(const NeueZeile& zeile);
    void strömeVorPrüfen(const QByteArray& sql);
    void strömeSchreiben();           // every gathered row, then the streams end
    void kopieStarten(size_t strom);   // leaves the pipeline first
    void kopieSenden(Strom& s);
    void kopieBeenden();              // ends the running COPY and reads its answer
    void kopieAbbrechen() noexcept;   // the running COPY fails on purpose, and what waits behind it goes
    void strömeVerwerfen() noexcept;  // the gathered rows and the running COPY go with the transaction
    std::vector<Strom> m_ströme;      // in the order of their first row
    std::unordered_map<QByteArray, size_t, Streuung> m_stromNach;   // by the INSERT's text
    bool m_kopie = false;             // a COPY runs for m_ströme[m_läuft]
    size_t m_läuft = 0;
    int m_punkte = 0;                 // savepoints open
    bool m_imPunktGeschrieben = false;   // gathered rows went out inside an open savepoint
    struct Wartend {
        QByteArray name;
        std::vector<QByteArray> werte;
        std::vector<char> nullen;
    };
    std::vector<Wartend> m_wartend;   // writes queued behind the running COPY
};

} // namespace stammlader::objektserver
