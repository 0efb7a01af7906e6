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
