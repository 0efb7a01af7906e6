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
    m_utf8 = zeile.left(n).toUtf8();
    m_utf8.append('\n');
    m_hash.addData(m_utf8);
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
