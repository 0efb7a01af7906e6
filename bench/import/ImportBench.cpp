// A generated delivery imported into a fresh embedded server, then again
// after one file's revision changed; beside it the raw SQLite find-or-create
// of the same rows as the reference rate. The first import reports its peak
// resident memory (SpitzeMB): with the server's bounded page cache it stays
// level however large the delivery; IMPORT_BENCH_SAETZE picks the sizes.

#include "CodePage.h"
#include "Importdienst.h"
#include "ObjektFabrik.h"
#include "ServerSession.h"
#include "Speicher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace stammlader;

namespace {

constexpr int kDateien = 200;       // main script, 150 wildcard files, 48 include files, one group file
constexpr int kGruppenSätze = 5000;

const QByteArray kKatalog = QByteArrayLiteral(R"({
  "klassen": [
    {"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
     "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"},
                {"name": "Einwohner", "typ": "Long"}]},
    {"name": "Knoten", "identifikation": ["Kennung"],
     "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"}],
     "teile": [{"name": "Kanten", "felder": [{"name": "Ziel", "typ": "Knoten"}]}]}
  ]
})");

// Peak resident memory since the last reset, in MB (Linux).
void spitzeZurücksetzen()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

double spitzeMB()
{
    std::ifstream f("/proc/self/status");
    std::string zeile;
    while (std::getline(f, zeile))
        if (zeile.rfind("VmHWM:", 0) == 0)
            return std::stod(zeile.substr(6)) / 1024.0;
    return 0;
}

void schreiben(const QString& pfad, const QString& text)
{
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(InCodePage(text));
}

QString ortSatz(int nr)
{
    return QStringLiteral("[Orte]\r\nKennung=O%1\r\nName=Ort Nummer %1\r\nEinwohner=%2\r\n").arg(nr).arg(nr % 100000);
}

// The delivery: the main script includes a wildcard folder, single files and
// a group file whose records refer forward to records further down.
struct Lieferung {
    QTemporaryDir ordner;
    int sätze;
    QString haupt;
    QString geänderteDatei;
    int sätzeDerGeändertenDatei = 0;

    explicit Lieferung(int gesamt) : sätze(gesamt)
    {
        const QString basis = ordner.path() + QStringLiteral("/ImportDaten/");
        haupt = basis + QStringLiteral("ImportStammDaten.kon");
        const int ortDateien = kDateien - 2;
        const int ortSätze = gesamt - kGruppenSätze;
        QString h = QStringLiteral("( $REV: 1 $ )\r\n( $URL: bench $ )\r\n(#INCLUDE Kataloge\\*.kon)\r\n");
        int nr = 0;
        for (int d = 0; d < ortDateien; ++d) {
            const int anzahl = ortSätze / ortDateien + (d < ortSätze % ortDateien ? 1 : 0);
            QString text = QStringLiteral("( $REV: 1 $ )\r\n");
            text.reserve(anzahl * 60);
            for (int i = 0; i < anzahl; ++i)
                text += ortSatz(++nr);
            QString name;
            if (d < 150) {
                name = QStringLiteral("Kataloge/K%1.kon").arg(d, 3, 10, QLatin1Char('0'));
            } else {
                name = QStringLiteral("Teile/T%1.kon").arg(d, 3, 10, QLatin1Char('0'));
                h += QStringLiteral("(#INCLUDE Teile\\T%1.kon)\r\n").arg(d, 3, 10, QLatin1Char('0'));
            }
            schreiben(basis + name, text);
            if (d == 170) {
                geänderteDatei = basis + name;
                sätzeDerGeändertenDatei = anzahl;
            }
        }
        h += QStringLiteral("(#INCLUDE Gruppe.kon)\r\n");
        QString g = QStringLiteral("( $REV: 1 $ )\r\n(#GRUPPE#)\r\n");
        for (int i = 1; i <= kGruppenSätze; ++i)
            g += QStringLiteral("[Knoten]\r\nKennung=N%1\r\nName.ADDIFNEW=Knoten %1\r\n<Kanten>\r\nZiel=N%2\r\n")
                     .arg(i)
                     .arg(i % kGruppenSätze + 1);
        schreiben(basis + QStringLiteral("Gruppe.kon"), g);
        schreiben(haupt, h);
    }

    void revisionErhöhen() const
    {
        QFile f(geänderteDatei);
        f.open(QIODevice::ReadWrite);
        QByteArray inhalt = f.readAll();
        inhalt.replace("( $REV: 1 $ )", "( $REV: 2 $ )");
        f.seek(0);
        f.write(inhalt);
    }
};

struct Server {
    QTemporaryDir ordner;
    QString db = ordner.path() + QStringLiteral("/server.db");
    std::shared_ptr<objektserver::ServerSession> session;
    server::LeereObjektFabrik fabrik;

    Server()
    {
        objektserver::Speicher::Anlegen(db, kKatalog, QString());
        session = std::make_shared<objektserver::ServerSession>(db);
        session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
    }

    bool importieren(import::Importdienst& dienst, const QString& haupt)
    {
        dienst.GelesenSätze = 0;
        const bool voll = true;
        return dienst.ImportDurchführen(*session, haupt, ordner.path() + QStringLiteral("/Stammlader.Log"),
                                        Wert::nichtAngegeben(), true, Wert::nichtAngegeben(), voll);
    }
};

