// Mapping against std::map with the same key order, 100,000 keys each:
// Item let (insertion), Item get (lookup) and Remove.
#include "Mapping.h"
#include "Schluesselvergleich.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

using namespace stammlader;

namespace {

constexpr int Anzahl = 100000;

const std::vector<QString>& Schlüssel()
{
    static const std::vector<QString> keys = [] {
        std::vector<QString> k;
        k.reserve(Anzahl);
        for (int i = 0; i < Anzahl; ++i)
            k.push_back(QStringLiteral("Kostenträger-%1").arg(i * 7919 % 1000003));
        std::shuffle(k.begin(), k.end(), std::mt19937(42));
        return k;
    }();
    return keys;
}

std::vector<QString> Gemischt(unsigned saat)
{
    std::vector<QString> k = Schlüssel();
    std::shuffle(k.begin(), k.end(), std::mt19937(saat));
    return k;
}

using StdMap = std::map<QString, Wert, SchlüsselKleiner>;

void Füllen(Mapping& m)
{
    int i = 0;
    for (const QString& key : Schlüssel())
        m.SetzeItem(key, Wert(i++));
}

void Füllen(StdMap& m)
{
    int i = 0;
    for (const QString& key : Schlüssel())
        m.insert_or_assign(key, Wert(i++));
}

void MappingItemLet(benchmark::State& state)
{
    for (auto _ : state) {
        auto m = std::make_unique<Mapping>();
        Füllen(*m);
        benchmark::DoNotOptimize(m->Count());
        state.PauseTiming();
        m.reset();   // release outside the measurement
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Anzahl);
}

void StdMapItemLet(benchmark::State& state)
{
    for (auto _ : state) {
        StdMap m;
        Füllen(m);
        benchmark::DoNotOptimize(m.size());
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Anzahl);
}

void MappingItemGet(benchmark::State& state)
{
    Mapping m;
    Füllen(m);
    const std::vector<QString> keys = Gemischt(7);
    for (auto _ : state)
        for (const QString& key : keys)
            benchmark::DoNotOptimize(m.Item(key));
    state.SetItemsProcessed(state.iterations() * Anzahl);
}

void StdMapItemGet(benchmark::State& state)
{
    StdMap m;
    Füllen(m);
    const std::vector<QString> keys = Gemischt(7);
    const Wert vorgabe = Wert::null();
    for (auto _ : state)
        for (const QString& key : keys) {
            const auto it = m.find(key);
            benchmark::DoNotOptimize(it == m.end() ? vorgabe : it->second);
        }
    state.SetItemsProcessed(state.iterations() * Anzahl);
}

void MappingRemove(benchmark::State& state)
{
    const std::vector<QString> keys = Gemischt(11);
    for (auto _ : state) {
        state.PauseTiming();
        Mapping m;
        Füllen(m);
        state.ResumeTiming();
        for (const QString& key : keys)
            m.Remove(key);
        benchmark::DoNotOptimize(m.Count());
    }
    state.SetItemsProcessed(state.iterations() * Anzahl);
}

void StdMapRemove(benchmark::State& state)
{
    const std::vector<QString> keys = Gemischt(11);
    for (auto _ : state) {
        state.PauseTiming();
        StdMap m;
        Füllen(m);
        state.ResumeTiming();
        for (const QString& key : keys)
            m.erase(key);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * Anzahl);
}

} // namespace

BENCHMARK(MappingItemLet)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapItemLet)->Unit(benchmark::kMillisecond);
BENCHMARK(MappingItemGet)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapItemGet)->Unit(benchmark::kMillisecond);
BENCHMARK(MappingRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapRemove)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
