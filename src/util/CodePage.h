#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace stammlader {

// The 8-bit code page of every file the program reads or writes (Windows-1252).
// The five unassigned bytes map to the control characters of the same value,
// as the platform does, so every byte survives a round trip.
QString AusCodePage(QByteArrayView bytes);
QByteArray InCodePage(QStringView text);
char16_t ZeichenAusCodePage(unsigned char byte);
// '?' for a character the code page does not have.
unsigned char ZeichenInCodePage(char16_t zeichen);

} // namespace stammlader
