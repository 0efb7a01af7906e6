#pragma once

#include <QString>

namespace stammlader::import {

// Where the interpreter reports how far it has come. The window and the
// console implement it; the calls are the points at which a window may
// handle its pending events.
class Fortschrittsanzeige {
public:
    virtual ~Fortschrittsanzeige();
    // A whole-number percentage (0..100, rarely above) and the text of the
    // info line ("Orte.kon", "Orte.kon (Prüfung)", ...).
    virtual void FortschrittAnzeigen(int prozent, const QString& text) = 0;
    // The status line, for a wait before the import begins.
    virtual void StatusAnzeigen(const QString& text);
};

} // namespace stammlader::import
