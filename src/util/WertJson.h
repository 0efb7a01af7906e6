#pragma once

#include "Wert.h"

#include <QByteArray>
#include <QStringView>

namespace stammlader {

// JSON written by hand, in UTF-8: for streams of many objects, where
// QJsonObject costs seconds. A text with quotes, backslashes and control
// characters escaped and everything else as it is.
void JsonTextAnhängen(QByteArray& aus, QStringView text);

// A value in JSON's own kind: true/false, a number (null when not finite),
// a text; null for an empty or null value and for kinds without a JSON
// form. A date as "yyyy-MM-ddThh:mm:ss"; with datumOhneMitternacht, a date
// at midnight as "yyyy-MM-dd".
void JsonWertAnhängen(QByteArray& aus, const Wert& w, bool datumOhneMitternacht = false);

} // namespace stammlader
