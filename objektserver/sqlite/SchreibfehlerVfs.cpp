#include "SchreibfehlerVfs.h"

#include <QString>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstdio>

namespace stammlader::objektserver {

namespace {

struct Einstellung {
    qint64 nach = 0;     // the failing point; 0: no trial
    bool voll = false;   // every point from there on fails with SQLITE_FULL
};

const Einstellung& einstellung()
{
    static const Einstellung e = [] {
        Einstellung w;
        w.nach = qMax(0, qEnvironmentVariableIntValue("DEXTRION_SCHREIBFEHLER_NACH"));
        w.voll = qEnvironmentVariable("DEXTRION_SCHREIBFEHLER_ART") == QLatin1String("voll");
        return w;
    }();
    return e;
}

// Every connection of the process counts on the same points, as they share the disk.
std::atomic<qint64> punkte{0};
sqlite3_vfs* unten = nullptr;   // the default VFS the shim wraps

int schreibpunkt(int ioFehler, const char* was)
{
    const Einstellung& e = einstellung();
    const qint64 n = ++punkte;
    if (n < e.nach || (n > e.nach && !e.voll))
        return SQLITE_OK;
    if (n == e.nach) {
        std::fprintf(stderr, "Schreibfehler-Probe: %s Nr. %lld scheitert\n", was, static_cast<long long>(n));
        std::fflush(stderr);
    }
    return e.voll ? SQLITE_FULL : ioFehler;
}

// The shim's file: the wrapped file lies right behind it in the same allocation.
struct ProbeDatei {
    sqlite3_file basis;
    sqlite3_file* echt;
};

sqlite3_file* echt(sqlite3_file* f) { return reinterpret_cast<ProbeDatei*>(f)->echt; }
const sqlite3_io_methods& m(sqlite3_file* f) { return *echt(f)->pMethods; }

// One table per version of the wrapped file's methods, so the shim offers
// exactly what the file below it offers.
sqlite3_io_methods methodenFür(int version)
{
    sqlite3_io_methods t{};
    t.iVersion = version;
    t.xClose = [](sqlite3_file* f) { return m(f).xClose(echt(f)); };
    t.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return m(f).xRead(echt(f), p, n, o); };
    t.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        const int rc = schreibpunkt(SQLITE_IOERR_WRITE, "xWrite");
        return rc != SQLITE_OK ? rc : m(f).xWrite(echt(f), p, n, o);
    };
    t.xTruncate = [](sqlite3_file* f, sqlite3_int64 g) {
        const int rc = schreibpunkt(SQLITE_IOERR_TRUNCATE, "xTruncate");
        return rc != SQLITE_OK ? rc : m(f).xTruncate(echt(f), g);
    };
    t.xSync = [](sqlite3_file* f, int flags) {
        const int rc = schreibpunkt(SQLITE_IOERR_FSYNC, "xSync");
        return rc != SQLITE_OK ? rc : m(f).xSync(echt(f), flags);
    };
    t.xFileSize = [](sqlite3_file* f, sqlite3_int64* g) { return m(f).xFileSize(echt(f), g); };
    t.xLock = [](sqlite3_file* f, int s) { return m(f).xLock(echt(f), s); };
    t.xUnlock = [](sqlite3_file* f, int s) { return m(f).xUnlock(echt(f), s); };
    t.xCheckReservedLock = [](sqlite3_file* f, int* r) { return m(f).xCheckReservedLock(echt(f), r); };
    t.xFileControl = [](sqlite3_file* f, int op, void* a) { return m(f).xFileControl(echt(f), op, a); };
    t.xSectorSize = [](sqlite3_file* f) { return m(f).xSectorSize(echt(f)); };
    t.xDeviceCharacteristics = [](sqlite3_file* f) { return m(f).xDeviceCharacteristics(echt(f)); };
    if (version >= 2) {
        t.xShmMap = [](sqlite3_file* f, int i, int g, int s, void volatile** p) { return m(f).xShmMap(echt(f), i, g, s, p); };
        t.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return m(f).xShmLock(echt(f), o, n, fl); };
        t.xShmBarrier = [](sqlite3_file* f) { m(f).xShmBarrier(echt(f)); };
        t.xShmUnmap = [](sqlite3_file* f, int l) { return m(f).xShmUnmap(echt(f), l); };
    }
    if (version >= 3) {
        t.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return m(f).xFetch(echt(f), o, n, p); };
        t.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return m(f).xUnfetch(echt(f), o, p); };
    }
    return t;
}

