#include "KennungsIndex.h"

#include <QHash>

#include <cstdlib>
#include <sys/mman.h>
#include <new>

namespace stammlader::objektserver {

namespace {

quint64 mischen(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The bit of word i: six bits each of a second mix, independent of the
// block, which the fingerprint's top bits choose.
quint64 maske(quint64 zweite, int i) { return quint64(1) << ((zweite >> (6 * i)) & 63); }

} // namespace

bool KennungsIndex::Geeignet(const std::vector<const FeldDef*>& felder)
{
    if (felder.empty())
        return false;
    for (const FeldDef* f : felder)
        if (!f || (!f->istText() && !f->istGanzzahl()))
            return false;
    return true;
}

std::optional<quint64> KennungsIndex::Streuung(const std::vector<const FeldDef*>& felder, const SqlWert* const* werte,
                                               quint64 saat)
{
    quint64 h = 0x51ed270b5ac6e1d3ULL ^ saat;
    for (size_t i = 0; i < felder.size(); ++i) {
        const SqlWert& w = *werte[i];
        if (felder[i]->istText()) {
            const auto* t = std::get_if<QString>(&w);
            // a lone surrogate becomes a replacement character in UTF-8: equal there, not here
            if (!t || !QStringView(*t).isValidUtf16())
                return std::nullopt;
            h = mischen(h ^ quint64(qHash(QStringView(*t), size_t(0x2545f4914f6cdd1dULL ^ saat))));
        } else {
            const auto* n = std::get_if<qint64>(&w);
            if (!n)
                return std::nullopt;
            h = mischen(h ^ quint64(*n));
        }
    }
    return h ? h : 1;
}

void KennungsIndex::Freigabe::operator()(void* p) const { std::free(p); }

bool KennungsIndex::Filter::vielleicht(quint64 streuung) const
{
    const Block& b = block(streuung);
    const quint64 zweite = mischen(streuung);
    bool alle = true;
    for (int i = 0; i < 8; ++i)
        alle &= (b.worte[i] & maske(zweite, i)) != 0;
    return alle;
}

void KennungsIndex::Filter::eintragen(quint64 streuung)
{
    Block& b = block(streuung);
    const quint64 zweite = mischen(streuung);
    for (int i = 0; i < 8; ++i)
        b.worte[i] |= maske(zweite, i);
}

bool KennungsIndex::vielleicht(quint64 streuung) const
{
    if (!m_filter.empty()) {
        for (const Filter& f : m_filter)
            if (f.vielleicht(streuung))
                return true;
        return false;
    }
    if (m_plätze.empty())
        return false;
    const size_t maske = m_plätze.size() - 1;
    for (size_t i = size_t(streuung) & maske;; i = (i + 1) & maske) {
        if (m_plätze[i] == streuung)
            return true;
        if (m_plätze[i] == 0)
            return false;
    }
}

bool KennungsIndex::hinzufügen(quint64 streuung)
{
    if (m_anzahl >= MaxAnzahl)
        return false;
    if (m_filter.empty() ? m_anzahl >= GenauBis : m_anzahl >= m_filter.size() * ProFilter)
        filterAnlegen();
    if (!m_filter.empty()) {
        m_filter.back().eintragen(streuung);
        ++m_anzahl;
        return true;
    }
    if ((m_anzahl + 1) * 2 > m_plätze.size())
        wachsen();
    const size_t maske = m_plätze.size() - 1;
    for (size_t i = size_t(streuung) & maske;; i = (i + 1) & maske) {
        if (m_plätze[i] == streuung)
            return true;
        if (m_plätze[i] == 0) {
            m_plätze[i] = streuung;
            ++m_anzahl;
            return true;
        }
    }
}

void KennungsIndex::wachsen()
{
    std::vector<quint64> alt;
    alt.swap(m_plätze);
    m_plätze.assign(alt.empty() ? 1024 : alt.size() * 2, 0);
    const size_t maske = m_plätze.size() - 1;
    for (quint64 s : alt) {
        if (!s)
            continue;
        size_t i = size_t(s) & maske;
        while (m_plätze[i])
            i = (i + 1) & maske;
        m_plätze[i] = s;
    }
}

void KennungsIndex::filterAnlegen()
{
    // calloc leaves fresh pages to the system, which maps them zeroed on
    // first touch
    const size_t größe = (size_t(1) << BlockBits) * sizeof(Block);
    // On 2 MB pages, where the system offers them: every look-up touches a
    // random block, and small pages would cost a page walk each.
    constexpr size_t großeSeite = size_t(2) << 20;
    void* roh = std::calloc(1, größe + großeSeite);
    if (!roh)
        throw std::bad_alloc();
    Filter f;
    f.speicher.reset(roh);
    const auto adresse = reinterpret_cast<quintptr>(roh);
    f.blöcke = reinterpret_cast<Block*>((adresse + großeSeite - 1) & ~quintptr(großeSeite - 1));
    madvise(f.blöcke, größe, MADV_HUGEPAGE);   // only advice: without it the filter works the same
    m_filter.push_back(std::move(f));
    for (quint64 s : m_plätze)
        if (s)
            m_filter.back().eintragen(s);
    std::vector<quint64>().swap(m_plätze);
}

} // namespace stammlader::objektserver
