#pragma once

#include "Wert.h"

#include <QString>

namespace stammlader {

// Conversions of values into numbers and dates that do not depend on the
// user's regional settings when asked for the neutral locale (127).
namespace Locale {
inline constexpr int Benutzer = 1024;
inline constexpr int Deutsch = 1031;
inline constexpr int Neutral = 127;
}

// Locale-aware conversion into kind 5 (double) or 7 (date); false leaves the
// destination unchanged. Never raises.
bool UmwandlungVersuchen(const Wert& wert, int zielArt, int locale, Wert& ziel);
// 1024 for an omitted or empty argument.
int LocaleOderStandard(const Wert& locale);
// Raises -90000 "Fehler bei Typumwandlung: >…< in Typ n" when the conversion fails.
Wert Umwandeln(const Wert& wert, int zielArt, int locale);
// Every "." and "," becomes the locale's decimal separator.
QString DezimaltrennerAnpassen(const QString& text, int locale);

double AlsDouble(const Wert& wert, const Wert& locale = Wert());
double AlsDoubleNeutral(const Wert& wert);

// The date in the locale, or in German where that gives a later point in time.
// Never raises; on failure with a locale other than German the out date is 0.
bool DatumVersuchen(const Wert& wert, double& datum, const Wert& locale = Wert());
double AlsDatum(const Wert& wert, const Wert& locale);
double AlsDatumNeutral(const Wert& wert);

} // namespace stammlader
