#include "SqlLiteral.h"

#include "Datum.h"

namespace stammlader {

QString SqlZahl(qint32 zahl) { return QString::number(zahl); }

QString SqlDatum(double datum)
{
    return DatumZuDateTime(datum).toString(QStringLiteral("'{ts '''yyyy-MM-dd HH:mm:ss'''}'"));
}

QString SqlText(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace stammlader
