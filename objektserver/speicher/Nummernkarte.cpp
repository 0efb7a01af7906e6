#include "Nummernkarte.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stammlader::objektserver {

namespace {

// Places for this many entries at most three quarters used, at least 16.
size_t plätzeFür(size_t anzahl) { return std::max<size_t>(16, anzahl + anzahl / 3 + 1); }

// The entries one table takes when the map holds this many: its share, with
// room for how the shares spread.
size_t anteilMitStreuung(size_t anzahl, int teilBits)
{
    const size_t anteil = anzahl >> teilBits;
    return anteil + 4 * size_t(std::sqrt(double(anteil))) + 16;
}

} // namespace

Nummernkarte::Treffer Nummernkarte::suchen(const Abdruck& abdruck, qint64& nummer) const
{
    const Teil& t = teil(abdruck.hoch);
    const size_t n = t.plätze.size();
    if (n == 0)
        return Treffer::Fehlt;
    for (size_t i = erster(abdruck.hoch, n);; i = i + 1 == n ? 0 : i + 1) {
        const Platz& p = t.plätze[i];
        if (p.hoch == 0)
            return Treffer::Fehlt;
        if (p.hoch == abdruck.hoch && p.tief == abdruck.tief) {
            if (p.nummer == kMehrdeutig)
                return Treffer::Mehrdeutig;
            nummer = p.nummer;
            return Treffer::Gefunden;
        }
    }
}

bool Nummernkarte::eintragen(const Abdruck& abdruck, qint64 nummer)
{
    if (nummer < 0 || nummer > std::numeric_limits<qint32>::max() || m_anzahl >= MaxAnzahl)
        return false;
    Teil& t = teil(abdruck.hoch);
    if ((t.anzahl + 1) * 4 > t.plätze.size() * 3) {
        // grown by half, but not beyond the table's share of the bound
        const size_t höchstens = std::max(t.anzahl + 1, anteilMitStreuung(MaxAnzahl, TeilBits));
        umziehen(t, plätzeFür(std::min((t.anzahl + 1) * 3 / 2, höchstens)));
    }
    const size_t n = t.plätze.size();
    for (size_t i = erster(abdruck.hoch, n);; i = i + 1 == n ? 0 : i + 1) {
        Platz& p = t.plätze[i];
        if (p.hoch == 0) {
            p = Platz{abdruck.hoch, abdruck.tief, qint32(nummer)};
            ++t.anzahl;
            ++m_anzahl;
            return true;
        }
        if (p.hoch == abdruck.hoch && p.tief == abdruck.tief) {
            // a second object with these values: only the storage can tell them apart
            if (p.nummer != qint32(nummer))
                p.nummer = kMehrdeutig;
            return true;
        }
    }
}

size_t Nummernkarte::bytes() const
{
    size_t n = 0;
    for (const Teil& t : m_teile)
        n += t.plätze.capacity() * sizeof(Platz);
    return n;
}

void Nummernkarte::reservieren(size_t anzahl)
{
    const size_t mitStreuung = anteilMitStreuung(std::min(anzahl, MaxAnzahl), TeilBits);
    for (Teil& t : m_teile) {
        const size_t plätze = plätzeFür(std::max(mitStreuung, t.anzahl));
        if (plätze > t.plätze.size())
            umziehen(t, plätze);
    }
}

void Nummernkarte::umziehen(Teil& t, size_t plätze)
{
    std::vector<Platz> alt;
    alt.swap(t.plätze);
    t.plätze.assign(plätze, Platz{0, 0, 0});
    for (const Platz& p : alt) {
        if (p.hoch == 0)
            continue;
        size_t i = erster(p.hoch, plätze);
        while (t.plätze[i].hoch != 0)
            i = i + 1 == plätze ? 0 : i + 1;
        t.plätze[i] = p;
    }
}

} // namespace stammlader::objektserver
