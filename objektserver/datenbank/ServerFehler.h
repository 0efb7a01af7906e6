#pragma once

#include "Fehler.h"

#include <QString>

namespace stammlader::objektserver {

// The server's own error numbers (the range the component has always used
// for its automation errors, 0x80040201 upwards).
namespace ServerFehlernummer {
inline constexpr int Allgemein = -2147220991;
inline constexpr int Bedingung = -2147220990;     // malformed condition, unknown field
inline constexpr int NichtAngemeldet = -2147220989;
inline constexpr int Daten = -2147220988;         // a value or line that does not fit
inline constexpr int Nummernkreis = -2147220987;
inline constexpr int Datenbank = -2147220986;     // the store itself failed
inline constexpr int Klasse = -2147220985;        // unknown class or operation state
}

inline Fehler serverFehler(int nummer, const QString& text) { return Fehler(nummer, text); }

} // namespace stammlader::objektserver
