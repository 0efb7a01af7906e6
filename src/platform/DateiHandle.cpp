#include "DateiHandle.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace stammlader {

bool DateiAufPlatteSchreiben(int handle)
{
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

qint64 DateiLesenAb(int handle, qint64 position, char* ziel, qint64 anzahl)
{
    qint64 gelesen = 0;
    while (gelesen < anzahl) {
#ifdef Q_OS_WIN
        if (_lseeki64(handle, position + gelesen, SEEK_SET) < 0)
            return -1;
        const int n = _read(handle, ziel + gelesen, unsigned(qMin<qint64>(anzahl - gelesen, 1 << 30)));
#else
        const ssize_t n = ::pread(handle, ziel + gelesen, size_t(anzahl - gelesen), off_t(position + gelesen));
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        gelesen += n;
    }
    return gelesen;
}

bool DateiGanzSchreiben(int handle, const QByteArray& inhalt)
{
    qsizetype geschrieben = 0;
    while (geschrieben < inhalt.size()) {
#ifdef Q_OS_WIN
        const int n = _write(handle, inhalt.constData() + geschrieben,
                             unsigned(qMin<qsizetype>(inhalt.size() - geschrieben, 1 << 30)));
#else
        const ssize_t n = ::write(handle, inhalt.constData() + geschrieben, size_t(inhalt.size() - geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n <= 0)
            return false;
        geschrieben += n;
    }
    return true;
}

bool DateiSperren(int handle, bool exklusiv)
{
#ifdef Q_OS_WIN
    // Windows enforces share modes at open time instead.
    Q_UNUSED(handle);
    Q_UNUSED(exklusiv);
    return true;
#else
    int rc;
    do {
        rc = ::flock(handle, (exklusiv ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

} // namespace stammlader
