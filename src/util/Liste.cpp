#include "Liste.h"

namespace stammlader {

void ListeAnhängen(Wert& liste, const Wert& wert)
{
    // Copy first: the value may be an element of the list itself.
    Wert kopie = wert;
    const int neu = liste.obergrenze() + 1;
    liste.setzeObergrenze(neu);
    liste[neu] = std::move(kopie);
}

void ListeErweitern(Wert& liste, const Wert& zweite)
{
    const int anzahl = zweite.obergrenze();
    if (anzahl <= 0)
        return;
    // Growing the list would move the source when both are the same list.
    const Wert quelle = &liste == &zweite ? zweite : Wert();
    const Wert& von = &liste == &zweite ? quelle : zweite;
    const int alt = liste.obergrenze();
    liste.setzeObergrenze(alt + anzahl);
    for (int i = 1; i <= anzahl; ++i)
        liste[alt + i] = von[i];
}

} // namespace stammlader
