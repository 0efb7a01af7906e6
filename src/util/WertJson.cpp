#include "WertJson.h"

#include "Datum.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdio>

namespace stammlader {

void JsonTextAnhängen(QByteArray& aus, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    aus += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': aus += "\\\""; break;
        case '\\': aus += "\\\\"; break;
        case '\n': aus += "\\n"; break;
        case '\r': aus += "\\r"; break;
        case '\t': aus += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                char u[8];
                std::snprintf(u, sizeof u, "\\u%04x", unsigned(uchar(c)));
                aus += u;
            } else {
                aus += c;
            }
        }
    }
    aus += '"';
}

void JsonWertAnhängen(QByteArray& aus, const Wert& w, bool datumOhneMitternacht)
{
    switch (w.art()) {
    case Art::Boolean:
        aus += w.boolean() ? "true" : "false";
        return;
    case Art::Integer:
    case Art::Long:
    case Art::Byte:
        aus += QByteArray::number(qint64(w.alsDouble()));
        return;
    case Art::Single:
    case Art::Double:
    case Art::Currency:
        if (std::isfinite(w.alsDouble())) {
            aus += QByteArray::number(w.alsDouble(), 'g', QLocale::FloatingPointShortest);
            return;
        }
        break;
    case Art::Datum: {
        const QDateTime t = DatumZuDateTime(w.datumRoh());
        JsonTextAnhängen(aus, datumOhneMitternacht && t.time() == QTime(0, 0)
                                  ? t.date().toString(Qt::ISODate)
                                  : t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        return;
    }
    case Art::Text:
        JsonTextAnhängen(aus, w.textRef());
        return;
    default:
        break;
    }
    aus += "null";
}

} // namespace stammlader
