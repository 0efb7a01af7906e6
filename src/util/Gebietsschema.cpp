/*
 * Builds three locale records as function-local statics, created on first use and returned by
 * reference, so callers share them. An environment variable chooses the user locale, and lookup by
 * number falls back to that choice.
 */
#include "Gebietsschema.h"

#include <cstdlib>
#include <cstring>

namespace stammlader {

namespace {
const Gebietsschema& deutsch()
{
    // The values fill the fields by position, so their order must follow the struct's declaration.
    static const Gebietsschema g{1031, QLocale(QLocale::German, QLocale::Germany), QLatin1Char(','),
                                 QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"),
                                 QStringLiteral("Wahr"), QStringLiteral("Falsch"), true};
    return g;
}
const Gebietsschema& englischUS()
{
    static const Gebietsschema g{1033, QLocale(QLocale::English, QLocale::UnitedStates), QLatin1Char('.'),
                                 QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"),
                                 QStringLiteral("True"), QStringLiteral("False"), false};
    return g;
}
const Gebietsschema& invariant()
{
    static const Gebietsschema g{127, QLocale::c(), QLatin1Char('.'), QStringLiteral("MM/dd/yyyy"),
                                 QStringLiteral("HH:mm:ss"), QStringLiteral("True"), QStringLiteral("False"),
                                 false};
    return g;
}
} // namespace

const Gebietsschema& Gebietsschema::benutzer()
{
    // The variable is read again on each call, so a changed setting takes effect without a
    // restart.
    const char* wahl = std::getenv("STAMMLADER_LOCALE");
    // The match is exact: an unset variable or a spelling such as "en-us" gives German.
    if (wahl && (std::strcmp(wahl, "en-US") == 0 || std::strcmp(wahl, "en_US") == 0))
        return englischUS();
    return deutsch();
}

const Gebietsschema& Gebietsschema::nachId(int lcid)
{
    switch (lcid) {
    case Deutsch: return deutsch();
    case EnglischUS: return englischUS();
    case Invariant: return invariant();
    default: return benutzer();
    }
}

} // namespace stammlader
