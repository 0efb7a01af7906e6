// The text viewer: writes a text into a file and opens it in the editor.
#include "Steuerung.h"

std::optional<qint64> stammlader::app::Steuerung::VarEdit(const QString& wert, const QString& titel)
{
    (void)wert;
    (void)titel;
    return std::nullopt;
}
