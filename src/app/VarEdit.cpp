// The text viewer: writes a text into a file below the user's temporary
// folder and opens it in the editor.
#include "Steuerung.h"

#include "Editor.h"
#include "Text.h"
#include "Uhr.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stammlader::app {

namespace {

// Carries a finished text for the user. It does not derive from std::exception, so VarEdit needs a
// separate catch for it.
struct VarEditFehler {
    QString beschreibung;
};

// Reads errno, so it has to be called right after the failed system call, before another call can
// overwrite it.
QString Systemfehler()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder of our own: created 0700 when missing, never a link, never
// someone else's, so nobody can slip a file or link into it.
void EigenerOrdner(const QString& pfad)
{
    const QByteArray p = QFile::encodeName(pfad);
    // An existing entry is accepted here and judged by the checks below. mkdir creates one level
    // only, which is why VarEdit asks for the outer folder before the inner one.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        throw VarEditFehler{QStringLiteral("Der Ordner <%1> kann nicht angelegt werden: %2").arg(pfad, Systemfehler())};
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder shows up as a link and fails the
    // S_ISDIR test.
    if (::lstat(p.constData(), &st) != 0)
        throw VarEditFehler{QStringLiteral("Der Ordner <%1> fehlt: %2").arg(pfad, Systemfehler())};
    if (!S_ISDIR(st.st_mode))
        throw VarEditFehler{QStringLiteral("<%1> ist kein Ordner").arg(pfad)};
    if (st.st_uid != ::geteuid())
        throw VarEditFehler{QStringLiteral("Der Ordner <%1> gehört einem anderen Benutzer").arg(pfad)};
}

// Writes the whole content or throws. Faults after the opening are gathered in fehler instead of
// thrown at once, so that the descriptor is closed on every path.
void Schreiben(const QString& pfad, const QByteArray& inhalt)
{
    const QByteArray p = QFile::encodeName(pfad);
    // O_NOFOLLOW refuses a link as the last part of the path. O_TRUNC is left out on purpose: an
    // existing file keeps its content until the checks below have passed. The mode 0600 applies
    // only to a newly created file.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw VarEditFehler{QStringLiteral("Die Datei <%1> kann nicht geöffnet werden: %2").arg(pfad, Systemfehler())};
    QString fehler;
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file that gets
    // written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        fehler = QStringLiteral("Die Datei <%1> gehört nicht dem Benutzer").arg(pfad);
    } else {
        qsizetype geschrieben = 0;
        while (geschrieben < inhalt.size()) {
            // write may take only part of the bytes, so each round continues after those already
            // written; a call interrupted by a signal is repeated.
            const ssize_t n = ::write(fd, inhalt.constData() + geschrieben, size_t(inhalt.size() - geschrieben));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fehler = QStringLiteral("Die Datei <%1> kann nicht geschrieben werden: %2").arg(pfad, Systemfehler());
                break;
            }
            geschrieben += n;
        }
        // an older, longer file of the same name must not show its tail
        if (fehler.isEmpty() && ::ftruncate(fd, off_t(inhalt.size())) != 0)
            fehler = QStringLiteral("Die Datei <%1> kann nicht gekürzt werden: %2").arg(pfad, Systemfehler());
    }
    // close can still report a write fault; an earlier message takes precedence, as it names the
    // first cause.
    if (::close(fd) != 0 && fehler.isEmpty())
        fehler = QStringLiteral("Die Datei <%1> kann nicht geschrieben werden: %2").arg(pfad, Systemfehler());
    if (!fehler.isEmpty())
        throw VarEditFehler{fehler};
}

} // namespace

std::optional<qint64> Steuerung::VarEdit(const QString& wert, const QString& titel)
{
    try {
        QString t = LeerzeichenTrimmen(titel);
        t.replace(QLatin1Char('/'), QLatin1Char('_'));   // a title never names another folder

        QString temp = m_u.tempOrdner;
        if (!temp.endsWith(QLatin1Char('/')))
            temp += QLatin1Char('/');
        const QString zeb = temp + QStringLiteral("ZEB-DX");
        const QString ordner = zeb + QStringLiteral("/Edit");
        EigenerOrdner(zeb);
        EigenerOrdner(ordner);

        QString name = t;
        if (!t.isEmpty())
            name += QStringLiteral(" - ");
        // With the title "Details" at 14:05:09 this gives "Details - Stammlader - 140509.txt",
        // without a title "Stammlader - 140509.txt". A second call with the same title in the same
        // second writes to the same file.
        name += m_u.programmName + uhr().jetzt().toString(QStringLiteral(" - hhmmss")) + QStringLiteral(".txt");
        const QString datei = ordner + QLatin1Char('/') + name;

        // For the desktop's editor: UTF-8 with LF, unlike the files other programs read.
        QString text = wert;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Schreiben(datei, text.toUtf8());

        const std::optional<qint64> pid = m_u.editor.Starten(datei);
        // Thrown to the catch below, so a failed start is shown to the user like a failed write.
        if (!pid)
            throw VarEditFehler{QStringLiteral("Der Editor kann nicht gestartet werden")};
        return pid;
    } catch (const VarEditFehler& f) {
        ansicht().Meldung(QStringLiteral("VarEdit - Fehler: ") + f.beschreibung, Knöpfe::Ok, Symbol::Keins,
                          Antwort::Ok);
    } catch (const std::exception& e) {
        ansicht().Meldung(QStringLiteral("VarEdit - Fehler: ") + QString::fromLocal8Bit(e.what()), Knöpfe::Ok,
                          Symbol::Keins, Antwort::Ok);
    }
    return std::nullopt;
}

} // namespace stammlader::app
