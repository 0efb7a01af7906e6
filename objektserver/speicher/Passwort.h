#pragma once

#include <QString>

namespace stammlader::objektserver {

// Salted, slow password hashes (PBKDF2-HMAC-SHA256), stored as
// "pbkdf2-sha256$iterations$salt$hash" with salt and hash in Base64.
QString PasswortHash(const QString& passwort, int iterationen = 120000);
bool PasswortPrüfen(const QString& passwort, const QString& gespeichert);

} // namespace stammlader::objektserver
