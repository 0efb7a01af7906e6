#include "ProtokollPuffer.h"

#include "Fehler.h"
#include "File.h"

namespace stammlader::import {

namespace {
constexpr qsizetype kSchwelle = 64 * 1024;
}

ProtokollPuffer::~ProtokollPuffer()
{
    try {
        flush();
    } catch (...) {
        // a protocol that cannot be written must not end the program
    }
}

void ProtokollPuffer::zeichen(const QString& text)
{
    m_puffer += text;
    vielleichtSchreiben();
}

void ProtokollPuffer::zeile(const QString& text)
{
    m_puffer += text;
    if (m_datei)
        m_puffer += m_datei->ÜbersetztesZeilenende();
    else
        m_puffer += QStringLiteral("\r\n");
    vielleichtSchreiben();
}

void ProtokollPuffer::vielleichtSchreiben()
{
    if (m_puffer.size() >= kSchwelle)
        flush();
}

File& ProtokollPuffer::direkt()
{
    if (!m_datei)
        throw Fehler::allgemein(QStringLiteral("Die Protokolldatei ist nicht geöffnet"));
    flush();
    return *m_datei;
}

void ProtokollPuffer::flush()
{
    if (m_puffer.isEmpty())
        return;
    if (!m_datei) {
        m_puffer.clear();
        return;
    }
    const QString text = std::move(m_puffer);
    m_puffer = QString();
    m_datei->ZeichenSchreiben(text);
}

} // namespace stammlader::import