const std::array<sqlite3_io_methods, 3> methoden{methodenFür(1), methodenFür(2), methodenFür(3)};

int öffnen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* ausFlags)
{
    auto* p = reinterpret_cast<ProbeDatei*>(f);
    p->echt = reinterpret_cast<sqlite3_file*>(p + 1);
    const int rc = unten->xOpen(unten, name, p->echt, flags, ausFlags);
    // SQLite closes a file whose methods are set, even after a failed open
    const sqlite3_io_methods* e = p->echt->pMethods;
    p->basis.pMethods = e ? &methoden[size_t(qBound(1, e->iVersion, 3) - 1)] : nullptr;
    return rc;
}

sqlite3_vfs shim()
{
    sqlite3_vfs v{};
    v.iVersion = qMin(unten->iVersion, 3);
    v.szOsFile = int(sizeof(ProbeDatei)) + unten->szOsFile;
    v.mxPathname = unten->mxPathname;
    v.zName = "dextrion-schreibfehler";
    v.xOpen = öffnen;
    v.xDelete = [](sqlite3_vfs*, const char* n, int s) { return unten->xDelete(unten, n, s); };
    v.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* r) { return unten->xAccess(unten, n, fl, r); };
    v.xFullPathname = [](sqlite3_vfs*, const char* n, int g, char* a) { return unten->xFullPathname(unten, n, g, a); };
    v.xDlOpen = [](sqlite3_vfs*, const char* n) { return unten->xDlOpen(unten, n); };
    v.xDlError = [](sqlite3_vfs*, int g, char* a) { unten->xDlError(unten, g, a); };
    v.xDlSym = [](sqlite3_vfs*, void* h, const char* n) { return unten->xDlSym(unten, h, n); };
    v.xDlClose = [](sqlite3_vfs*, void* h) { unten->xDlClose(unten, h); };
    v.xRandomness = [](sqlite3_vfs*, int g, char* a) { return unten->xRandomness(unten, g, a); };
    v.xSleep = [](sqlite3_vfs*, int us) { return unten->xSleep(unten, us); };
    v.xCurrentTime = [](sqlite3_vfs*, double* t) { return unten->xCurrentTime(unten, t); };
    v.xGetLastError = [](sqlite3_vfs*, int g, char* a) { return unten->xGetLastError(unten, g, a); };
    if (v.iVersion >= 2)
        v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return unten->xCurrentTimeInt64(unten, t); };
    if (v.iVersion >= 3) {
        v.xSetSystemCall = [](sqlite3_vfs*, const char* n, sqlite3_syscall_ptr p) {
            return unten->xSetSystemCall(unten, n, p);
        };
        v.xGetSystemCall = [](sqlite3_vfs*, const char* n) { return unten->xGetSystemCall(unten, n); };
        v.xNextSystemCall = [](sqlite3_vfs*, const char* n) { return unten->xNextSystemCall(unten, n); };
    }
    return v;
}

} // namespace

const char* SchreibfehlerVfs()
{
    static const char* const name = []() -> const char* {
        if (einstellung().nach <= 0)
            return nullptr;
        unten = sqlite3_vfs_find(nullptr);
        if (!unten)
            return nullptr;
        static sqlite3_vfs v = shim();
        return sqlite3_vfs_register(&v, 0) == SQLITE_OK ? v.zName : nullptr;
    }();
    return name;
}

} // namespace stammlader::objektserver
