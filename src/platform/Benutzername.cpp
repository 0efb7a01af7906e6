#include "Benutzername.h"

#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace stammlader {

std::optional<QString> BetriebssystemBenutzer()
{
    long größe = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> puffer(size_t(größe > 0 ? größe : 16384));
    struct passwd pw {};
    struct passwd* ergebnis = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, puffer.data(), puffer.size(), &ergebnis) != 0 || !ergebnis
        || !ergebnis->pw_name)
        return std::nullopt;
    return QFile::decodeName(ergebnis->pw_name);
}

QString Rechnername() { return QSysInfo::machineHostName(); }

} // namespace stammlader
