#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace stammlader {

// The regional settings that turn values into text and back. The user locale is
// German (Germany); STAMMLADER_LOCALE=en-US selects the other supported one.
struct Gebietsschema {
    int lcid;              // platform numbering: 1031 German, 1033 English (US), 127 invariant
    QLocale locale;
    QChar dezimaltrenner;
    QString kurzesDatum;   // QDateTime format of the short date
    QString zeit;          // QDateTime format of the time
    QString wahr;
    QString falsch;
    bool tagZuerst;        // date order day-month-year (else month-day-year)

    static constexpr int Benutzer = 1024;
    static constexpr int Deutsch = 1031;
    static constexpr int EnglischUS = 1033;
    static constexpr int Invariant = 127;

    // The user locale as the environment selects it now.
    static const Gebietsschema& benutzer();
    // By platform number; 1024 and unknown numbers give the user locale.
    static const Gebietsschema& nachId(int lcid);
};

} // namespace stammlader
