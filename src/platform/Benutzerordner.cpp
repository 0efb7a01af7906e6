#include "Benutzerordner.h"

#include <QDir>

namespace stammlader {

namespace {
// An XDG variable counts only with an absolute path; otherwise the fallback below home.
QString xdgOrdner(const char* variable, const QString& untenImHome)
{
    const QString wert = qEnvironmentVariable(variable);
    if (!wert.isEmpty() && QDir::isAbsolutePath(wert))
        return QDir::toNativeSeparators(QDir::cleanPath(wert));
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + untenImHome));
}
} // namespace

QString BenutzerKonfigOrdner() { return xdgOrdner("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString LokaleAnwendungsdaten() { return xdgOrdner("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString BenutzerZustandsOrdner() { return xdgOrdner("XDG_STATE_HOME", QStringLiteral(".local/state")); }

QString WinIniPfad()
{
    return BenutzerKonfigOrdner() + QDir::separator() + QStringLiteral("quiLOGA") + QDir::separator()
         + QStringLiteral("WIN.INI");
}

} // namespace stammlader
