#include "Pruefsumme.h"

#include "File.h"
#include "Skriptformat.h"
#include "Text.h"

namespace stammlader::import {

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

void Prüfsumme::stück(QStringView zeile)
{
    qsizetype n = zeile.size();
    while (n > 0 && (zeile[n - 1] == u' ' || zeile[n - 1] == u'\t' || zeile[n - 1] == u'\r'))
        --n;
    // Every line of an import passes here: ASCII lines are narrowed into a
    // buffer that is kept, the rest goes through the UTF-8 encoder.
    m_utf8.resize(n + 1);
    char* aus = m_utf8.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = zeile[i].unicode();
        if (c >= 0x80) {
            m_hash.addData(zeile.left(n).toUtf8());
            m_hash.addData(QByteArrayView("\n", 1));
            return;
        }
        aus[i] = char(c);
    }
    aus[n] = '\n';
    m_hash.addData(QByteArrayView(aus, n + 1));
}

QString Prüfsumme::ergebnis()
{
    return QString::fromLatin1(m_hash.result().toHex());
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
