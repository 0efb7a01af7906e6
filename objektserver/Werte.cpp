#include "Werte.h"

#include "Datum.h"

#include <QDateTime>

namespace stammlader::objektserver {

std::optional<qint64> GanzzahlLesen(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok, 10);
    if (ok)
        return n;
    return std::nullopt;
}

std::optional<double> ZahlLesen(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const bool komma = t.contains(QLatin1Char(','));
    const bool punkt = t.contains(QLatin1Char('.'));
    if (komma && punkt) {
        // the later separator is the decimal one
        if (t.lastIndexOf(QLatin1Char(',')) > t.lastIndexOf(QLatin1Char('.'))) {
            t.remove(QLatin1Char('.'));
            t.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            t.remove(QLatin1Char(','));
        }
    } else if (komma) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

std::optional<double> DatumLesen(const QString& text)
{
    const QString t = text.trimmed();
    static const char* const formate[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",       "dd.MM.yyyy HH:mm:ss",
        "dd.MM.yyyy HH:mm",    "dd.MM.yyyy",       "d.M.yyyy HH:mm:ss", "d.M.yyyy",
        "yyyy-MM-ddTHH:mm:ss", "yyyyMMdd",
    };
    for (const char* f : formate) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return DateTimeZuDatum(QDateTime(dt.date(), dt.time(), Qt::UTC));
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return DateTimeZuDatum(QDateTime(d, QTime(0, 0), Qt::UTC));
    }
    return std::nullopt;
}

std::optional<bool> WahrheitLesen(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    static const char* const wahr[] = {"1", "-1", "TRUE", "WAHR", "JA", "J", "X", "Y", "YES"};
    static const char* const falsch[] = {"0", "FALSE", "FALSCH", "NEIN", "N", "NO", ""};
    for (const char* w : wahr)
        if (t == QLatin1String(w))
            return true;
    for (const char* f : falsch)
        if (t == QLatin1String(f))
            return false;
    return std::nullopt;
}

QString DatumText(double tage)
{
    return DatumZuDateTime(tage).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace stammlader::objektserver
