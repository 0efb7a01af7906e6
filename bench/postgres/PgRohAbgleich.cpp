// The raw re-import reference on PostgreSQL: the rows of a TSV file
// (Nummer, Kennung, Name, PLZ) as one pipelined upsert each onto a loaded
// table, in one transaction; a row is written only where it differs.
// Prints the rows the statements wrote and the round trips.
//
//   pg_roh_abgleich URI TABELLE ZEILEN.tsv

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kJeSync = 1000;   // statements in flight before the results are read

[[noreturn]] void abbrechen(PGconn* c, const char* was)
{
    std::fprintf(stderr, "pg_roh_abgleich: %s: %s", was, PQerrorMessage(c));
    std::exit(1);
}

void ausführen(PGconn* c, const char* sql, unsigned long& rundreisen)
{
    PGresult* r = PQexec(c, sql);
    ++rundreisen;
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        abbrechen(c, sql);
    PQclear(r);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "pg_roh_abgleich URI TABELLE ZEILEN.tsv\n");
        return 2;
    }
    std::ifstream zeilen(argv[3]);
    if (!zeilen) {
        std::fprintf(stderr, "pg_roh_abgleich: %s nicht lesbar\n", argv[3]);
        return 1;
    }
    PGconn* c = PQconnectdb(argv[1]);
    if (PQstatus(c) != CONNECTION_OK)
        abbrechen(c, "Verbindung");
    unsigned long rundreisen = 1;   // the connection's start-up
    const std::string t = std::string("\"") + argv[2] + '"';
    const std::string sql = "INSERT INTO " + t + " AS t (\"Nummer\", \"Kennung\", \"Name\", \"PLZ\") VALUES ($1, $2, $3, $4) "
                            "ON CONFLICT (\"Kennung\") DO UPDATE SET \"Name\" = EXCLUDED.\"Name\", \"PLZ\" = EXCLUDED.\"PLZ\" "
                            "WHERE (t.\"Name\", t.\"PLZ\") IS DISTINCT FROM (EXCLUDED.\"Name\", EXCLUDED.\"PLZ\")";
    ausführen(c, "BEGIN", rundreisen);
    PGresult* p = PQprepare(c, "s", sql.c_str(), 4, nullptr);
    ++rundreisen;
    if (PQresultStatus(p) != PGRES_COMMAND_OK)
        abbrechen(c, "PREPARE");
    PQclear(p);
    if (!PQenterPipelineMode(c))
        abbrechen(c, "Pipeline");
    long geschrieben = 0;
    int offen = 0;
    auto abholen = [&] {
        PQpipelineSync(c);
        ++rundreisen;
        for (;;) {
            PGresult* r = PQgetResult(c);
            if (!r)
                continue;   // the end of one statement's results
            const ExecStatusType s = PQresultStatus(r);
            if (s == PGRES_COMMAND_OK)
                geschrieben += std::atol(PQcmdTuples(r));
            PQclear(r);
            if (s == PGRES_PIPELINE_SYNC)
                break;
            if (s != PGRES_COMMAND_OK)
                abbrechen(c, "Upsert");
        }
        offen = 0;
    };
    std::string zeile;
    std::string felder[4];
    while (std::getline(zeilen, zeile)) {
        size_t von = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t bis = i < 3 ? zeile.find('\t', von) : zeile.size();
            felder[i].assign(zeile, von, bis - von);
            von = bis + 1;
        }
        const char* werte[4] = {felder[0].c_str(), felder[1].c_str(), felder[2].c_str(), felder[3].c_str()};
        if (!PQsendQueryPrepared(c, "s", 4, werte, nullptr, nullptr, 0))
            abbrechen(c, "Senden");
        if (++offen == kJeSync)
            abholen();
    }
    if (offen > 0)
        abholen();
    PQexitPipelineMode(c);
    ausführen(c, "COMMIT", rundreisen);
    PQfinish(c);
    std::printf("geschrieben %ld\nrundreisen %lu\n", geschrieben, rundreisen);
    return 0;
}
