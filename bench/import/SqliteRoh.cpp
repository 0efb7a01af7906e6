// The raw references on SQLite for scripts/benchmarks/grosse-klasse.sh: the
// rows of a TSV file (Nummer, Kennung, Name, PLZ) in one transaction, WAL,
// synchronous=NORMAL, a 64 MB cache, keys as text; the table laid out as a
// class table: a rowid key, the columns, and an index on the key.
//   anlegen:    find-or-create: SELECT by key, INSERT when absent
//   abgleichen: find-and-compare: SELECT by key, UPDATE only when different
// Prints how many rows were created, changed and left as they were.
//
//   sqlite_roh anlegen|abgleichen DATEI.db ZEILEN.tsv

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

sqlite3* db = nullptr;

[[noreturn]] void abbrechen(const char* was)
{
    std::fprintf(stderr, "sqlite_roh: %s: %s\n", was, sqlite3_errmsg(db));
    std::exit(1);
}

void ausführen(const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        abbrechen(sql);
}

sqlite3_stmt* vorbereiten(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        abbrechen(sql);
    return s;
}

void text(sqlite3_stmt* s, int i, const std::string& t) { sqlite3_bind_text(s, i, t.data(), int(t.size()), SQLITE_STATIC); }

void schreiben(sqlite3_stmt* s)
{
    if (sqlite3_step(s) != SQLITE_DONE)
        abbrechen("Schreiben");
    sqlite3_reset(s);
}

bool gleich(sqlite3_stmt* s, int spalte, const std::string& t)
{
    const int n = sqlite3_column_bytes(s, spalte);
    return size_t(n) == t.size() && std::memcmp(sqlite3_column_text(s, spalte), t.data(), t.size()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool abgleichen = argc == 4 && std::strcmp(argv[1], "abgleichen") == 0;
    if (argc != 4 || (!abgleichen && std::strcmp(argv[1], "anlegen") != 0)) {
        std::fprintf(stderr, "sqlite_roh anlegen|abgleichen DATEI.db ZEILEN.tsv\n");
        return 2;
    }
    std::ifstream zeilen(argv[3]);
    if (!zeilen) {
        std::fprintf(stderr, "sqlite_roh: %s nicht lesbar\n", argv[3]);
        return 1;
    }
    if (sqlite3_open(argv[2], &db) != SQLITE_OK)
        abbrechen(argv[2]);
    ausführen("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536;"
              "CREATE TABLE IF NOT EXISTS ort (Nummer INTEGER PRIMARY KEY, Kennung TEXT, Name TEXT, PLZ TEXT);"
              "CREATE INDEX IF NOT EXISTS i_ort ON ort (Kennung)");
    sqlite3_stmt* suchen = vorbereiten("SELECT Nummer, Name, PLZ FROM ort WHERE Kennung = ?");
    sqlite3_stmt* einfügen = vorbereiten("INSERT INTO ort (Nummer, Kennung, Name, PLZ) VALUES (?, ?, ?, ?)");
    sqlite3_stmt* ändern = vorbereiten("UPDATE ort SET Name = ?, PLZ = ? WHERE Nummer = ?");
    long angelegt = 0, geändert = 0, unverändert = 0;
    ausführen("BEGIN");
    std::string zeile;
    std::string f[4];
    while (std::getline(zeilen, zeile)) {
        size_t von = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t bis = i < 3 ? zeile.find('\t', von) : zeile.size();
            f[i].assign(zeile, von, bis - von);
            von = bis + 1;
        }
        text(suchen, 1, f[1]);
        const int schritt = sqlite3_step(suchen);
        if (schritt == SQLITE_ROW) {
            if (abgleichen && !(gleich(suchen, 1, f[2]) && gleich(suchen, 2, f[3]))) {
                text(ändern, 1, f[2]);
                text(ändern, 2, f[3]);
                sqlite3_bind_int64(ändern, 3, sqlite3_column_int64(suchen, 0));
                schreiben(ändern);
                ++geändert;
            } else {
                ++unverändert;
            }
        } else if (schritt == SQLITE_DONE) {
            sqlite3_bind_int64(einfügen, 1, std::atoll(f[0].c_str()));
            text(einfügen, 2, f[1]);
            text(einfügen, 3, f[2]);
            text(einfügen, 4, f[3]);
            schreiben(einfügen);
            ++angelegt;
        } else {
            abbrechen("Suchen");
        }
        sqlite3_reset(suchen);
    }
    ausführen("COMMIT");
    sqlite3_finalize(suchen);
    sqlite3_finalize(einfügen);
    sqlite3_finalize(ändern);
    sqlite3_close(db);
    std::printf("angelegt %ld\ngeaendert %ld\nunveraendert %ld\n", angelegt, geändert, unverändert);
    return 0;
}
