#pragma once

class QCoreApplication;

namespace stammlader::gui {

// Loads Qt's own translation for the user locale (German unless
// STAMMLADER_LOCALE=en-US), so that standard buttons and dialogs speak the
// program's language. False when there is none (English stays).
bool QtÜbersetzungLaden(QCoreApplication& anwendung);

} // namespace stammlader::gui
