// Raw find-or-create as a whole process, the reference a first import is
// measured against: rows "key<TAB>name<TAB>number" from a TSV file into a
// fresh SQLite database in WAL mode, synchronous=NORMAL, a 64 MB page cache,
// one transaction; each row is looked up by its key (text) and inserted when
// absent. The table has the layout of a class table: a rowid key, the
// columns, and a separate index on the key.
//   bench_roh_import ROWS.tsv DB          imports, prints the rows stored
//   bench_roh_import --zaehlen DB TABLE   prints the rows of a table

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void scheitern(sqlite3* db, const char* wo)
{
    std::fprintf(stderr, "%s: %s\n", wo, db ? sqlite3_errmsg(db) : "?");
    std::exit(1);
}

void ausführen(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        scheitern(db, sql);
}

int zählen(const char* pfad, const char* tabelle)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pfad, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        scheitern(db, pfad);
    const std::string sql = std::string("SELECT count(*) FROM \"") + tabelle + "\"";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW)
        scheitern(db, sql.c_str());
    std::printf("%lld\n", static_cast<long long>(sqlite3_column_int64(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--zaehlen") == 0)
        return zählen(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "bench_roh_import ROWS.tsv DB | --zaehlen DB TABLE\n");
        return 2;
    }
    FILE* zeilen = std::fopen(argv[1], "r");
    if (!zeilen) {
        std::perror(argv[1]);
        return 1;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK)
        scheitern(db, argv[2]);
    ausführen(db, "PRAGMA journal_mode = WAL");
    ausführen(db, "PRAGMA synchronous = NORMAL");
    ausführen(db, "PRAGMA cache_size = -65536");
    ausführen(db, "CREATE TABLE ort (Nummer INTEGER PRIMARY KEY, Kennung TEXT, Name TEXT, Zahl INTEGER)");
    ausführen(db, "CREATE INDEX i_ort ON ort (Kennung)");
    sqlite3_stmt* suchen = nullptr;
    sqlite3_stmt* einfügen = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Nummer FROM ort WHERE Kennung = ?", -1, &suchen, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "INSERT INTO ort (Kennung, Name, Zahl) VALUES (?, ?, ?)", -1, &einfügen, nullptr)
               != SQLITE_OK)
        scheitern(db, "prepare");
    ausführen(db, "BEGIN");
    long long gespeichert = 0;
    char* zeile = nullptr;
    size_t platz = 0;
    ssize_t länge;
    while ((länge = getline(&zeile, &platz, zeilen)) > 0) {
        while (länge > 0 && (zeile[länge - 1] == '\n' || zeile[länge - 1] == '\r'))
            zeile[--länge] = '\0';
        char* name = std::strchr(zeile, '\t');
        char* zahl = name ? std::strchr(name + 1, '\t') : nullptr;
        if (!zahl)
            continue;
        *name++ = '\0';
        *zahl++ = '\0';
        sqlite3_bind_text(suchen, 1, zeile, int(name - 1 - zeile), SQLITE_STATIC);
        const int rc = sqlite3_step(suchen);
        if (rc == SQLITE_DONE) {
            sqlite3_bind_text(einfügen, 1, zeile, int(name - 1 - zeile), SQLITE_STATIC);
            sqlite3_bind_text(einfügen, 2, name, int(zahl - 1 - name), SQLITE_STATIC);
            sqlite3_bind_int64(einfügen, 3, std::atoll(zahl));
            if (sqlite3_step(einfügen) != SQLITE_DONE)
                scheitern(db, "INSERT");
            sqlite3_reset(einfügen);
            ++gespeichert;
        } else if (rc != SQLITE_ROW) {
            scheitern(db, "SELECT");
        }
        sqlite3_reset(suchen);
    }
    std::free(zeile);
    std::fclose(zeilen);
    ausführen(db, "COMMIT");
    sqlite3_finalize(suchen);
    sqlite3_finalize(einfügen);
    // the last checkpoint runs here, as at the end of any process
    if (sqlite3_close(db) != SQLITE_OK)
        scheitern(db, "close");
    std::printf("%lld\n", gespeichert);
    return 0;
}
