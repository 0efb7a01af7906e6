#include "Filter.h"

namespace stammlader::objektserver {

// The filter tree as SQL of either storage, its values as parameters.

namespace {

void schreiben(const FilterKnoten& k, QString& sql, std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche);

// Operands first..last of a chain; a long chain in balanced groups, so that
// neither storage's parser nests deeper than a few levels.
void schreibeKette(const FilterKnoten& k, size_t erstes, size_t anzahl, QString& sql, std::vector<SqlWert>& parameter,
                   std::vector<const FilterKnoten*>& vergleiche)
{
    constexpr size_t flach = 64;
    const QLatin1String op = k.art == FilterKnoten::Art::Und ? QLatin1String(" AND ") : QLatin1String(" OR ");
    sql += QLatin1Char('(');
    if (anzahl <= flach) {
        for (size_t i = 0; i < anzahl; ++i) {
            if (i)
                sql += op;
            schreiben(*k.kinder[erstes + i], sql, parameter, vergleiche);
        }
    } else {
        const size_t gruppe = (anzahl + flach - 1) / flach;
        for (size_t i = 0; i < anzahl; i += gruppe) {
            if (i)
                sql += op;
            schreibeKette(k, erstes + i, std::min(gruppe, anzahl - i), sql, parameter, vergleiche);
        }
    }
    sql += QLatin1Char(')');
}

void schreiben(const FilterKnoten& k, QString& sql, std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche)
{
    switch (k.art) {
    case FilterKnoten::Art::Und:
    case FilterKnoten::Art::Oder:
        schreibeKette(k, 0, k.kinder.size(), sql, parameter, vergleiche);
        break;
    case FilterKnoten::Art::Nicht: {
        // a chain brings its own parentheses
        const FilterKnoten& kind = *k.kinder[0];
        const bool kette = kind.art == FilterKnoten::Art::Und || kind.art == FilterKnoten::Art::Oder;
        sql += kette ? QLatin1String("NOT ") : QLatin1String("NOT (");
        schreiben(kind, sql, parameter, vergleiche);
        if (!kette)
            sql += QLatin1Char(')');
        break;
    }
    case FilterKnoten::Art::IstNull:
        sql += bezeichner(k.feld->spalte()) + (k.negiert ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL"));
        break;
    case FilterKnoten::Art::Vergleich:
        sql += bezeichner(k.feld->spalte()) + QLatin1Char(' ') + k.op + QLatin1String(" ?");
        parameter.push_back(k.wert);
        vergleiche.push_back(&k);
        break;
    }
}

} // namespace

QString Filter::where(std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche) const
{
    QString sql;
    if (wurzel)
        schreiben(*wurzel, sql, parameter, vergleiche);
    return sql;
}

QString Filter::orderBy() const
{
    QString sql;
    for (const Sortierung& s : ordnung) {
        if (!sql.isEmpty())
            sql += QLatin1String(", ");
        sql += bezeichner(s.feld->spalte()) + (s.absteigend ? QLatin1String(" DESC") : QLatin1String(""));
    }
    if (!sql.isEmpty())
        sql += QLatin1String(", ");
    return sql + QLatin1String("\"Nummer\"");
}

} // namespace stammlader::objektserver
