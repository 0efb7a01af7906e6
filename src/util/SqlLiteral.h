#pragma once

#include <QString>

namespace stammlader {

// Literals for the filter and criteria texts handed to the server.
QString SqlZahl(qint32 zahl);
// {ts 'yyyy-mm-dd hh:nn:ss'} of a date (days since 30.12.1899).
QString SqlDatum(double datum);
// The text in apostrophes, each apostrophe of it doubled.
QString SqlText(const QString& text);
// The same literal appended to aus, without a text of its own.
void SqlTextAnhängen(QString& aus, QStringView text);

} // namespace stammlader
