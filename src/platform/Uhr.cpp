#include "Uhr.h"

#include <QElapsedTimer>
#include <QThread>

namespace stammlader {

Uhr::~Uhr() = default;

QDateTime SystemUhr::jetzt()
{
    // Wall-clock time as the user sees it, without a zone attached.
    const QDateTime lokal = QDateTime::currentDateTime();
    return QDateTime(lokal.date(), lokal.time(), Qt::UTC);
}

qint64 SystemUhr::millisekunden()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

void SystemUhr::schlafen(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

namespace {
SystemUhr& systemUhr()
{
    static SystemUhr u;
    return u;
}
Uhr* g_uhr = nullptr;
} // namespace

Uhr& ProgrammUhr() { return g_uhr ? *g_uhr : systemUhr(); }
void SetzeProgrammUhr(Uhr* uhr) { g_uhr = uhr; }

} // namespace stammlader
