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

void ProtokollPuffer::zeichen(const QString& text) { zeichen({QStringView(text)}); }

void ProtokollPuffer::zeile(const QString& text) { zeile({QStringView(text)}); }

void ProtokollPuffer::zeichen(std::initializer_list<QStringView> teile)
{
    for (QStringView t : teile)
        m_puffer += t;
    vielleichtSchreiben();
}

void ProtokollPuffer::zeile(std::initializer_list<QStringView> teile)
{
    for (QStringView t : teile)
        m_puffer += t;
    if (m_datei)
        m_puffer += m_datei->ÜbersetztesZeilenende();
    else
        m_puffer += QStringView(u"\r\n");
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
    // Emptied even when the write fails; the buffer keeps its capacity for
    // the next records.
    struct Leeren {
        QString& puffer;
        ~Leeren() { puffer.resize(0); }
    } leeren{m_puffer};
    if (m_datei)
        m_datei->ZeichenSchreiben(m_puffer);
}

} // namespace stammlader::import
