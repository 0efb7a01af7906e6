/*
 * Converts a map to and from other forms: a second map, or a flat list with the default at 0 and
 * key-value pairs after it. Values go in through SetzeItem, so a repeated key keeps its last
 * value.
 */
#include "Mapping.h"

namespace stammlader {

std::shared_ptr<Mapping> Mapping::Kopie() const
{
    auto kopie = std::make_shared<Mapping>();
    kopie->m_default = m_default;
    if (!m_wurzel)
        return kopie;
    // Breadth first, left before right.
    std::vector<qint32> reihe{m_wurzel};
    // Level order puts parents in before their children, so when both maps order keys alike the
    // copy gets the same shape without rotations.
    reihe.reserve(size_t(m_anzahl));
    for (size_t i = 0; i < reihe.size(); ++i) {
        const MappingKnoten& n = k(reihe[i]);
        kopie->SetzeItem(n.Schlüssel.text(), n.Inhalt);
        if (!(n.Zustand & MappingKnoten::LinksFaden))
            reihe.push_back(n.Links);
        if (!(n.Zustand & MappingKnoten::RechtsFaden))
            reihe.push_back(n.Rechts);
    }
    return kopie;
}

Wert Mapping::asVariant() const
{
    // Three entries give bounds 0 to 6, with pairs at 1-2, 3-4 and 5-6.
    Wert liste = Wert::liste(0, 2 * m_anzahl);
    liste[0] = m_default;
    int j = 1;
    for (qint32 s = 1; s < qint32(m_knoten.size()); ++s) {
        if (k(s).Zustand == 0)
            continue;
        liste[j] = Wert(k(s).Schlüssel.text());
        liste[j + 1] = k(s).Inhalt;
        j += 2;
    }
    return liste;
}

void Mapping::SetzeAsVariant(const Wert& liste)
{
    // Read element 0 first, so a value that is no list leaves the map as it was.
    Wert neuerDefault = liste[0];
    const int obergrenze = liste.obergrenze();
    Clear();
    m_default = std::move(neuerDefault);
    for (int j = 1; j <= obergrenze; j += 2)
        SetzeItem(liste[j].text(), liste[j + 1]);
}

} // namespace stammlader
