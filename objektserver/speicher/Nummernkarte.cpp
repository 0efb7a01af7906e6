#include "Nummernkarte.h"

#include <algorithm>
#include <limits>

namespace stammlader::objektserver {

Nummernkarte::Treffer Nummernkarte::suchen(const Abdruck& abdruck, qint64& nummer) const
{
    if (m_plätze.empty())
        return Treffer::Fehlt;
    const size_t maske = m_plätze.size() - 1;
    for (size_t i = size_t(abdruck.hoch) & maske;; i = (i + 1) & maske) {
        const Platz& p = m_plätze[i];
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
    if ((m_anzahl + 1) * 4 > m_plätze.size() * 3)
        wachsen();
    const size_t maske = m_plätze.size() - 1;
    for (size_t i = size_t(abdruck.hoch) & maske;; i = (i + 1) & maske) {
        Platz& p = m_plätze[i];
        if (p.hoch == 0) {
            p = Platz{abdruck.hoch, abdruck.tief, qint32(nummer)};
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

void Nummernkarte::reservieren(size_t anzahl)
{
    anzahl = std::min(anzahl, MaxAnzahl);
    size_t plätze = std::max<size_t>(m_plätze.size(), 1024);
    while (anzahl * 4 > plätze * 3)
        plätze *= 2;
    if (plätze > m_plätze.size())
        umziehen(plätze);
}

void Nummernkarte::umziehen(size_t plätze)
{
    std::vector<Platz> alt;
    alt.swap(m_plätze);
    m_plätze.assign(plätze, Platz{0, 0, 0});
    const size_t maske = m_plätze.size() - 1;
    for (const Platz& p : alt) {
        if (p.hoch == 0)
            continue;
        size_t i = size_t(p.hoch) & maske;
        while (m_plätze[i].hoch != 0)
            i = (i + 1) & maske;
        m_plätze[i] = p;
    }
}

} // namespace stammlader::objektserver
