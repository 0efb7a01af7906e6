#include "Systemfehler.h"

#include <cerrno>
#include <cstring>

namespace stammlader {

QString SystemfehlerText(int nummer)
{
    switch (nummer) {
    case 0:
        return QStringLiteral("unbekannter Fehler");
    case ENOENT:
        return QStringLiteral("Datei oder Ordner nicht gefunden");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung");
    case EEXIST:
        return QStringLiteral("die Datei gibt es schon");
    case ENOTDIR:
        return QStringLiteral("ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("ist ein Ordner");
    case ENOSPC:
        return QStringLiteral("kein Platz mehr auf dem Datenträger");
    case EROFS:
        return QStringLiteral("das Dateisystem ist nur lesbar");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("zu viele symbolische Verknüpfungen");
    case EDQUOT:
        return QStringLiteral("das Kontingent ist erschöpft");
    default:
        return QString::fromLocal8Bit(std::strerror(nummer));
    }
}

} // namespace stammlader
