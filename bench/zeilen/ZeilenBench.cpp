// Line reading of a large script: File::ZeileLesen against a plain memchr
// line count over the same mapped file. The files (CR LF lines of about 40
// bytes, one in eight with a Windows-1252 umlaut) are generated once into the
// temporary folder, or into STAMMLADER_BENCH_ORDNER.
#include "File.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

QString benchDatei(qint64 megabytes)
{
    const QString ordner = qEnvironmentVariableIsSet("STAMMLADER_BENCH_ORDNER")
                               ? qEnvironmentVariable("STAMMLADER_BENCH_ORDNER")
                               : QDir::tempPath();
    const QString pfad = ordner + QStringLiteral("/stammlader-zeilen-%1MB.kon").arg(megabytes);
    const qint64 ziel = megabytes * 1024 * 1024;
    QFile datei(pfad);
    if (datei.exists() && datei.size() >= ziel)
        return pfad;
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the benchmark file");
    QByteArray block;
    qint64 geschrieben = 0;
    for (qint64 n = 0; geschrieben < ziel; ++n) {
        QByteArray zeile = "Kennung=" + QByteArray::number(n % 1000000).rightJustified(6, '0') +
                           (n % 8 == 0 ? ";Ort=\xC4rzen Nord " : ";Ort=Musterstadt ") +
                           QByteArray::number(n % 97) + "\r\n";
        block += zeile;
        if (block.size() > (1 << 20)) {
            geschrieben += datei.write(block);
            block.clear();
        }
    }
    datei.close();
    return pfad;
}

void ZeileLesen(benchmark::State& state)
{
    const QString pfad = benchDatei(state.range(0));
    qint64 bytes = 0;
    qint64 zeilen = 0;
    for (auto _ : state) {
        stammlader::import::File f;
        f.OpenFile(pfad, false);
        while (!f.Eof()) {
            const QString zeile = f.ZeileLesen();
            benchmark::DoNotOptimize(zeile.constData());
            ++zeilen;
        }
        bytes += f.Länge();
        f.CloseFile();
    }
    state.SetBytesProcessed(bytes);
    state.counters["Zeilen"] = double(zeilen) / double(state.iterations());
}

void MemchrZeilen(benchmark::State& state)
{
    const QString pfad = benchDatei(state.range(0));
    qint64 bytes = 0;
    qint64 zeilen = 0;
    for (auto _ : state) {
        QFile datei(pfad);
        if (!datei.open(QIODevice::ReadOnly))
            qFatal("cannot open the benchmark file");
        const qint64 größe = datei.size();
        const auto* anfang = reinterpret_cast<const char*>(datei.map(0, größe));
        const char* p = anfang;
        const char* const ende = anfang + größe;
        while (p < ende) {
            const auto* q = static_cast<const char*>(std::memchr(p, '\n', size_t(ende - p)));
            if (!q)
                break;
            ++zeilen;
            p = q + 1;
        }
        benchmark::DoNotOptimize(zeilen);
        bytes += größe;
    }
    state.SetBytesProcessed(bytes);
    state.counters["Zeilen"] = double(zeilen) / double(state.iterations());
}

} // namespace

// 64 MB and 1 GB: the throughput must not depend on the file size.
BENCHMARK(MemchrZeilen)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ZeileLesen)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
