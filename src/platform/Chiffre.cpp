#include "Chiffre.h"

#include "Benutzerordner.h"
#include "DateiHandle.h"
#include "Fehler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stammlader {

namespace {

constexpr int SchlüsselLänge = 32;
constexpr int NonceLänge = 12;
constexpr int TagLänge = 16;
constexpr char VersionBenutzer = 1;        // the user's own key
constexpr char VersionInstallation = 2;    // the key beside the profile file

Fehler schlüsselFehler(const QString& text, const QString& pfad = SchlüsselDateiPfad())
{
    return Fehler::allgemein(QStringLiteral("Schlüssel für geschützte Konfigurationswerte: %1 (%2)").arg(text, pfad));
}

QByteArray zufall(int länge)
{
    QByteArray b(länge, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), länge) != 1)
        throw schlüsselFehler(QStringLiteral("kein Zufall verfügbar"));
    return b;
}

// Where a key lives and who may read it.
struct Schlüsselort {
    QString pfad;
    bool privat = true;      // the user's own key: only the user may read it
    int modus = 0600;        // access bits of a new key
    gid_t gruppe = gid_t(-1);
};

// Reads the key; nothing when the file does not exist yet.
std::optional<QByteArray> schlüsselLesen(const Schlüsselort& ort)
{
    const QByteArray pfad = QFile::encodeName(ort.pfad);
    const int fd = ::open(pfad.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw schlüsselFehler(QStringLiteral("nicht lesbar"), ort.pfad);
    }
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    QByteArray schlüssel(SchlüsselLänge, '\0');
    const ssize_t n = ok ? ::read(fd, schlüssel.data(), SchlüsselLänge + 1) : -1;
    ::close(fd);
    if (!ok || !S_ISREG(st.st_mode) || (ort.privat && st.st_uid != ::geteuid()))
        throw schlüsselFehler(QStringLiteral("gehört nicht dem Benutzer"), ort.pfad);
    // a private key others could read protects nothing
    if (ort.privat && (st.st_mode & 077) != 0)
        throw schlüsselFehler(QStringLiteral("ist für andere Benutzer zugänglich"), ort.pfad);
    if (n != SchlüsselLänge || st.st_size != SchlüsselLänge)
        throw schlüsselFehler(QStringLiteral("ist beschädigt"), ort.pfad);
    return schlüssel;
}

// Creates the key: written completely into a private file, then linked under
// its name, so that another process never sees half a key and two processes
// starting together agree on one.
QByteArray schlüsselAnlegen(const Schlüsselort& ort)
{
    const QByteArray pfad = QFile::encodeName(ort.pfad);
    QByteArray vorlage = pfad + ".XXXXXX";
    const int fd = ::mkstemp(vorlage.data());   // mode 0600
    if (fd < 0)
        throw schlüsselFehler(QStringLiteral("kann nicht angelegt werden"), ort.pfad);
    const QByteArray schlüssel = zufall(SchlüsselLänge);
    if (ort.gruppe != gid_t(-1) && ::fchown(fd, uid_t(-1), ort.gruppe) != 0) {
        // not a member of the file's group: the key stays the user's
    }
    const bool geschrieben =
        ::fchmod(fd, mode_t(ort.modus)) == 0 && DateiGanzSchreiben(fd, schlüssel) && ::fsync(fd) == 0;
    ::close(fd);
    const bool verknüpft = geschrieben && ::link(vorlage.constData(), pfad.constData()) == 0;
    const int linkFehler = errno;
    ::unlink(vorlage.constData());
    if (verknüpft)
        return schlüssel;
    if (geschrieben && linkFehler == EEXIST) {
        if (auto vorhanden = schlüsselLesen(ort))
            return *vorhanden;
    }
    throw schlüsselFehler(QStringLiteral("kann nicht angelegt werden"), ort.pfad);
}

QByteArray schlüssel(const Schlüsselort& ort, bool anlegen)
{
    if (auto vorhanden = schlüsselLesen(ort))
        return *vorhanden;
    if (!anlegen)
        throw schlüsselFehler(QStringLiteral("fehlt"), ort.pfad);
    const QString ordner = QFileInfo(ort.pfad).path();
    if (!QDir().mkpath(ordner))
        throw schlüsselFehler(QStringLiteral("der Ordner kann nicht angelegt werden"), ort.pfad);
    return schlüsselAnlegen(ort);
}

Schlüsselort benutzerOrt() { return {SchlüsselDateiPfad(), true, 0600, gid_t(-1)}; }

// The installation's key takes the read and write bits and the group of the
// profile file.
Schlüsselort installationsOrt(const QString& profilDatei)
{
    Schlüsselort ort{InstallationsSchlüsselPfad(profilDatei), false, 0600, gid_t(-1)};
    struct stat st {};
    if (::stat(QFile::encodeName(profilDatei).constData(), &st) == 0) {
        ort.modus = int(st.st_mode & 0666) | 0600;
        ort.gruppe = st.st_gid;
    }
    return ort;
}

