// First import of many records into the shared server over the Unix socket:
// the server interface (find by identification, then create) beside two raw
// libpq references that write the same rows in the same scattered order in
// one transaction: find-or-create statements through pipeline mode, and one
// COPY FROM STDIN. Prints records per second, the ratios, round trips per
// record and peak memory.
//
//   postgres_bench                       starts its own throwaway cluster
//   POSTGRES_BENCH_URI=postgresql://...  uses that database (a schema is made per pass)
//   POSTGRES_BENCH_SAETZE=N              records per pass (default 100000)

#include "Postgres.h"
#include "ServerSession.h"
#include "Speicher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sys/resource.h>

#include <cstdio>
#include <numeric>
#include <random>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

const QByteArray kKatalog = R"({"klassen": [{"name": "Partner", "identifikation": ["Kennung"],
  "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"},
             {"name": "Ort", "typ": "String"}, {"name": "Plz", "typ": "Long"}]}]})";

QString kennung(int i) { return QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0')); }

// scattered keys: the order a delivery sorted by another field gives
std::vector<int> reihenfolge(int n)
{
    std::vector<int> r(static_cast<size_t>(n));
    std::iota(r.begin(), r.end(), 0);
    std::shuffle(r.begin(), r.end(), std::mt19937(4711));
    return r;
}

QString schemaAnlegen(const QString& basis, const QString& name)
{
    PgDatenbank db(basis);
    db.ausführen(("DROP SCHEMA IF EXISTS " + name.toUtf8() + " CASCADE").constData());
    db.ausführen(("CREATE SCHEMA " + name.toUtf8()).constData());
    return basis + (basis.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?"))
         + QStringLiteral("options=-csearch_path%3D") + name;
}

double schnittstelle(const QString& ort, const std::vector<int>& folge, quint64& rundreisen)
{
    Speicher::Anlegen(ort, kKatalog, QString());
    ServerSession session(ort);
    session.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Bench"));
    const quint64 vorher = session.speicher().db().rundreisen();
    QElapsedTimer zeit;
    zeit.start();
    // as a run does: the import lock from the first look-up to the last write
    if (!session.ImportSperren()) {
        std::fprintf(stderr, "import lock not taken\n");
        std::exit(1);
    }
    auto k = session.CreateObject(QStringLiteral("Partner"));
    Wert optionen = Wert::liste(0, 0);
    for (int i : folge) {
        k->OpenRecordSet(QStringLiteral("Kennung = '%1'").arg(kennung(i)));
        if (k->Eof())
            k->AddNew();
        else
            k->Edit();
        Wert w = Wert::liste(0, 4);
        w[0] = Wert(QStringLiteral("[Partner]"));
        w[1] = Wert(QStringLiteral("Kennung=") + kennung(i));
        w[2] = Wert(QStringLiteral("Name=Name %1").arg(i));
        w[3] = Wert(QStringLiteral("Ort=Ort %1").arg(i % 977));
        w[4] = Wert(QStringLiteral("Plz=%1").arg(10000 + i % 89999));
        k->Import(w, optionen);
        k->Update();
        k->CloseRecordSet();
    }
    k->CloseObject();
    session.ImportFreigeben();
    session.SessionAbmelden();
    const double ms = double(zeit.elapsed());
    rundreisen = session.speicher().db().rundreisen() - vorher;
    return ms;
}

// A new server at ort and a raw connection to it.
PGconn* neuerServer(const QString& ort)
{
    Speicher::Anlegen(ort, kKatalog, QString());
    PGconn* c = PQconnectdb(ort.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

double roh(const QString& ort, const std::vector<int>& folge, quint64& rundreisen)
{
    PGconn* c = neuerServer(ort);
    QElapsedTimer zeit;
    zeit.start();
    PQclear(PQexec(c, "BEGIN"));
    PQclear(PQprepare(c, "s",
                      "INSERT INTO \"k_Partner\" (\"Nummer\", \"Kennung\", \"Name\", \"Ort\", \"Plz\") "
                      "SELECT $1, $2, $3, $4, $5 WHERE NOT EXISTS "
                      "(SELECT 1 FROM \"k_Partner\" WHERE \"Kennung\" = $2)",
                      0, nullptr));
    rundreisen = 3;
    PQenterPipelineMode(c);
    int offen = 0;
    auto abholen = [&] {
        PQpipelineSync(c);
        PQflush(c);
        ++rundreisen;
        for (;;) {
            PGresult* r = PQgetResult(c);
            if (!r)
                continue;
            const ExecStatusType s = PQresultStatus(r);
            PQclear(r);
            if (s == PGRES_PIPELINE_SYNC)
                break;
            if (s != PGRES_COMMAND_OK) {
                std::fprintf(stderr, "Fehler: %s\n", PQerrorMessage(c));
                std::exit(1);
            }
        }
        offen = 0;
    };
    qint64 nummer = 0;
    for (int i : folge) {
        const QByteArray werte[] = {QByteArray::number(++nummer), kennung(i).toUtf8(),
                                    QStringLiteral("Name %1").arg(i).toUtf8(),
                                    QStringLiteral("Ort %1").arg(i % 977).toUtf8(), QByteArray::number(10000 + i % 89999)};
        const char* zeiger[5];
        for (int j = 0; j < 5; ++j)
            zeiger[j] = werte[j].constData();
        PQsendQueryPrepared(c, "s", 5, zeiger, nullptr, nullptr, 0);
        if (++offen == 1000)
            abholen();
    }
    abholen();
    PQexitPipelineMode(c);
    PQclear(PQexec(c, "COMMIT"));
    ++rundreisen;
    const double ms = double(zeit.elapsed());
    PQfinish(c);
    return ms;
}

double kopie(const QString& ort, const std::vector<int>& folge, quint64& rundreisen)
{
    PGconn* c = neuerServer(ort);
    QElapsedTimer zeit;
    zeit.start();
    PQclear(PQexec(c, "BEGIN"));
    PGresult* r = PQexec(c, "COPY \"k_Partner\" (\"Nummer\", \"Kennung\", \"Name\", \"Ort\", \"Plz\") FROM STDIN");
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        std::fprintf(stderr, "Fehler: %s\n", PQerrorMessage(c));
        std::exit(1);
    }
    PQclear(r);
    QByteArray stück;
    qint64 nummer = 0;
    for (int i : folge) {
        stück += QByteArray::number(++nummer) + '\t' + kennung(i).toUtf8() + '\t' + QStringLiteral("Name %1").arg(i).toUtf8()
               + '\t' + QStringLiteral("Ort %1").arg(i % 977).toUtf8() + '\t' + QByteArray::number(10000 + i % 89999) + '\n';
        if (stück.size() >= 65536) {
            PQputCopyData(c, stück.constData(), int(stück.size()));
            stück.truncate(0);
        }
    }
    PQputCopyData(c, stück.constData(), int(stück.size()));
    PQputCopyEnd(c, nullptr);
    r = PQgetResult(c);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "Fehler: %s\n", PQerrorMessage(c));
        std::exit(1);
    }
    PQclear(r);
    while ((r = PQgetResult(c)))
        PQclear(r);
    PQclear(PQexec(c, "COMMIT"));
    rundreisen = 4;
    const double ms = double(zeit.elapsed());
    PQfinish(c);
    return ms;
}

long spitzeMb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = qEnvironmentVariableIsSet("POSTGRES_BENCH_SAETZE") ? qEnvironmentVariableIntValue("POSTGRES_BENCH_SAETZE")
                                                                      : 100000;
    QString basis = qEnvironmentVariable("POSTGRES_BENCH_URI");
    QTemporaryDir stand;
    const bool eigener = basis.isEmpty();
    if (eigener) {
        if (QProcess::execute(QStringLiteral(PG_TESTCLUSTER), {QStringLiteral("start"), stand.path()}) != 0)
            return 1;
        QFile f(stand.filePath(QStringLiteral("verbindung")));
        f.open(QIODevice::ReadOnly);
        basis = QString::fromUtf8(f.readAll()).trimmed();
    }
    const std::vector<int> folge = reihenfolge(n);
    quint64 rtRoh = 0;
    quint64 rtKopie = 0;
    quint64 rtServer = 0;
    const double msRoh = roh(schemaAnlegen(basis, QStringLiteral("bench_roh")), folge, rtRoh);
    const double msKopie = kopie(schemaAnlegen(basis, QStringLiteral("bench_kopie")), folge, rtKopie);
    const long mbReferenzen = spitzeMb();
    const double msServer = schnittstelle(schemaAnlegen(basis, QStringLiteral("bench_server")), folge, rtServer);
    std::printf("Saetze: %d\n", n);
    std::printf("libpq pipeline reference: %.0f Saetze/s, %.4f round trips per record\n", n * 1000.0 / msRoh,
                double(rtRoh) / n);
    std::printf("libpq COPY reference:     %.0f Saetze/s, %.6f round trips per record\n", n * 1000.0 / msKopie,
                double(rtKopie) / n);
    std::printf("server interface:         %.0f Saetze/s, %.6f round trips per record\n", n * 1000.0 / msServer,
                double(rtServer) / n);
    std::printf("ratio to the pipeline:    %.1f %%\n", 100.0 * msRoh / msServer);
    std::printf("ratio to COPY:            %.1f %%\n", 100.0 * msKopie / msServer);
    std::printf("peak memory:              %ld MB (after the references: %ld MB)\n", spitzeMb(), mbReferenzen);
    if (eigener)
        QProcess::execute(QStringLiteral(PG_TESTCLUSTER), {QStringLiteral("stop"), stand.path()});
    return 0;
}
