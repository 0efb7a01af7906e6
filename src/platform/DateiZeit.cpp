#include "DateiZeit.h"

#include "Datum.h"
#include "Fehler.h"
#include "GrossKleinPfad.h"

#include <QDateTime>
#include <QFileInfo>

namespace stammlader {

namespace {
constexpr int DateiNichtGefunden = 53;
}

double DateiGeändert(const QString& pfad)
{
    const QFileInfo info(GrossKleinPfad(pfad));
    if (pfad.isEmpty() || !info.exists())
        throw Fehler(DateiNichtGefunden, QStringLiteral("Datei nicht gefunden: %1").arg(pfad));
    const QDateTime lokal = info.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    // the same zone-less wall clock as the program clock
    return DateTimeZuDatum(QDateTime(lokal.date(), lokal.time(), Qt::UTC));
}

} // namespace stammlader
