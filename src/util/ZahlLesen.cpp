#include "ZahlLesen.h"

#include "Fehler.h"

#include <limits>

namespace stammlader {

namespace {

constexpr qint64 Eins = 10000;
__extension__ typedef __int128 Groß;   // room for a product of two fixed-point numbers

// Four-decimal fixed point as the currency kind computes: products rounded half to even.
qint64 Mal(qint64 a, qint64 b)
{
    const Groß p = Groß(a) * b;
    Groß q = p / Eins;
    const Groß r = p % Eins;
    const Groß doppelt = r < 0 ? -2 * r : 2 * r;
    if (doppelt > Eins || (doppelt == Eins && (q & 1)))
        q += p < 0 ? -1 : 1;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw Fehler::überlauf();
    return qint64(q);
}

qint64 Plus(qint64 a, qint64 b)
{
    qint64 s;
    if (__builtin_add_overflow(a, b, &s))
        throw Fehler::überlauf();
    return s;
}

// 1 / base, rounded to four decimals.
qint64 Kehrwert(qint64 basis) { return (Eins + basis / 2) / basis; }

int Ziffer(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

QChar Gruppentrenner(QStringView text)
{
    if (text.count(u'.') >= 2)
        return u'.';
    if (text.count(u',') >= 2)
        return u',';
    const qsizetype komma = text.indexOf(u',');
    const qsizetype punkt = text.indexOf(u'.', komma < 0 ? 0 : komma + 1);
    return punkt >= 0 ? u',' : u'.';
}

} // namespace

Währung ZahlLesen(QStringView text)
{
    const QChar gruppe = Gruppentrenner(text);
    const QChar dezimal = gruppe == u'.' ? u',' : u'.';
    qint64 wert = 0;
    qint64 basis = 10 * Eins;
    qint64 bruchGewicht = Eins;
    qint64 stellenGewicht = Eins;
    bool negativ = false;
    bool bruch = false;

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int ziffer = Ziffer(c);
        if (ziffer >= 0) {
            if (Mal(ziffer * Eins, bruchGewicht) >= basis)
                break;
            stellenGewicht = Mal(stellenGewicht, bruchGewicht);
            wert = Plus(Mal(wert, basis), Mal(ziffer * Eins, stellenGewicht));
        } else if (c == gruppe) {
            continue;
        } else if (c == dezimal) {
            if (bruch)
                break;
            bruch = true;
            bruchGewicht = Kehrwert(basis / Eins);
            basis = Eins;
        } else if (c == u'&') {
            if (wert != 0 || basis != 10 * Eins || i + 1 >= text.size())
                break;
            const QChar art = text[i + 1].toUpper();
            if (art == u'H')
                basis = 16 * Eins;
            else if (art == u'O')
                basis = 8 * Eins;
            else
                break;
            ++i;
        } else if (c == u'-') {
            if (wert != 0)
                break;
            negativ = !negativ;
        } else if (c == u'+') {
            if (wert != 0)
                break;
        } else if (c == u' ' || c == u'\t') {
            continue;
        } else {
            break;
        }
    }
    return Währung{negativ ? -wert : wert};
}

} // namespace stammlader
