/*
 * Installs Qt's own translation for the user locale on the application; false means nothing was
 * installed and Qt's built-in English texts remain.
 */
#include "Uebersetzung.h"

#include "Gebietsschema.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace stammlader::gui {

bool QtÜbersetzungLaden(QCoreApplication& anwendung)
{
    const QLocale locale = Gebietsschema::benutzer().locale;
    if (locale.language() == QLocale::English)
        return false;
    auto* übersetzer = new QTranslator(&anwendung);
    if (!übersetzer->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(übersetzer)) {
        // Deleted at once; as a child it would otherwise stay until the application ends.
        delete übersetzer;
        return false;
    }
    return true;
}

} // namespace stammlader::gui
