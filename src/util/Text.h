#pragma once

#include <QString>
#include <QStringView>

namespace stammlader {

// "Trimmed" in this program means spaces (code 32) only, never tabs.
QString LeerzeichenTrimmen(QStringView text);
// The same on a text handed over: it keeps its memory, no copy is made.
QString LeerzeichenTrimmen(QString&& text);
QString LinksTrimmen(QStringView text);
QString RechtsTrimmen(QStringView text);

// Comparison "in capitals": both sides upper-cased.
bool GleichOhneGroßKlein(QStringView a, QStringView b);

// The answer of a.compare(b, Qt::CaseInsensitive) == 0; plain ASCII is
// compared here, without the library's case folding, as field names are.
bool GleichAußerGroßKlein(QStringView a, QStringView b);

// text.indexOf(zeichen, ab) for ab >= 0. A delivery's lines are short, and
// for them the library's vectorized search costs more to set up than the
// search itself; a long rest goes to the library.
inline qsizetype ZeichenSuchen(QStringView text, char16_t zeichen, qsizetype ab = 0)
{
    constexpr qsizetype kKurz = 64;
    const qsizetype n = text.size();
    if (ab < 0 || n - ab > kKurz)
        return text.indexOf(QChar(zeichen), ab);
    const char16_t* d = text.utf16();
    for (qsizetype i = ab; i < n; ++i)
        if (d[i] == zeichen)
            return i;
    return -1;
}

} // namespace stammlader
