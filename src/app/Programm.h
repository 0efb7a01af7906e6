#pragma once

#include "Editor.h"
#include "Einstellungsregistrierung.h"
#include "Serververbindung.h"
#include "Steuerung.h"

#include <QString>

namespace stammlader::server {
class ObjektFabrik;
}

namespace stammlader::app {

// The program's folder: STAMMLADER_PROGRAMMPFAD when set, else the folder of
// the executable file.
QString ProgrammOrdner();

// The window's logic with its real connection and registration, as the
// executables run it. The view, the object factory and the import step come
// from the executable; the import step gets the logic from steuerung() and
// is handed in with ImportSetzen before the first run.
class Programm {
public:
    Programm(Ansicht& ansicht, server::ObjektFabrik& fabrik, const QString& programmName,
             const QString& programmOrdner = ProgrammOrdner());
    Steuerung& steuerung() { return m_steuerung; }
    void ImportSetzen(Importdienst& import);

private:
    SystemEditorstart m_editor;
    Steuerung m_steuerung;
    Serververbindung m_verbindung;
    Einstellungsregistrierung m_registrierung;
};

} // namespace stammlader::app
