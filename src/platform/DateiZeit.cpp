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

namespace {

// the same zone-less wall clock as the program clock
double geändert(const QFileInfo& info)
{
    const QDateTime lokal = info.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    return DateTimeZuDatum(QDateTime(lokal.date(), lokal.time(), Qt::UTC));
}

} // namespace

double DateiGeändert(const QString& pfad)
{
    const QFileInfo info(GroßKleinPfad(pfad));
    if (pfad.isEmpty() || !info.exists())
        throw Fehler(DateiNichtGefunden, QStringLiteral("Datei nicht gefunden: %1").arg(pfad));
    return geändert(info);
}

std::optional<Dateistand> DateistandLesen(const QString& pfad)
{
    if (pfad.isEmpty())
        return std::nullopt;
    const QFileInfo info(GroßKleinPfad(pfad));
    if (!info.isFile())
        return std::nullopt;
    return Dateistand{info.size(), geändert(info)};
}

} // namespace stammlader
