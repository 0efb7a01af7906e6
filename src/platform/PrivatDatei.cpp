#include "PrivatDatei.h"

#include "DateiHandle.h"
#include "Fehler.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stammlader {

namespace {

QString systemText() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString systemFehler(const QString& was, const QString& pfad)
{
    return was + QLatin1String(" '") + pfad + QLatin1String("': ") + systemText();
}

} // namespace

QString PrivaterLaufzeitOrdner(const QString& name)
{
    const QString laufzeit = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString ordner = !laufzeit.isEmpty()
        ? laufzeit + QLatin1Char('/') + name
        : QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::getuid());
    const QByteArray nativ = QFile::encodeName(ordner);
    if (::mkdir(nativ.constData(), 0700) != 0 && errno != EEXIST)
        throw Fehler::allgemein(systemFehler(QStringLiteral("Ordner kann nicht angelegt werden"), ordner));
    struct stat st {};
    if (::lstat(nativ.constData(), &st) != 0)
        throw Fehler::allgemein(systemFehler(QStringLiteral("Ordner nicht lesbar"), ordner));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        throw Fehler::allgemein(QStringLiteral("Ordner '%1' gehört nicht allein dem Benutzer").arg(ordner));
    return ordner;
}

void PrivatDateiSchreiben(const QString& pfad, const QByteArray& inhalt)
{
    PrivatDateiNeu datei(pfad);
    datei.Schreiben(inhalt);
    datei.Abschließen();
}

PrivatDateiNeu::PrivatDateiNeu(const QString& pfad) : m_pfad(pfad), m_vorlage(QFile::encodeName(pfad) + ".XXXXXX")
{
    m_fd = ::mkstemp(m_vorlage.data());   // mode 0600, never an existing file
    if (m_fd < 0)
        throw Fehler::allgemein(systemFehler(QStringLiteral("Datei kann nicht angelegt werden"), pfad));
}

PrivatDateiNeu::~PrivatDateiNeu()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_vorlage.constData());
}

void PrivatDateiNeu::leeren()
{
    const bool ok = DateiGanzSchreiben(m_fd, m_puffer);
    m_puffer.clear();
    if (!ok)
        throw Fehler::allgemein(systemFehler(QStringLiteral("Datei kann nicht geschrieben werden"), m_pfad));
}

void PrivatDateiNeu::Schreiben(QByteArrayView teil)
{
    constexpr qsizetype stück = 1 << 16;
    if (m_puffer.size() + teil.size() > stück && !m_puffer.isEmpty())
        leeren();
    m_puffer.append(teil);
    if (m_puffer.size() >= stück)
        leeren();
}

void PrivatDateiNeu::Abschließen()
{
    leeren();
    const bool ok = ::fsync(m_fd) == 0;
    ::close(m_fd);
    m_fd = -1;
    if (!ok || ::rename(m_vorlage.constData(), QFile::encodeName(m_pfad).constData()) != 0) {
        const QString text = systemFehler(QStringLiteral("Datei kann nicht geschrieben werden"), m_pfad);
        ::unlink(m_vorlage.constData());
        throw Fehler::allgemein(text);
    }
}

void EigenenOrdnerAnlegen(const QString& pfad)
{
    const QByteArray p = QFile::encodeName(pfad);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        throw Fehler::allgemein(QStringLiteral("Der Ordner <%1> kann nicht angelegt werden: %2").arg(pfad, systemText()));
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        throw Fehler::allgemein(QStringLiteral("Der Ordner <%1> fehlt: %2").arg(pfad, systemText()));
    if (!S_ISDIR(st.st_mode))
        throw Fehler::allgemein(QStringLiteral("<%1> ist kein Ordner").arg(pfad));
    if (st.st_uid != ::geteuid())
        throw Fehler::allgemein(QStringLiteral("Der Ordner <%1> gehört einem anderen Benutzer").arg(pfad));
}

void PrivatDateiÜberschreiben(const QString& pfad, const QByteArray& inhalt)
{
    const QByteArray p = QFile::encodeName(pfad);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Fehler::allgemein(QStringLiteral("Die Datei <%1> kann nicht geöffnet werden: %2").arg(pfad, systemText()));
    QString fehler;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        fehler = QStringLiteral("Die Datei <%1> gehört nicht dem Benutzer").arg(pfad);
    else if (!DateiGanzSchreiben(fd, inhalt))
        fehler = QStringLiteral("Die Datei <%1> kann nicht geschrieben werden: %2").arg(pfad, systemText());
    // an older, longer file of the same name must not show its tail
    else if (::ftruncate(fd, off_t(inhalt.size())) != 0)
        fehler = QStringLiteral("Die Datei <%1> kann nicht gekürzt werden: %2").arg(pfad, systemText());
    if (::close(fd) != 0 && fehler.isEmpty())
        fehler = QStringLiteral("Die Datei <%1> kann nicht geschrieben werden: %2").arg(pfad, systemText());
    if (!fehler.isEmpty())
        throw Fehler::allgemein(fehler);
}

std::optional<QByteArray> PrivatDateiLesen(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> ergebnis;
    constexpr off_t grenze = 1 << 16;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0
        && st.st_size <= grenze) {
        QByteArray inhalt(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype gelesen = 0;
        while (gelesen < inhalt.size()) {
            const ssize_t n = ::read(fd, inhalt.data() + gelesen, size_t(inhalt.size() - gelesen));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            gelesen += n;
        }
        inhalt.truncate(gelesen);
        ergebnis = std::move(inhalt);
    }
    ::close(fd);
    return ergebnis;
}

bool PrivatAnlegen(const QString& pfad)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

bool PrivatDateiEntfernen(const QString& pfad)
{
    return ::unlink(QFile::encodeName(pfad).constData()) == 0;
}

} // namespace stammlader