struct KontextFrei {
    void operator()(EVP_CIPHER_CTX* k) const { EVP_CIPHER_CTX_free(k); }
};
using Kontext = std::unique_ptr<EVP_CIPHER_CTX, KontextFrei>;

const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

Fehler nichtEntschlüsselbar()
{
    return Fehler::allgemein(QStringLiteral(
        "Der geschützte Wert kann nicht entschlüsselt werden (Wert eines anderen Benutzers oder beschädigt)"));
}

} // namespace

QString SchlüsselDateiPfad()
{
    return BenutzerKonfigOrdner() + QDir::separator() + QStringLiteral("quiLOGA") + QDir::separator()
         + QStringLiteral("Konfigurationsschluessel");
}

QString InstallationsSchlüsselPfad(const QString& profilDatei)
{
    const QFileInfo info(profilDatei);
    return info.absolutePath() + QDir::separator() + info.completeBaseName() + QStringLiteral(".schluessel");
}

QString Verschlüsseln(const QString& klartext, const QString& profilDatei)
{
    const bool installation = !profilDatei.isEmpty();
    const QByteArray key = schlüssel(installation ? installationsOrt(profilDatei) : benutzerOrt(), true);
    const QByteArray nonce = zufall(NonceLänge);
    const QByteArray daten = klartext.toUtf8();
    const QByteArray kopf(1, installation ? VersionInstallation : VersionBenutzer);

    Kontext k(EVP_CIPHER_CTX_new());
    QByteArray geheim(daten.size() + 16, '\0');
    QByteArray tag(TagLänge, '\0');
    int n = 0;
    int rest = 0;
    int aadLänge = 0;
    const bool ok = k && EVP_EncryptInit_ex(k.get(), EVP_aes_256_gcm(), nullptr, u(key), u(nonce)) == 1
                 && EVP_EncryptUpdate(k.get(), nullptr, &aadLänge, u(kopf), int(kopf.size())) == 1
                 && EVP_EncryptUpdate(k.get(), u(geheim), &n, u(daten), int(daten.size())) == 1
                 && EVP_EncryptFinal_ex(k.get(), u(geheim) + n, &rest) == 1
                 && EVP_CIPHER_CTX_ctrl(k.get(), EVP_CTRL_GCM_GET_TAG, TagLänge, tag.data()) == 1;
    if (!ok)
        throw Fehler::allgemein(QStringLiteral("Der Wert kann nicht verschlüsselt werden"));
    geheim.truncate(n + rest);
    return QString::fromLatin1((kopf + nonce + geheim + tag).toBase64());
}

QString Entschlüsseln(const QString& geheimtext, const QString& profilDatei)
{
    const auto dekodiert = QByteArray::fromBase64Encoding(geheimtext.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& roh = dekodiert.decoded;
    if (dekodiert.decodingStatus != QByteArray::Base64DecodingStatus::Ok
        || roh.size() < 1 + NonceLänge + TagLänge
        || (roh[0] != VersionBenutzer && !(roh[0] == VersionInstallation && !profilDatei.isEmpty())))
        throw nichtEntschlüsselbar();
    const QByteArray kopf = roh.left(1);
    const QByteArray nonce = roh.mid(1, NonceLänge);
    const QByteArray geheim = roh.mid(1 + NonceLänge, roh.size() - 1 - NonceLänge - TagLänge);
    QByteArray tag = roh.right(TagLänge);
    const QByteArray key = roh[0] == VersionInstallation ? schlüssel(installationsOrt(profilDatei), false)
                                                         : schlüssel(benutzerOrt(), true);

    Kontext k(EVP_CIPHER_CTX_new());
    QByteArray klar(geheim.size() + 16, '\0');
    int n = 0;
    int rest = 0;
    int aadLänge = 0;
    const bool ok = k && EVP_DecryptInit_ex(k.get(), EVP_aes_256_gcm(), nullptr, u(key), u(nonce)) == 1
                 && EVP_DecryptUpdate(k.get(), nullptr, &aadLänge, u(kopf), int(kopf.size())) == 1
                 && EVP_DecryptUpdate(k.get(), u(klar), &n, u(geheim), int(geheim.size())) == 1
                 && EVP_CIPHER_CTX_ctrl(k.get(), EVP_CTRL_GCM_SET_TAG, TagLänge, tag.data()) == 1
                 && EVP_DecryptFinal_ex(k.get(), u(klar) + n, &rest) == 1;
    if (!ok)
        throw nichtEntschlüsselbar();
    klar.truncate(n + rest);
    return QString::fromUtf8(klar);
}

} // namespace stammlader
