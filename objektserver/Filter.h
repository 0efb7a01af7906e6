#pragma once

#include "Katalog.h"
#include "Werte.h"

#include <QString>

#include <memory>
#include <vector>

namespace stammlader::objektserver {

// A condition or clause parsed into a tree:
//   klausel   := ["WHERE"] [ausdruck] ["ORDER BY" feld [ASC|DESC] {"," feld [ASC|DESC]}]
//   ausdruck  := und {"OR" und}
//   und       := nicht {"AND" nicht}
//   nicht     := "NOT" nicht | "(" ausdruck ")" | feld op literal | literal op feld | feld "IS" ["NOT"] "NULL"
//   op        := "=" | "<>" | "!=" | "<" | "<=" | ">" | ">="
//   literal   := 'text' (with '' for ') | [-]number | {ts 'yyyy-MM-dd hh:mm:ss'} | {d 'yyyy-MM-dd'}
//                | True | False
// Field names are looked up in the class without regard to case; literals are
// converted to the field's type and bound as parameters, never spliced in.
struct FilterKnoten {
    enum class Art { Und, Oder, Nicht, Vergleich, IstNull };
    Art art = Art::Vergleich;
    QString op;                  // SQL operator of a comparison
    const FeldDef* feld = nullptr;
    SqlWert wert;
    bool negiert = false;        // IS NOT NULL
    std::vector<std::unique_ptr<FilterKnoten>> kinder;
};

struct Sortierung {
    const FeldDef* feld = nullptr;
    bool absteigend = false;
};

struct Filter {
    std::unique_ptr<FilterKnoten> wurzel;   // null: every record
    std::vector<Sortierung> ordnung;        // empty: key order

    // SQL text after "WHERE" (empty for none) and the parameters in order.
    QString where(std::vector<SqlWert>& parameter) const;
    QString orderBy() const;                // never empty
};

// Raises a server error naming the fault for a malformed clause or an unknown field.
Filter FilterLesen(const KlassenDef& klasse, const QString& klausel);

// A literal text for the field's column; nullopt when it does not fit.
std::optional<SqlWert> TextAlsSpaltenwert(const FeldDef& feld, const QString& text);

} // namespace stammlader::objektserver