void BM_Import_Erstimport(benchmark::State& state)
{
    const int gesamt = int(state.range(0));
    Lieferung lieferung(gesamt);
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<Server>();
        import::Importdienst dienst(server->fabrik);
        spitzeZurücksetzen();
        state.ResumeTiming();
        if (!server->importieren(dienst, lieferung.haupt) || dienst.GelesenSätze != gesamt)
            state.SkipWithError("import did not read every record");
        state.PauseTiming();
        state.counters["SpitzeMB"] = spitzeMB();
        server.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * gesamt);
}

void BM_Import_GeänderteDatei(benchmark::State& state)
{
    const int gesamt = int(state.range(0));
    Lieferung lieferung(gesamt);
    Server server;
    import::Importdienst dienst(server.fabrik);
    server.importieren(dienst, lieferung.haupt);
    dienst.ErgebnislistenLeeren();
    lieferung.revisionErhöhen();
    int gelesen = 0;
    int revision = 2;
    for (auto _ : state) {
        if (!server.importieren(dienst, lieferung.haupt))
            state.SkipWithError("the changed file was not imported");
        gelesen = dienst.GelesenSätze;
        state.PauseTiming();
        dienst.ErgebnislistenLeeren();
        // the next iteration sees the file as changed again
        {
            QFile f(lieferung.geänderteDatei);
            f.open(QIODevice::ReadWrite);
            QByteArray inhalt = f.readAll();
            const int rev = ++revision;
            const qsizetype a = inhalt.indexOf("( $REV: ");
            const qsizetype e = inhalt.indexOf(" $ )", a);
            inhalt.replace(a, e + 4 - a, QStringLiteral("( $REV: %1 $ )").arg(rev).toLatin1());
            f.resize(0);
            f.write(inhalt);
        }
        state.ResumeTiming();
    }
    state.counters["GelesenSätze"] = gelesen;
    state.counters["SätzeDerDatei"] = lieferung.sätzeDerGeändertenDatei;
    state.SetItemsProcessed(state.iterations() * lieferung.sätzeDerGeändertenDatei);
}

// The same rows straight into SQLite: select by key, insert or update, one transaction.
void BM_Import_RohSqlite(benchmark::State& state)
{
    const int gesamt = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir ordner;
        const QByteArray pfad = (ordner.path() + QStringLiteral("/roh.db")).toUtf8();
        sqlite3* db = nullptr;
        sqlite3_open(pfad.constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536;"
                         "CREATE TABLE ort (Nummer INTEGER PRIMARY KEY, Kennung TEXT UNIQUE, Name TEXT, Einwohner INTEGER);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* suchen = nullptr;
        sqlite3_stmt* einfügen = nullptr;
        sqlite3_stmt* ändern = nullptr;
        sqlite3_prepare_v2(db, "SELECT Nummer FROM ort WHERE Kennung = ?", -1, &suchen, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO ort (Kennung, Name, Einwohner) VALUES (?, ?, ?)", -1, &einfügen, nullptr);
        sqlite3_prepare_v2(db, "UPDATE ort SET Name = ?, Einwohner = ? WHERE Nummer = ?", -1, &ändern, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int nr = 1; nr <= gesamt; ++nr) {
            const std::string kennung = "O" + std::to_string(nr);
            const std::string name = "Ort Nummer " + std::to_string(nr);
            sqlite3_bind_text(suchen, 1, kennung.c_str(), int(kennung.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(suchen) == SQLITE_ROW) {
                const sqlite3_int64 nummer = sqlite3_column_int64(suchen, 0);
                sqlite3_bind_text(ändern, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(ändern, 2, nr % 100000);
                sqlite3_bind_int64(ändern, 3, nummer);
                sqlite3_step(ändern);
                sqlite3_reset(ändern);
            } else {
                sqlite3_bind_text(einfügen, 1, kennung.c_str(), int(kennung.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(einfügen, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(einfügen, 3, nr % 100000);
                sqlite3_step(einfügen);
                sqlite3_reset(einfügen);
            }
            sqlite3_reset(suchen);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_finalize(suchen);
        sqlite3_finalize(einfügen);
        sqlite3_finalize(ändern);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * gesamt);
}

} // namespace

// IMPORT_BENCH_SAETZE="250000,1000000" sets the delivery sizes (records);
// a small size suits profiling under valgrind.
int main(int argc, char** argv)
{
    std::vector<int64_t> größen{250000, 1000000};
    if (qEnvironmentVariableIsSet("IMPORT_BENCH_SAETZE")) {
        größen.clear();
        for (const QString& teil : qEnvironmentVariable("IMPORT_BENCH_SAETZE").split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const int n = teil.trimmed().toInt(); n > kGruppenSätze)
                größen.push_back(n);
        if (größen.empty()) {
            std::fprintf(stderr, "IMPORT_BENCH_SAETZE: sizes above %d expected\n", kGruppenSätze);
            return 1;
        }
    }
    benchmark::RegisterBenchmark("BM_Import_RohSqlite", BM_Import_RohSqlite)
        ->Arg(größen.back())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    auto* erst = benchmark::RegisterBenchmark("BM_Import_Erstimport", BM_Import_Erstimport);
    auto* zweit = benchmark::RegisterBenchmark("BM_Import_GeänderteDatei", BM_Import_GeänderteDatei);
    for (const int64_t n : größen) {
        erst->Arg(n);
        zweit->Arg(n);
    }
    erst->Unit(benchmark::kMillisecond)->Iterations(1);
    zweit->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
