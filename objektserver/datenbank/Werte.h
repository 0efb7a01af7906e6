#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace stammlader::objektserver {

// A long text of a condition in the storage's encoding: one shared copy that
// statements bind without converting it again, half the size of the text.
struct Utf8Text {
    QByteArray utf8;
    bool operator==(const Utf8Text&) const = default;
};
// A value as it goes into a statement: null, integer, floating point or text.
using SqlWert = std::variant<std::monostate, qint64, double, QString, Utf8Text>;
// A text of this many characters or more is not copied on its way from a
// record line to the storage, becomes a Utf8Text in a condition, and is let
// go after use.
inline constexpr qsizetype LangerText = 1 << 16;
// The UTF-8 of a text without the spare room the encoder asks for (three
// bytes a character): what a long text is kept as.
QByteArray KnappesUtf8(QStringView text);

// Neutral readings of texts, independent of the user locale.
std::optional<qint64> GanzzahlLesen(QStringView text);   // "0042", "-7", "+3"
std::optional<double> ZahlLesen(QStringView text);       // "1.5", "1,5", "1.234,5"
// "yyyy-MM-dd[ hh:mm[:ss]]", "dd.MM.yyyy[ hh:mm[:ss]]", "yyyyMMdd": days since 30.12.1899.
std::optional<double> DatumLesen(QStringView text);
std::optional<bool> WahrheitLesen(QStringView text);    // 1/0/-1, True/False, Wahr/Falsch, Ja/Nein, J/N, X
// yyyy-MM-dd hh:mm:ss
QString DatumText(double tage);

} // namespace stammlader::objektserver
