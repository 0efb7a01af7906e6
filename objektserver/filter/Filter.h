#pragma once

#include "Katalog.h"
#include "Werte.h"

#include <QString>

#include <memory>
#include <unordered_map>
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
// Chains of AND or OR of any length become flat SQL; a clause with more than
// MaxKlammerebenen nested parentheses or more than MaxVergleiche comparisons
// is refused, so that every accepted clause runs on either storage.
inline constexpr int MaxKlammerebenen = 16;
inline constexpr int MaxVergleiche = 10000;
struct FilterKnoten {
    enum class Art { Und, Oder, Nicht, Vergleich, IstNull };
    Art art = Art::Vergleich;
    QString op;                  // SQL operator of a comparison
    const FeldDef* feld = nullptr;
    SqlWert wert;
    int literal = -1;            // token index of the compared literal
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

    // SQL text after "WHERE" (empty for none), the parameters in order and
    // the comparison behind each.
    QString where(std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche) const;
    QString orderBy() const;                // never empty
};

// What a clause becomes in SQL.
struct FilterForm {
    QString where;     // after "WHERE"; empty for none
    QString orderBy;   // never empty
    std::vector<Sortierung> ordnung;   // the fields of orderBy before its final "Nummer"
    quint64 nummer = 0;   // tells the forms of one reader apart
};

// Reads the clauses of one class. Clauses that differ only in their literal
// values share one reading: a bulk load asks the same question with another
// key for every record, and only the literals are converted anew.
class FilterLeser {
public:
    explicit FilterLeser(const KlassenDef& klasse);
    ~FilterLeser();
    FilterLeser(const FilterLeser&) = delete;
    FilterLeser& operator=(const FilterLeser&) = delete;

    // The form of the clause, its parameters appended in order. Raises a
    // server error naming the fault for a malformed clause or an unknown
    // field. Valid until the next call. No parameter points into klausel:
    // a text of LangerText characters or more becomes a Utf8Text.
    const FilterForm& lesen(const QString& klausel, std::vector<SqlWert>& parameter);

private:
    struct Eintrag {
        FilterForm form;
        std::vector<std::pair<int, const FeldDef*>> literale;   // token index and field, in parameter order
    };
    // The last clause whose only literal is a text at its very end, such as
    // "Kennung = 'X'": a clause with the same text before that literal and
    // no quote inside it has the same reading.
    struct Letzte {
        QString vorsatz;   // up to and including the literal's opening quote
        const Eintrag* eintrag = nullptr;
    };

    const KlassenDef& m_klasse;
    std::unordered_map<QString, Eintrag> m_formen;
    Letzte m_letzte;
    FilterForm m_einzeln;
    QString m_schlüssel;   // kept between calls to spare an allocation
    quint64 m_zähler = 0;
};

// A literal text for the field's column; nullopt when it does not fit.
std::optional<SqlWert> TextAlsSpaltenwert(const FeldDef& feld, QStringView text);

} // namespace stammlader::objektserver
