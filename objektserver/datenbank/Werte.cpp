#include "Werte.h"

#include "Datum.h"

#include <QDateTime>

namespace stammlader::objektserver {

std::optional<qint64> GanzzahlLesen(QStringView text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        return n;
    return std::nullopt;
}

std::optional<double> ZahlLesen(QStringView text)
{
    QString t = text.trimmed().toString();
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

namespace {

// Reads n digits at pos; -1 when there are not n digits.
int ziffern(QStringView t, qsizetype& pos, int min, int max)
{
    int wert = 0;
    int n = 0;
    while (pos < t.size() && n < max && t[pos].isDigit() && t[pos].unicode() < 128) {
        wert = wert * 10 + (t[pos].unicode() - '0');
        ++pos;
        ++n;
    }
    return n >= min ? wert : -1;
}

bool zeichen(QStringView t, qsizetype& pos, char c)
{
    if (pos < t.size() && t[pos] == QLatin1Char(c)) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<double> DatumLesen(QStringView text)
{
    // Parsed by hand: the date and time classes would consult the time zone
    // for every value, and a bulk load reads many dates.
    const QStringView t = text.trimmed();
    qsizetype pos = 0;
    int jahr = 0, monat = 0, tag = 0;
    const int erstes = ziffern(t, pos, 1, 8);
    if (erstes < 0)
        return std::nullopt;
    if (pos == 8) {   // yyyyMMdd
        jahr = erstes / 10000;
        monat = erstes / 100 % 100;
        tag = erstes % 100;
    } else if (pos == 4 && zeichen(t, pos, '-')) {
        jahr = erstes;
        monat = ziffern(t, pos, 1, 2);
        if (!zeichen(t, pos, '-'))
            return std::nullopt;
        tag = ziffern(t, pos, 1, 2);
    } else if (pos <= 2 && zeichen(t, pos, '.')) {
        tag = erstes;
        monat = ziffern(t, pos, 1, 2);
        if (!zeichen(t, pos, '.'))
            return std::nullopt;
        const qsizetype vor = pos;
        jahr = ziffern(t, pos, 4, 4);
        if (pos - vor != 4)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (monat < 0 || tag < 0 || !QDate::isValid(jahr, monat, tag))
        return std::nullopt;
    int stunde = 0, minute = 0, sekunde = 0;
    if (pos < t.size()) {
        if (!zeichen(t, pos, ' ') && !zeichen(t, pos, 'T'))
            return std::nullopt;
        while (zeichen(t, pos, ' ')) {
        }
        stunde = ziffern(t, pos, 1, 2);
        if (stunde < 0 || !zeichen(t, pos, ':'))
            return std::nullopt;
        minute = ziffern(t, pos, 2, 2);
        if (zeichen(t, pos, ':'))
            sekunde = ziffern(t, pos, 2, 2);
        if (minute < 0 || sekunde < 0 || pos != t.size() || !QTime::isValid(stunde, minute, sekunde))
            return std::nullopt;
    }
    static const qint64 basis = QDate(1899, 12, 30).toJulianDay();
    const double tage = double(QDate(jahr, monat, tag).toJulianDay() - basis);
    const double bruch = (stunde * 3600 + minute * 60 + sekunde) / 86400.0;
    return tage >= 0 ? tage + bruch : tage - bruch;
}

std::optional<bool> WahrheitLesen(QStringView text)
{
    const QStringView t = text.trimmed();
    static const char* const wahr[] = {"1", "-1", "TRUE", "WAHR", "JA", "J", "X", "Y", "YES"};
    static const char* const falsch[] = {"0", "FALSE", "FALSCH", "NEIN", "N", "NO", ""};
    for (const char* w : wahr)
        if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* f : falsch)
        if (t.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

QString DatumText(double tage)
{
    return DatumZuDateTime(tage).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray KnappesUtf8(QStringView text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.squeeze();
    return utf8;
}

} // namespace stammlader::objektserver
