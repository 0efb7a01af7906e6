#include "Postgres.h"

#include "ServerFehler.h"

#include <QVarLengthArray>

#include <charconv>
#include <cstring>

namespace stammlader::objektserver {

// New rows of a class that holds only this run's objects go by COPY FROM
// STDIN in COPY's text form. libpq's pipeline mode knows no COPY, so the
// pipeline is left before one starts, and any other statement ends it.

namespace {

[[noreturn]] void nullZeichen()
{
    throw serverFehler(ServerFehlernummer::Daten, QStringLiteral("Ein Text mit dem Zeichen 0 kann nicht gespeichert werden"));
}

// Backslash, tab, line feed and carriage return are escaped; every other byte stands as it is.
void textAnhängen(QByteArray& aus, const char* p, qsizetype n)
{
    const char* const ende = p + n;
    const char* lauf = p;
    for (const char* c = p; c < ende; ++c) {
        char ersatz = 0;
        switch (*c) {
        case '\\':
            ersatz = '\\';
            break;
        case '\t':
            ersatz = 't';
            break;
        case '\n':
            ersatz = 'n';
            break;
        case '\r':
            ersatz = 'r';
            break;
        case '\0':
            nullZeichen();   // PostgreSQL's texts end at the character 0
        default:
            continue;
        }
        aus.append(lauf, c - lauf);
        aus.append('\\');
        aus.append(ersatz);
        lauf = c + 1;
    }
    aus.append(lauf, ende - lauf);
}

// The same text the INSERT's parameter carries, so both ways store the same value.
void wertAnhängen(QByteArray& aus, const SqlWert& w)
{
    if (const auto* n = std::get_if<qint64>(&w)) {
        char zahl[24];
        const auto [ende, fehler] = std::to_chars(zahl, zahl + sizeof zahl, *n);
        (void)fehler;
        aus.append(zahl, ende - zahl);
    } else if (const auto* d = std::get_if<double>(&w)) {
        aus += QByteArray::number(*d, 'g', 17);
    } else if (const auto* t = std::get_if<QString>(&w)) {
        const QByteArray utf8 = t->toUtf8();
        textAnhängen(aus, utf8.constData(), utf8.size());
    } else if (const auto* u = std::get_if<Utf8Text>(&w)) {
        textAnhängen(aus, u->utf8.constData(), u->utf8.size());
    } else {
        aus += "\\N";
    }
}

QString ergebnisMeldung(PGconn* conn, const PGresult* r)
{
    const QString text = r ? PgMeldung(PQresultErrorMessage(r)) : QString();
    return text.isEmpty() ? PgMeldung(PQerrorMessage(conn)) : text;
}

} // namespace

PgDatenbank::Strom& PgDatenbank::strom(const NeueZeile& zeile)
{
    const QByteArray& sql = zeile.einfügen->sql;
    const auto it = m_stromNach.find(sql);
    if (it != m_stromNach.end())
        return m_ströme[it->second];
    // INSERT INTO "t" ("a","b") VALUES (?,?): the table and the columns as they stand
    static const QByteArray anfang = QByteArrayLiteral("INSERT INTO \"");
    const qsizetype nameEnde = sql.startsWith(anfang) ? sql.indexOf('"', anfang.size()) : -1;
    const qsizetype werte = sql.lastIndexOf(") VALUES (");
    if (nameEnde < 0 || werte < 0 || sql.mid(nameEnde + 1, 2) != " (")
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Datenbankfehler: keine Zeile zum Kopieren: %1").arg(QString::fromUtf8(sql)));
    Strom s;
    s.tabelle = sql.mid(anfang.size() - 1, nameEnde - anfang.size() + 2);
    s.kopf = "COPY " + s.tabelle + sql.mid(nameEnde + 1, werte + 1 - (nameEnde + 1)) + " FROM STDIN";
    s.teil = zeile.teil;
    m_ströme.push_back(std::move(s));
    m_stromNach.emplace(sql, m_ströme.size() - 1);
    return m_ströme.back();
}

void PgDatenbank::neueZeilen(const std::vector<NeueZeile>& zeilen)
{
    bereitPrüfen();
    // a rollback to an open savepoint must undo them, and outside a
    // transaction a failure must be known at once: there they are statements
    if (zeilen.empty() || m_punkte > 0
        || (!beschäftigt() && m_ströme.empty() && PQtransactionStatus(m_conn) != PQTRANS_INTRANS)) {
        Datenbank::neueZeilen(zeilen);
        return;
    }
    // a value that cannot be written leaves no part of the object behind
    struct Vorher {
        size_t strom;
        qsizetype größe;
    };
    QVarLengthArray<Vorher, 4> vorher;
    try {
        for (const NeueZeile& z : zeilen) {
            Strom& s = strom(z);
            const size_t i = size_t(&s - m_ströme.data());
            bool bekannt = false;
            for (const Vorher& v : vorher)
                bekannt = bekannt || v.strom == i;
            if (!bekannt)
                vorher.push_back({i, s.daten.size()});
            for (size_t k = 0; k < z.werte.size(); ++k) {
                if (k > 0)
                    s.daten += '\t';
                wertAnhängen(s.daten, *z.werte[k]);
            }
            s.daten += '\n';
        }
    } catch (...) {
        for (const Vorher& v : vorher)
            m_ströme[v.strom].daten.truncate(v.größe);
        throw;
    }
    if (m_kopie) {
        if (m_ströme[m_läuft].daten.size() >= StromStück)
            kopieSenden(m_ströme[m_läuft]);
    } else {
        // a part's rows wait for their owners', so only a class's own table streams
        const size_t erster = vorher.front().strom;
        if (!m_ströme[erster].teil && m_ströme[erster].daten.size() >= StromAnfang) {
            kopieStarten(erster);
            kopieSenden(m_ströme[erster]);
        }
    }
    qsizetype gesammelt = 0;
    for (size_t i = 0; i < m_ströme.size(); ++i)
        if (!m_kopie || i != m_läuft)
            gesammelt += m_ströme[i].daten.size();
    if (gesammelt >= StromGrenze)
        strömeSchreiben();
}

void PgDatenbank::strömeVorPrüfen(const QByteArray& sql)
{
    for (size_t i = 0; i < m_ströme.size(); ++i) {
        if (m_kopie && i == m_läuft) {
            if (sql.contains(m_ströme[i].tabelle))
                kopieBeenden();   // its rows are on their way; nothing waits behind them
        } else if (!m_ströme[i].daten.isEmpty() && sql.contains(m_ströme[i].tabelle)) {
            strömeSchreiben();
            return;
        }
    }
}

// Rows on their way in the running COPY are answered with it; rows still in
// memory go now, so that a failure among them is known.
void PgDatenbank::gesammelteSchreiben()
{
    bereitPrüfen();
    for (size_t i = 0; i < m_ströme.size(); ++i)
        if (!m_ströme[i].daten.isEmpty() && (!m_kopie || i != m_läuft)) {
            strömeSchreiben();
            return;
        }
}

void PgDatenbank::strömeSchreiben()
{
    if (m_ströme.empty())
        return;
    kopieBeenden();
    // the classes' own rows before their parts', which name them as owners
    for (const bool teil : {false, true})
        for (size_t i = 0; i < m_ströme.size(); ++i) {
            if (m_ströme[i].teil != teil || m_ströme[i].daten.isEmpty())
                continue;
            kopieStarten(i);
            kopieSenden(m_ströme[i]);
            kopieBeenden();
        }
    m_ströme.clear();
    m_stromNach.clear();
}

void PgDatenbank::kopieStarten(size_t strom)
{
    if (imStrom())
        abgleichen();
    Ergebnis e(PQexec(m_conn, m_ströme[strom].kopf.constData()));
    rundreise();
    if (!e || PQresultStatus(e.get()) != PGRES_COPY_IN) {
        m_stapelFehler = ergebnisMeldung(m_conn, e.get());
        scheitern();
    }
    m_kopie = true;
    m_läuft = strom;
    if (m_punkte > 0)
        m_imPunktGeschrieben = true;
}

void PgDatenbank::kopieSenden(Strom& s)
{
    constexpr qsizetype höchstens = qsizetype(1) << 30;
    for (qsizetype ab = 0; ab < s.daten.size(); ab += höchstens) {
        const int stück = int(std::min(höchstens, s.daten.size() - ab));
        if (PQputCopyData(m_conn, s.daten.constData() + ab, stück) != 1) {
            // the server may have refused a row already: its reason, not libpq's
            QString grund;
            bool nochOffen = false;   // then the rollback ends the COPY first
            if (PQstatus(m_conn) == CONNECTION_OK)
                while (PGresult* r = PQgetResult(m_conn)) {
                    const ExecStatusType st = PQresultStatus(r);
                    if (st == PGRES_FATAL_ERROR && grund.isEmpty())
                        grund = ergebnisMeldung(m_conn, r);
                    PQclear(r);
                    if (st == PGRES_COPY_IN) {
                        nochOffen = true;
                        break;
                    }
                }
            m_stapelFehler = grund.isEmpty() ? PgMeldung(PQerrorMessage(m_conn)) : grund;
            m_kopie = nochOffen;
            scheitern();
        }
    }
    // the room of a huge value is not kept
    if (s.daten.capacity() > 4 * StromGrenze)
        s.daten = QByteArray();
    else
        s.daten.truncate(0);
}

void PgDatenbank::kopieBeenden()
{
    if (!m_kopie)
        return;
    kopieSenden(m_ströme[m_läuft]);
    if (PQputCopyEnd(m_conn, nullptr) != 1) {
        m_stapelFehler = PgMeldung(PQerrorMessage(m_conn));
        scheitern();
    }
    m_kopie = false;
    rundreise();
    QString grund;
    while (PGresult* r = PQgetResult(m_conn)) {
        const Ergebnis e(r);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && grund.isEmpty())
            grund = ergebnisMeldung(m_conn, r);
    }
    if (grund.isEmpty() && PQstatus(m_conn) == CONNECTION_BAD)
        grund = PgMeldung(PQerrorMessage(m_conn));
    if (!grund.isEmpty()) {
        m_stapelFehler = grund;
        scheitern();
    }
    for (const Wartend& w : std::exchange(m_wartend, {}))
        einreihen(w.name, w.werte, w.nullen);
    if (!imStrom())
        for (const QByteArray& name : std::exchange(m_späterFreigeben, {})) {
            PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
            rundreise();
        }
}

void PgDatenbank::strömeVerwerfen() noexcept
{
    m_ströme.clear();
    m_stromNach.clear();
    m_imPunktGeschrieben = false;
    kopieAbbrechen();
}

void PgDatenbank::kopieAbbrechen() noexcept
{
    m_wartend.clear();
    if (!m_kopie)
        return;
    m_kopie = false;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (PQputCopyEnd(m_conn, "zurückgenommen") == 1)
        while (PGresult* r = PQgetResult(m_conn))
            PQclear(r);
    rundreise();
}

void PgDatenbank::punktVerlassen(bool zurück)
{
    if (m_punkte > 0)
        --m_punkte;
    const bool verloren = zurück && m_imPunktGeschrieben;
    if (m_punkte == 0)
        m_imPunktGeschrieben = false;
    // rows of earlier objects went out after the savepoint: a rollback to it would lose them
    if (verloren) {
        m_stapelFehler = QStringLiteral("neue Zeilen früherer Objekte sind nach einem Sicherungspunkt geschrieben, "
                                        "der zurückgenommen wird");
        scheitern();
    }
}

} // namespace stammlader::objektserver
