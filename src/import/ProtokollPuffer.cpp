#include "ProtokollPuffer.h"

#include "Fehler.h"
#include "File.h"

#include <algorithm>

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

void ProtokollPuffer::inStückenSchreiben(QStringView text)
{
    for (qsizetype von = 0; von < text.size(); von += kSchwelle) {
        const QStringView stück = text.mid(von, kSchwelle);
        m_datei->ZeichenSchreiben(QString::fromRawData(stück.data(), stück.size()));
    }
}

void ProtokollPuffer::anhängen(std::initializer_list<QStringView> teile, QStringView schluss)
{
    qsizetype n = schluss.size();
    for (QStringView t : teile)
        n += t.size();
    if (n >= kSchwelle && m_datei) {
        // A line with a huge value goes to the file in slices: neither the
        // buffer nor the bytes for the file grow with it.
        flush();
        for (QStringView t : teile)
            inStückenSchreiben(t);
        inStückenSchreiben(schluss);
        return;
    }
    // One growth of the buffer for all pieces, then plain copies.
    const qsizetype alt = m_puffer.size();
    m_puffer.resize(alt + n);
    char16_t* aus = reinterpret_cast<char16_t*>(m_puffer.data()) + alt;
    for (QStringView t : teile) {
        std::copy(t.utf16(), t.utf16() + t.size(), aus);
        aus += t.size();
    }
    std::copy(schluss.utf16(), schluss.utf16() + schluss.size(), aus);
    vielleichtSchreiben();
}

void ProtokollPuffer::zeichen(std::initializer_list<QStringView> teile) { anhängen(teile, QStringView()); }

void ProtokollPuffer::zeile(std::initializer_list<QStringView> teile)
{
    anhängen(teile, m_datei ? QStringView(m_datei->ÜbersetztesZeilenende()) : QStringView(u"\r\n"));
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
