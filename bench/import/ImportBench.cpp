// A generated delivery imported into a fresh embedded server, then again
// after one file's revision changed; beside it the raw SQLite find-or-create
// of the same rows in the same order as the reference rate. The keys come
// ascending (second argument 0) or scattered (1: key = i * 7919 mod
// 10,000,019), as master data from another source do. The first import
// reports its peak resident memory (SpitzeMB): with the server's bounded page
// cache it stays level however large the delivery; the bytes it caused to be
// written to disk (GeschriebenMB, from /proc/self/io) against the final
// database and protocol file (Faktor = written / (database + protocol)); and
// the raw rate measured just before it (RohJeS) with the ratio (Anteil). The
// raw reference is timed as a process would be, from opening the database to
// closing it (its last checkpoint included), with the delivery's keys as
// text of one width, so that ascending keys are ascending in the index too;
// AnteilAlt compares with the reference as it was measured before (keys of
// varying width, only the transaction timed), which flattered the import.
// BM_Import_Prozess does the same with whole stammlader-batch processes
// (start, login and waits included), and beside the rates the CPU time of
// the process and of the raw reference (CpuS, RohCpuS, AnteilCpu), which a
// busy machine disturbs less. IMPORT_BENCH_SAETZE picks the sizes;
// IMPORT_BENCH_BATCH runs another build of stammlader-batch, so that two
// builds can be compared in turns.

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

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Bytes this process caused to be written to disk so far.
qint64 geschriebeneBytes()
{
    std::ifstream f("/proc/self/io");
    std::string zeile;
    while (std::getline(f, zeile))
        if (zeile.rfind("write_bytes:", 0) == 0)
            return std::stoll(zeile.substr(12));
    return 0;
}

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The key of the i-th record: ascending, or scattered over a range far wider
// than the delivery (7919 and 10,000,019 are prime, so no key repeats).
qint64 schlüssel(int i, bool gestreut) { return gestreut ? qint64(i) * 7919 % 10000019 : i; }

// The key as text: eight digits, so that text order is number order.
std::string kennung(qint64 k)
{
    char text[16];
    std::snprintf(text, sizeof text, "O%08lld", static_cast<long long>(k));
    return text;
}

QString ortSatz(int nr, bool gestreut)
{
    const qint64 k = schlüssel(nr, gestreut);
    return QStringLiteral("[Orte]\r\nKennung=%1\r\nName=Ort Nummer %2\r\nEinwohner=%3\r\n")
        .arg(QString::fromStdString(kennung(k)))
        .arg(k)
        .arg(nr % 100000);
}

// The delivery: the main script includes a wildcard folder, single files and
// a group file whose records refer forward to records further down.
struct Lieferung {
    QTemporaryDir ordner;
    int sätze;
    QString haupt;
    QString geänderteDatei;
    int sätzeDerGeändertenDatei = 0;

    Lieferung(int gesamt, bool gestreut) : sätze(gesamt)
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
                text += ortSatz(++nr, gestreut);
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
        // levers compared in one binary: IMPORT_BENCH_GRUPPE (writes,ms); the
        // page cache's size is the server's own setting, DEXTRION_SEITENCACHE
        const QStringList gruppe = qEnvironmentVariable("IMPORT_BENCH_GRUPPE").split(QLatin1Char(','));
        if (gruppe.size() == 2)
            session->speicher().setzeGruppe(gruppe[0].toInt(), gruppe[1].toInt());
    }

    bool importieren(import::Importdienst& dienst, const QString& haupt)
    {
        dienst.GelesenSätze = 0;
        const bool voll = true;
        return dienst.ImportDurchführen(*session, haupt, ordner.path() + QStringLiteral("/Stammlader.Log"),
                                        Wert::nichtAngegeben(), true, Wert::nichtAngegeben(), voll);
    }
};

double sekunden(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double prozessCpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return sekunden(r.ru_utime) + sekunden(r.ru_stime);
}

// wieFrüher: keys without leading zeros, only the transaction timed
double rohImportieren(int gesamt, bool gestreut, double* cpuSekunden = nullptr, bool wieFrüher = false);

qint64 dateiGröße(const QString& pfad) { return QFileInfo(pfad).size(); }

