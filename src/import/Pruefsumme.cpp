#include "Pruefsumme.h"

#include "File.h"
#include "Sha256.h"
#include "Skriptformat.h"
#include "Text.h"

namespace stammlader::import {

Prüfsumme::Prüfsumme() : m_hash(std::make_unique<Sha256>()) {}

Prüfsumme::~Prüfsumme() = default;

void Prüfsumme::zeileHinzufügen(QStringView zeile)
{
    qsizetype anfang = 0;
    for (;;) {
        const qsizetype lf = zeile.indexOf(u'\n', anfang);
        if (lf < 0) {
            // a line feed at the very end ends the last line; it starts no empty one
            if (anfang == 0 || anfang < zeile.size())
                stück(zeile.mid(anfang));
            return;
        }
        stück(zeile.mid(anfang, lf - anfang));
        anfang = lf + 1;
    }
}

namespace {
constexpr qsizetype kStück = 64 * 1024;
}

void Prüfsumme::stück(QStringView zeile)
{
    qsizetype n = zeile.size();
    while (n > 0 && (zeile[n - 1] == u' ' || zeile[n - 1] == u'\t' || zeile[n - 1] == u'\r'))
        --n;
    // Every line of an import passes here: ASCII lines are narrowed straight
    // into the buffer, the rest goes through the UTF-8 encoder.
    const qsizetype alt = m_puffer.size();
    m_puffer.resize(alt + n + 1);
    char* aus = m_puffer.data() + alt;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = zeile[i].unicode();
        if (c >= 0x80) {
            m_puffer.resize(alt);
            m_puffer += zeile.left(n).toUtf8();
            m_puffer += '\n';
            aus = nullptr;
            break;
        }
        aus[i] = char(c);
    }
    if (aus)
        aus[n] = '\n';
    if (m_puffer.size() >= kStück) {
        m_hash->hinzufügen(m_puffer);
        m_puffer.resize(0);
    }
}

QString Prüfsumme::ergebnis()
{
    m_hash->hinzufügen(m_puffer);
    m_puffer.resize(0);
    return QString::fromLatin1(m_hash->ergebnis().toHex());
}

Dateiinhalt DateiinhaltLesen(const QString& pfad, server::ObjektFabrik* fabrik)
{
    Dateiinhalt inhalt;
    Prüfsumme summe;
    File datei(fabrik);
    datei.OpenFile(pfad, false);
    while (!datei.Eof()) {
        const QString zeile = datei.ZeileLesen();
        summe.zeileHinzufügen(zeile);
        const QString getrimmt = LeerzeichenTrimmen(zeile);
        if (!getrimmt.isEmpty() && ZeilenartBestimmen(getrimmt) == Zeilenart::Satzkopf)
            ++inhalt.sätze;
    }
    datei.CloseFile();
    inhalt.prüfsumme = summe.ergebnis();
    return inhalt;
}

} // namespace stammlader::import
