#include "Editor.h"

#include <QProcess>
#include <QStandardPaths>

namespace stammlader {

Editorstart::~Editorstart() = default;

QString SystemEditorstart::Programm()
{
    const QString gesetzt = qEnvironmentVariable("STAMMLADER_EDITOR");
    if (!gesetzt.isEmpty())
        return gesetzt;
    const QString notepad = QStandardPaths::findExecutable(QStringLiteral("notepad"));
    if (!notepad.isEmpty())
        return notepad;
    return QStringLiteral("xdg-open");
}

std::optional<qint64> SystemEditorstart::Starten(const QString& datei)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(Programm(), {datei}, QString(), &pid))
        return std::nullopt;
    return pid;
}

} // namespace stammlader