void BM_Import_Erstimport(benchmark::State& state)
{
    const int gesamt = int(state.range(0));
    const bool gestreut = state.range(1) != 0;
    Lieferung lieferung(gesamt, gestreut);
    for (auto _ : state) {
        state.PauseTiming();
        const double roh = rohImportieren(gesamt, gestreut);
        const double rohAlt = rohImportieren(gesamt, gestreut, nullptr, true);
        auto server = std::make_unique<Server>();
        import::Importdienst dienst(server->fabrik);
        spitzeZurücksetzen();
        const qint64 vorher = geschriebeneBytes();
        const auto anfang = std::chrono::steady_clock::now();
        state.ResumeTiming();
        if (!server->importieren(dienst, lieferung.haupt) || dienst.GelesenSätze != gesamt)
            state.SkipWithError("import did not read every record");
        state.PauseTiming();
        const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - anfang;
        state.counters["SpitzeMB"] = spitzeMB();
        const QString db = server->db;
        const QString protokoll = server->ordner.path() + QStringLiteral("/Stammlader.Log");
        server->session.reset();   // closes the database, as the end of a run does
        const qint64 geschrieben = geschriebeneBytes() - vorher;
        const qint64 ergebnis = dateiGröße(db) + dateiGröße(protokoll);
        state.counters["GeschriebenMB"] = mb(geschrieben);
        state.counters["DbMB"] = mb(dateiGröße(db));
        state.counters["ProtokollMB"] = mb(dateiGröße(protokoll));
        state.counters["Faktor"] = double(geschrieben) / double(std::max<qint64>(1, ergebnis));
        state.counters["RohJeS"] = roh;
        state.counters["Anteil"] = gesamt / dauer.count() / roh;
        state.counters["AnteilAlt"] = gesamt / dauer.count() / rohAlt;
        server.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * gesamt);
}

