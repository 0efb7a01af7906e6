#include "KennungsIndex.h"

#include <QHash>

namespace stammlader::objektserver {

namespace {

quint64 mischen(quint64 x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

bool istText(const FeldDef& f) { return f.typ == FeldTyp::String || f.typ == FeldTyp::ListeString; }

} // namespace

bool KennungsIndex::Geeignet(const std::vector<const FeldDef*>& felder)
{
    if (felder.empty())
        return false;
    for (const FeldDef* f : felder)
        if (!f || (!istText(*f) && !f->istGanzzahl()))
            return false;
    return true;
}

std::optional<quint64> KennungsIndex::Streuung(const std::vector<const FeldDef*>& felder, const SqlWert* const* werte)
{
    quint64 h = 0x51ed270b5ac6e1d3ULL;
    for (size_t i = 0; i < felder.size(); ++i) {
        const SqlWert& w = *werte[i];
        if (istText(*felder[i])) {
            const auto* t = std::get_if<QString>(&w);
            // a lone surrogate becomes a replacement character in UTF-8: equal there, not here
            if (!t || !QStringView(*t).isValidUtf16())
                return std::nullopt;
            h = mischen(h ^ quint64(qHash(QStringView(*t), size_t(0x2545f4914f6cdd1dULL))));
        } else {
            const auto* n = std::get_if<qint64>(&w);
            if (!n)
                return std::nullopt;
            h = mischen(h ^ quint64(*n));
        }
    }
    return h ? h : 1;
}

bool KennungsIndex::vielleicht(quint64 streuung) const
{
    if (m_plaetze.empty())
        return false;
    const size_t maske = m_plaetze.size() - 1;
    for (size_t i = size_t(streuung) & maske;; i = (i + 1) & maske) {
        if (m_plaetze[i] == streuung)
            return true;
        if (m_plaetze[i] == 0)
            return false;
    }
}

bool KennungsIndex::hinzufuegen(quint64 streuung)
{
    if (m_anzahl >= MaxAnzahl)
        return false;
    if ((m_anzahl + 1) * 2 > m_plaetze.size())
        wachsen();
    const size_t maske = m_plaetze.size() - 1;
    for (size_t i = size_t(streuung) & maske;; i = (i + 1) & maske) {
        if (m_plaetze[i] == streuung)
            return true;
        if (m_plaetze[i] == 0) {
            m_plaetze[i] = streuung;
            ++m_anzahl;
            return true;
        }
    }
}

void KennungsIndex::wachsen()
{
    std::vector<quint64> alt;
    alt.swap(m_plaetze);
    m_plaetze.assign(alt.empty() ? 1024 : alt.size() * 2, 0);
    const size_t maske = m_plaetze.size() - 1;
    for (quint64 s : alt) {
        if (!s)
            continue;
        size_t i = size_t(s) & maske;
        while (m_plaetze[i])
            i = (i + 1) & maske;
        m_plaetze[i] = s;
    }
}

} // namespace stammlader::objektserver
