#pragma once

#include "Wert.h"

namespace stammlader {

// Grows the list by one and stores the value at the new upper bound; a new
// list (bounds 0 to 0) gets its first element at index 1.
void ListeAnhängen(Wert& liste, const Wert& wert);
// Appends the elements 1..upper bound of the second list; its element 0 is
// not used. Nothing happens when its upper bound is 0 or less.
void ListeErweitern(Wert& liste, const Wert& zweite);

} // namespace stammlader
