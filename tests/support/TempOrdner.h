#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test, removed with the object.
class TempOrdner {
public:
    TempOrdner();
    QString pfad() const { return m_dir.path(); }
    // Native path of a file below the folder.
    QString datei(const QString& name) const;
    // Writes raw bytes, creating sub-folders; returns the path.
    QString schreiben(const QString& name, const QByteArray& inhalt) const;
    QByteArray lesen(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
