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

    // Writes queued in pipeline mode before the answers are read: a batch
    // is sent with a sync once it holds this many, and at most two batches
    // are on their way, so the server works while the next one is built.
    static constexpr int SammelGrenze = 1000;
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
};

} // namespace stammlader::objektserver
