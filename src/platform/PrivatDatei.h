#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace stammlader {

// A folder only the user can enter, for runtime files that other users must
// neither read nor plant: $XDG_RUNTIME_DIR/<name>, else <temp>/<name>-<uid>.
// Created with mode 0700 when missing; a folder that is a link, belongs to
// someone else or is open to others is refused with an error.
QString PrivaterLaufzeitOrdner(const QString& name);

// Replaces the file at once (a new file with mode 0600, then a rename), so a
// reader sees the old or the new content, never half of it. Errors raise.
void PrivatDateiSchreiben(const QString& pfad, const QByteArray& inhalt);

// The same for a content written piece by piece, too large to be held: the
// new file beside the path takes its place at Abschließen; one never
// completed is removed. Errors raise.
class PrivatDateiNeu {
public:
    explicit PrivatDateiNeu(const QString& pfad);
    ~PrivatDateiNeu();
    PrivatDateiNeu(const PrivatDateiNeu&) = delete;
    PrivatDateiNeu& operator=(const PrivatDateiNeu&) = delete;

    void Schreiben(QByteArrayView teil);
    void Abschließen();

private:
    void leeren();   // writes the buffer out

    QString m_pfad;
    QByteArray m_vorlage;   // the new file's name
    int m_fd = -1;
    QByteArray m_puffer;
};

// A folder of the user's own at the path: created with mode 0700 when missing;
// a link, anything but a folder, or a folder of another user is refused with
// an error, so nobody can slip a file or link into it.
void EigenenOrdnerAnlegen(const QString& pfad);

// Writes the content into the file in place, unlike PrivatDateiSchreiben: a
// new file gets mode 0600; a link, anything but a regular file or a file of
// another user is refused with an error; a longer old content is cut off.
void PrivatDateiÜberschreiben(const QString& pfad, const QByteArray& inhalt);

// The content of a regular file of ours that no one else may write, read
// without following a link; nothing when it is missing or fails that test.
std::optional<QByteArray> PrivatDateiLesen(const QString& pfad);

// Creates an empty file that only the user may read or write (mode 0600) when
// there is none, so that whatever opens it afterwards does not follow the
// umask; an existing file keeps its mode. Never raises: false when it could
// not be created, and the caller's own open reports the reason.
bool PrivatAnlegen(const QString& pfad);

// Removes the file; false when there was none.
bool PrivatDateiEntfernen(const QString& pfad);

} // namespace stammlader