void BM_Import_GeänderteDatei(benchmark::State& state)
{
    const int gesamt = int(state.range(0));
    Lieferung lieferung(gesamt, state.range(1) != 0);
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

// The same rows straight into SQLite: select by key, insert or update, one
// transaction, a 64 MiB page cache. Gives records per second and, if asked,
// the CPU time it took.
double rohImportieren(int gesamt, bool gestreut, double* cpuSekunden, bool wieFrüher)
{
    const double cpuAnfang = prozessCpu();
    const int sätze = gesamt - kGruppenSätze;   // the rows of the generated files
    QTemporaryDir ordner;
    const auto geöffnet = std::chrono::steady_clock::now();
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
    const auto anfang = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int nr = 1; nr <= sätze; ++nr) {
        const std::string k = std::to_string(schlüssel(nr, gestreut));
        const std::string kennung = wieFrüher ? "O" + k : ::kennung(schlüssel(nr, gestreut));
        const std::string name = "Ort Nummer " + k;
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
    const std::chrono::duration<double> transaktion = std::chrono::steady_clock::now() - anfang;
    sqlite3_finalize(suchen);
    sqlite3_finalize(einfügen);
    sqlite3_finalize(ändern);
    sqlite3_close(db);   // the last checkpoint
    const std::chrono::duration<double> ganz = std::chrono::steady_clock::now() - geöffnet;
    if (cpuSekunden)
        *cpuSekunden = prozessCpu() - cpuAnfang;
    return sätze / (wieFrüher ? transaktion : ganz).count();
}

void BM_Import_RohSqlite(benchmark::State& state)
{
    double rate = 0;
    for (auto _ : state)
        rate = rohImportieren(int(state.range(0)), state.range(1) != 0);
    state.counters["JeS"] = rate;
}

// Runs a program with extra environment, its output discarded; gives the
// exit code, the wall time, the bytes it caused to be written and its peak
// resident memory, all from the kernel's accounting of the child.
struct Lauf {
    int code = -1;
    double sekunden = 0;
    qint64 geschrieben = 0;
    double spitzeMB = 0;
    double cpuSekunden = 0;   // user and system
};

Lauf ausführen(const QStringList& argumente, const std::vector<std::pair<QString, QString>>& umgebung)
{
    std::vector<std::string> texte;
    for (const QString& a : argumente)
        texte.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& t : texte)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string eintrag(*e);
        bool ersetzt = false;
        for (const auto& [name, wert] : umgebung)
            ersetzt = ersetzt || eintrag.rfind(name.toStdString() + "=", 0) == 0;
        if (!ersetzt)
            env.push_back(eintrag);
    }
    for (const auto& [name, wert] : umgebung)
        env.push_back(name.toStdString() + "=" + wert.toStdString());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Lauf lauf;
    const auto anfang = std::chrono::steady_clock::now();
    const pid_t kind = fork();
    if (kind == 0) {
        FILE* leer = std::fopen("/dev/null", "w");
        if (leer) {
            dup2(fileno(leer), 1);
            dup2(fileno(leer), 2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage nutzung{};
    if (kind < 0 || wait4(kind, &status, 0, &nutzung) != kind)
        return lauf;
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - anfang;
    lauf.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lauf.sekunden = dauer.count();
    lauf.geschrieben = qint64(nutzung.ru_oublock) * 512;   // write_bytes / 512 of the child
    lauf.spitzeMB = double(nutzung.ru_maxrss) / 1024.0;
    lauf.cpuSekunden = sekunden(nutzung.ru_utime) + sekunden(nutzung.ru_stime);
    return lauf;
}

qint64 ordnerGröße(const QString& pfad)
{
    qint64 summe = 0;
    for (const QFileInfo& f : QDir(pfad).entryInfoList(QDir::Files))
        summe += f.size();
    return summe;
}

// Whole stammlader-batch processes against a fresh embedded server, each
// right after the raw reference of the same rows.
void BM_Import_Prozess(benchmark::State& state)
{
#if defined(STAMMLADER_BATCH) && defined(DEXTRION_SERVER)
    const int gesamt = int(state.range(0));
    const bool gestreut = state.range(1) != 0;
    Lieferung lieferung(gesamt, gestreut);
    for (auto _ : state) {
        double rohCpu = 0;
        const double roh = rohImportieren(gesamt, gestreut, &rohCpu);
        const double rohAlt = rohImportieren(gesamt, gestreut, nullptr, true);
        QTemporaryDir ordner;
        const QString db = ordner.path() + QStringLiteral("/server.db");
        const QString logs = ordner.path() + QStringLiteral("/Logs");
        const QString katalog = ordner.path() + QStringLiteral("/katalog.json");
        QDir().mkpath(logs);
        {
            QFile f(katalog);
            f.open(QIODevice::WriteOnly);
            f.write(kKatalog);
        }
        const QString admin = QStringLiteral(DEXTRION_SERVER);
        for (const QStringList& a : {QStringList{admin, QStringLiteral("anlegen"), db, katalog},
                                     QStringList{admin, QStringLiteral("setzen"), db, QStringLiteral("version"),
                                                 QStringLiteral("3.24.0.1")},
                                     QStringList{admin, QStringLiteral("dauerauftrag"), db, QStringLiteral("STATUS_PRÜFEN")}})
            if (ausführen(a, {}).code != 0)
                state.SkipWithError("the server could not be set up");
        const QString batch = qEnvironmentVariableIsSet("IMPORT_BENCH_BATCH") ? qEnvironmentVariable("IMPORT_BENCH_BATCH")
                                                                             : QStringLiteral(STAMMLADER_BATCH);
        const Lauf lauf = ausführen({batch, QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs},
                                    {{QStringLiteral("DEXTRION_SERVER_DB"), db},
                                     {QStringLiteral("STAMMLADER_PROGRAMMPFAD"), lieferung.ordner.path()},
                                     {QStringLiteral("XDG_CONFIG_HOME"), ordner.path()},
                                     {QStringLiteral("XDG_DATA_HOME"), ordner.path()}});
        if (lauf.code != 0)
            state.SkipWithError("stammlader-batch failed");
        state.SetIterationTime(lauf.sekunden);
        sqlite3* s = nullptr;
        sqlite3_open_v2(db.toUtf8().constData(), &s, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* zählen = nullptr;
        sqlite3_prepare_v2(s, "SELECT count(*) FROM k_Ort", -1, &zählen, nullptr);
        const int orte = sqlite3_step(zählen) == SQLITE_ROW ? sqlite3_column_int(zählen, 0) : -1;
        sqlite3_finalize(zählen);
        sqlite3_close(s);
        if (orte != gesamt - kGruppenSätze)
            state.SkipWithError("not every record was stored");
        const qint64 ergebnis = dateiGröße(db) + ordnerGröße(logs);
        state.counters["JeS"] = gesamt / lauf.sekunden;
        state.counters["RohJeS"] = roh;
        state.counters["Anteil"] = gesamt / lauf.sekunden / roh;
        state.counters["AnteilAlt"] = gesamt / lauf.sekunden / rohAlt;
        state.counters["GeschriebenMB"] = mb(lauf.geschrieben);
        state.counters["DbMB"] = mb(dateiGröße(db));
        state.counters["ProtokollMB"] = mb(ordnerGröße(logs));
        state.counters["Faktor"] = double(lauf.geschrieben) / double(std::max<qint64>(1, ergebnis));
        state.counters["SpitzeMB"] = lauf.spitzeMB;
        // on a busy machine the CPU times compare more steadily than the rates
        state.counters["CpuS"] = lauf.cpuSekunden;
        state.counters["RohCpuS"] = rohCpu;
        state.counters["AnteilCpu"] = rohCpu / std::max(1e-9, lauf.cpuSekunden);
    }
#else
    state.SkipWithError("built without the programs");
#endif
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
    auto* roh = benchmark::RegisterBenchmark("BM_Import_RohSqlite", BM_Import_RohSqlite);
    auto* erst = benchmark::RegisterBenchmark("BM_Import_Erstimport", BM_Import_Erstimport);
    auto* zweit = benchmark::RegisterBenchmark("BM_Import_GeänderteDatei", BM_Import_GeänderteDatei);
    auto* prozess = benchmark::RegisterBenchmark("BM_Import_Prozess", BM_Import_Prozess);
    for (const int64_t n : größen) {
        for (const int64_t gestreut : {0, 1}) {
            roh->Args({n, gestreut});
            erst->Args({n, gestreut});
            zweit->Args({n, gestreut});
            prozess->Args({n, gestreut});
        }
    }
    roh->Unit(benchmark::kMillisecond)->Iterations(1);
    erst->Unit(benchmark::kMillisecond)->Iterations(1);
    zweit->Unit(benchmark::kMillisecond)->Iterations(3);
    prozess->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
