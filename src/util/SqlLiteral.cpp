#include "SqlLiteral.h"

#include "Datum.h"
#include "Text.h"

namespace stammlader {

QString SqlZahl(qint32 zahl) { return QString::number(zahl); }

QString SqlDatum(double datum)
{
    return DatumZuDateTime(datum).toString(QStringLiteral("'{ts '''yyyy-MM-dd HH:mm:ss'''}'"));
}

QString SqlText(const QString& text)
{
    QString t;
    SqlTextAnhängen(t, text);
    return t;
}

void SqlTextAnhängen(QString& aus, QStringView text)
{
    aus.reserve(aus.size() + text.size() + 2);
    aus += u'\'';
    qsizetype von = 0;
    for (qsizetype i = ZeichenSuchen(text, u'\''); i >= 0; i = ZeichenSuchen(text, u'\'', von)) {
        aus += text.mid(von, i + 1 - von);
        aus += u'\'';
        von = i + 1;
    }
    aus += text.mid(von);
    aus += u'\'';
}

} // namespace stammlader
