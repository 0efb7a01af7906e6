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
        const qsizetype lf = ZeichenSuchen(zeile, u'\n', anfang);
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

// Every line of an import passes here: ASCII is narrowed straight into the
// buffer, the rest goes through the UTF-8 encoder.
void anhängen(QByteArray& puffer, QStringView text)
{
    const qsizetype alt = puffer.size();
    puffer.resize(alt + text.size());
    char* aus = puffer.data() + alt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            puffer.resize(alt);
            puffer += text.toUtf8();
            return;
        }
        aus[i] = char(c);
    }
}

} // namespace

void Prüfsumme::stück(QStringView zeile)
{
    qsizetype n = zeile.size();
    while (n > 0 && (zeile[n - 1] == u' ' || zeile[n - 1] == u'\t' || zeile[n - 1] == u'\r'))
        --n;
    zeile.truncate(n);
    // a huge line goes to the hash in pieces, so the buffer stays small
    while (zeile.size() > kStück) {
        qsizetype teil = kStück;
        if (zeile[teil - 1].isHighSurrogate())
            ++teil;   // a surrogate pair stays whole
        anhängen(m_puffer, zeile.first(teil));
        zeile = zeile.sliced(teil);
        m_hash->hinzufügen(m_puffer);
        m_puffer.resize(0);
    }
    anhängen(m_puffer, zeile);
    m_puffer += '\n';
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
