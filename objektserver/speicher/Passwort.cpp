#include "Passwort.h"

#include "ServerFehler.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace stammlader::objektserver {

namespace {
constexpr int kLänge = 32;

QByteArray ableiten(const QString& passwort, const QByteArray& salz, int iterationen)
{
    const QByteArray p = passwort.toUtf8();
    QByteArray schlüssel(kLänge, '\0');
    if (PKCS5_PBKDF2_HMAC(p.constData(), int(p.size()), reinterpret_cast<const unsigned char*>(salz.constData()),
                          int(salz.size()), iterationen, EVP_sha256(), kLänge,
                          reinterpret_cast<unsigned char*>(schlüssel.data()))
        != 1)
        return {};
    return schlüssel;
}
} // namespace

QString PasswortHash(const QString& passwort, int iterationen)
{
    QByteArray salz(16, '\0');
    // a salt of zeros would give every server the same hash for one password
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salz.data()), int(salz.size())) != 1)
        throw serverFehler(ServerFehlernummer::Allgemein,
                           QStringLiteral("Für das Passwort ist kein Zufall verfügbar (OpenSSL RAND_bytes)"));
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterationen)
        .arg(QString::fromLatin1(salz.toBase64()), QString::fromLatin1(ableiten(passwort, salz, iterationen).toBase64()));
}

bool PasswortPrüfen(const QString& passwort, const QString& gespeichert)
{
    const QStringList teile = gespeichert.split(QLatin1Char('$'));
    if (teile.size() != 4 || teile[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterationen = teile[1].toInt(&ok);
    if (!ok || iterationen < 1)
        return false;
    const QByteArray salz = QByteArray::fromBase64(teile[2].toLatin1());
    const QByteArray soll = QByteArray::fromBase64(teile[3].toLatin1());
    const QByteArray ist = ableiten(passwort, salz, iterationen);
    return ist.size() == soll.size() && !soll.isEmpty()
        && CRYPTO_memcmp(ist.constData(), soll.constData(), size_t(soll.size())) == 0;
}

} // namespace stammlader::objektserver
