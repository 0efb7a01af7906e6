// Find-or-create of many records through the server interface, beside the
// same rows written straight through the SQLite C API in one transaction.

#include "ServerSession.h"
#include "Speicher.h"
#include "Sqlite.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

// OBJEKTSERVER_BENCH_SAETZE overrides the count for quick runs.
const int kSätze = qEnvironmentVariableIsSet("OBJEKTSERVER_BENCH_SAETZE") ? qEnvironmentVariableIntValue("OBJEKTSERVER_BENCH_SAETZE") : 200000;

const QByteArray kKatalog = R"({"klassen": [{"name": "Partner", "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"},
             {"name": "Ort", "typ": "String"}, {"name": "Plz", "typ": "Long"},
             {"name": "Gueltig", "typ": "Date"}, {"name": "Aktiv", "typ": "Boolean"}]}]})";

QString kennung(int i) { return QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')); }

struct Zeile {
    QString kennung, name, ort;
    qint64 plz;
    double gültig;
};

Zeile zeile(int i, int durchgang)
{
    return {kennung(i), QStringLiteral("Name %1/%2").arg(i).arg(durchgang), QStringLiteral("Ort %1").arg(i % 977),
            10000 + i % 89999, 45292.0 + i % 365};
}

// The lines a script record gives, as the interpreter hands them over.
Wert satzZeilen(const Zeile& z)
{
    Wert w = Wert::liste(0, 6);
    w[0] = Wert(QStringLiteral("[Partner]"));
    w[1] = Wert(QStringLiteral("Kennung=") + z.kennung);
    w[2] = Wert(QStringLiteral("Name=") + z.name);
    w[3] = Wert(QStringLiteral("Ort=") + z.ort);
    w[4] = Wert(QStringLiteral("Plz=%1").arg(z.plz));
    w[5] = Wert(QStringLiteral("Gueltig=2024-01-01"));
    w[6] = Wert(QStringLiteral("Aktiv=1"));
    return w;
}

void schnittstelleLaden(ServerSession& session, int durchgang)
{
    auto k = session.CreateObject(QStringLiteral("Partner"));
    Wert optionen = Wert::liste(0, 0);
    for (int i = 0; i < kSätze; ++i) {
        const Zeile z = zeile(i, durchgang);
        k->OpenRecordSet(QStringLiteral("Kennung='") + z.kennung + QLatin1Char('\''));
        if (k->Eof())
            k->AddNew();
        else
            k->Edit();
        Wert zeilen = satzZeilen(z);
        k->Import(zeilen, optionen);
        k->Update();
        benchmark::DoNotOptimize(k->Feld(QStringLiteral("Nummer")));
        k->CloseRecordSet();
    }
    // the journal record commits whatever is still grouped
    auto journal = session.CreateObject(QStringLiteral("ImportProtokoll"));
    journal->AddNew();
    server::ImportProtokollSchreibenArgumente a;
    a.Datei = QStringLiteral("Partner.kon");
    a.Revision = QString::number(durchgang);
    journal->ImportProtokollSchreiben(a);
    journal->Update();
}

void direktLaden(const QString& pfad, int durchgang)
{
    SqliteDatenbank db(pfad, false);
    Transaktion t(db);
    for (int i = 0; i < kSätze; ++i) {
        const Zeile z = zeile(i, durchgang);
        Anweisung suchen = db.anweisung(QByteArrayLiteral("SELECT \"Nummer\" FROM \"k_Partner\" WHERE \"Kennung\" = ?"));
        suchen.binden(1, z.kennung);
        if (suchen.schritt()) {
            const qint64 nummer = suchen.ganzzahl(0);
            suchen = Anweisung();
            Anweisung a = db.anweisung(QByteArrayLiteral("UPDATE \"k_Partner\" SET \"Name\"=?, \"Ort\"=?, \"Plz\"=?, "
                                                         "\"Gueltig\"=?, \"Aktiv\"=? WHERE \"Nummer\"=?"));
            a.binden(1, z.name);
            a.binden(2, z.ort);
            a.binden(3, z.plz);
            a.binden(4, z.gültig);
            a.binden(5, qint64(1));
            a.binden(6, nummer);
            a.ausführen();
        } else {
            suchen = Anweisung();
            Anweisung a = db.anweisung(QByteArrayLiteral("INSERT INTO \"k_Partner\" (\"Kennung\", \"Name\", \"Ort\", "
                                                         "\"Plz\", \"Gueltig\", \"Aktiv\") VALUES (?,?,?,?,?,?)"));
            a.binden(1, z.kennung);
            a.binden(2, z.name);
            a.binden(3, z.ort);
            a.binden(4, z.plz);
            a.binden(5, z.gültig);
            a.binden(6, qint64(1));
            a.ausführen();
        }
    }
    t.bestätigen();
}

struct Server {
    QTemporaryDir ordner;
    QString pfad = ordner.filePath(QStringLiteral("bench.db"));
    Server() { Speicher::Anlegen(pfad, kKatalog, QString()); }
    std::unique_ptr<ServerSession> session()
    {
        auto s = std::make_unique<ServerSession>(pfad);
        s->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Bench"));
        return s;
    }
};

void ergebnis(benchmark::State& state)
{
    state.counters["Saetze/s"] = benchmark::Counter(double(kSätze) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_Schnittstelle_Erstladen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<Server>();
        auto session = server->session();
        state.ResumeTiming();
        schnittstelleLaden(*session, 1);
        state.PauseTiming();
        session.reset();
        server.reset();
        state.ResumeTiming();
    }
    ergebnis(state);
}

void BM_Schnittstelle_Aktualisieren(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<Server>();
        direktLaden(server->pfad, 1);
        auto session = server->session();
        state.ResumeTiming();
        schnittstelleLaden(*session, 2);
        state.PauseTiming();
        session.reset();
        server.reset();
        state.ResumeTiming();
    }
    ergebnis(state);
}

void BM_CApi_Erstladen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<Server>();
        state.ResumeTiming();
        direktLaden(server->pfad, 1);
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    ergebnis(state);
}

void BM_CApi_Aktualisieren(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<Server>();
        direktLaden(server->pfad, 1);
        state.ResumeTiming();
        direktLaden(server->pfad, 2);
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    ergebnis(state);
}

} // namespace

BENCHMARK(BM_CApi_Erstladen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Schnittstelle_Erstladen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CApi_Aktualisieren)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Schnittstelle_Aktualisieren)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
