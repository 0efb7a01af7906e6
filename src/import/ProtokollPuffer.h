#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace stammlader::import {

class File;

// Collects the record lines of a run and hands them to the protocol file in
// large pieces: a record line costs no write call of its own. The file's
// content is the same as with one write per piece; flush() runs before the
// file is closed and whenever an error is written.
class ProtokollPuffer {
public:
    explicit ProtokollPuffer(File* datei = nullptr) : m_datei(datei) {}
    ~ProtokollPuffer();
    ProtokollPuffer(const ProtokollPuffer&) = delete;
    ProtokollPuffer& operator=(const ProtokollPuffer&) = delete;

    void setzeDatei(File* datei) { m_datei = datei; }
    // Text without a line end.
    void zeichen(const QString& text);
    // Text followed by the line end.
    void zeile(const QString& text);
    // The pieces one after the other, as one text: no text is built for them.
    void zeichen(std::initializer_list<QStringView> teile);
    void zeile(std::initializer_list<QStringView> teile);
    // Writes what is collected; errors of the file pass to the caller.
    void flush();
    // The file itself, for the rare blocks written straight through it;
    // what is collected goes first.
    File& direkt();
    // Drops what is collected without writing it.
    void verwerfen() { m_puffer.clear(); }

private:
    void anhängen(std::initializer_list<QStringView> teile, QStringView schluss);
    void vielleichtSchreiben();
    void inStückenSchreiben(QStringView text);

    File* m_datei;
    QString m_puffer;
};

} // namespace stammlader::import
