#pragma once

#include <QString>

#include <optional>

namespace stammlader {

// Opens a text file in the desktop's editor.
class Editorstart {
public:
    virtual ~Editorstart();
    // The started editor's process id; nothing when it could not be started.
    virtual std::optional<qint64> Starten(const QString& datei) = 0;
};

// STAMMLADER_EDITOR when set, else a program "notepad" on the PATH, else
// xdg-open. The file name goes as one argument, never through a shell.
class SystemEditorstart final : public Editorstart {
public:
    std::optional<qint64> Starten(const QString& datei) override;
    // The program that Starten would run.
    static QString Programm();
};

} // namespace stammlader
