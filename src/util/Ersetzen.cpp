#include "Ersetzen.h"

namespace stammlader {

void Ersetzen(QString& text, const QString& suche, const QString& ersatz)
{
    // QString::replace with an empty needle would insert between every character.
    if (suche.isEmpty())
        return;
    text.replace(suche, ersatz, Qt::CaseSensitive);
}

} // namespace stammlader
