#include "Protokoll.h"

#include "CodePage.h"
#include "File.h"
#include "ProtokollPuffer.h"
#include "TempOrdner.h"

#include <gtest/gtest.h>

using namespace stammlader::import;

namespace {

TEST(Protokoll, ARunWritesItsBlocksInTheCodePageWithCrLf)
{
    TempOrdner ordner;
    File f;
    f.OpenFile(ordner.datei(QStringLiteral("Stammlader.Log")), true);
    Protokoll::Anfang(f, QStringLiteral("13.12.2026"), QStringLiteral("/p/ImportDaten/ImportStammDaten.kon"),
                      QStringLiteral("10:00:00"));
    Protokoll::Include(f, QStringLiteral("/p/ImportDaten/Kataloge/*.kon"));
    Protokoll::SatzAnfang(f, 0, QStringLiteral("Verfahren"), true);
    Protokoll::SatzIdentifikation(f, 1, QStringLiteral("Kennung"), QStringLiteral("301"));
    Protokoll::SatzIdentifikation(f, 2, QStringLiteral("Typ"), QStringLiteral("A"));
    Protokoll::SatzSchluss(f, QStringLiteral("Nummer"), QStringLiteral("12"));
    Protokoll::SatzAnfang(f, 1, QStringLiteral("Ort"), false);
    Protokoll::SatzIdentifikation(f, 1, QStringLiteral("PLZ"), QStringLiteral("10115"));
    // an error interrupts the record line: its leading line break ends it
    Protokoll::FehlerBlock(f, QStringLiteral("Kataloge\\Orte.kon"), QStringLiteral("3"), -90000,
                           QStringLiteral("Kaputt"));
    Protokoll::NummernkreisReparatur(f);
    Protokoll::GruppeAbgeschlossen(f, QStringLiteral("Ort"), QStringLiteral("Nummer = 7"));
    Protokoll::DateiName(f, QStringLiteral("Kataloge\\*.kon"));
    Protokoll::Hinweis(f, Protokoll::VerzeichnisIstLeer.toString());
    Protokoll::Ende(f, QStringLiteral("10:00:05"), 2, 1, 1);
    f.CloseFile();

    const QByteArray erwartet =
        "Protokoll der Import-Funktion vom 13.12.2026\r\n"
        "Einlesen der Datei /p/ImportDaten/ImportStammDaten.kon\r\n"
        "Verarbeitung gestartet um 10:00:00\r\n"
        "  --- Start der Importfunktion ---\r\n"
        "\r\n"
        "  (Importieren der Datei /p/ImportDaten/Kataloge/*.kon)\r\n"
        "0. Verfahren : neu angelegt, Kennung = 301, Typ = A (Nummer = 12)\r\n"
        "1. Ort : ge\xE4ndert    , PLZ = 10115\r\n"
        "    Kataloge\\Orte.kon   Rev: 3\r\n"
        "    Fehler -90000: Kaputt\r\n"
        "\r\n"
        "\r\n"
        "    NummernkreisReparatur wurde ausgef\xFChrt!\r\n"
        "\r\n"
        "Ort (Nummer = 7) abgeschlossen\r\n"
        "\r\n"
        "    Kataloge\\*.kon\r\n"
        "    Hinweis: Verzeichnis ist leer!\r\n"
        "\r\n"
        "\r\n"
        "  --- Ende der Importfunktion ---10:00:05\r\n"
        "\r\n"
        "gelesene Imports\xE4tze :2\r\n"
        "ge\xE4nderte S\xE4tze :1\r\n"
        "neu angelegte   :1\r\n";
    EXPECT_EQ(ordner.lesen(QStringLiteral("Stammlader.Log")), erwartet);
}

// The buffer writes the same bytes, in the same order, as writing every
// piece straight away would: across its own writes of large pieces, with
// empty pieces, with another line end, with blocks written directly and
// with values longer than the buffer, which go to the file in slices.
TEST(ProtokollPuffer, WritesWhatOneWriteForEveryPieceWould)
{
    const struct {
        const char* name;
        QString zeilenende;
        int sätze;
        qsizetype langerWert;   // every tenth record's value has this many characters
    } fälle[] = {
        {"one record", QStringLiteral("\r\n"), 1, 0},
        {"several buffer writes", QStringLiteral("\r\n"), 3000, 0},
        {"line end LF", QStringLiteral("\n"), 3000, 0},
        {"values longer than the buffer", QStringLiteral("\r\n"), 30, 200001},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        TempOrdner ordner;
        File datei;
        datei.setzeZeilenendeKennung(f.zeilenende);
        datei.OpenFile(ordner.datei(QStringLiteral("Stammlader.Log")), true);
        QString erwartet;
        {
            ProtokollPuffer puffer(&datei);
            for (int i = 0; i < f.sätze; ++i) {
                const QString nummer = QString::number(i);
                const QString wert = f.langerWert > 0 && i % 10 == 3 ? QString(f.langerWert, QChar(u'ä')) : nummer;
                puffer.zeichen({nummer, u". Orte : geändert    , ", QStringView(), u"Kennung", u" = ", wert});
                puffer.zeile({u" (Nummer = ", nummer, u")"});
                erwartet += nummer + QStringLiteral(". Orte : geändert    , Kennung = ") + wert
                            + QStringLiteral(" (Nummer = ") + nummer + QStringLiteral(")") + f.zeilenende;
                if (i % 1000 == 999) {
                    puffer.zeichen(QStringLiteral("Satz "));
                    puffer.direkt().ZeileSchreiben(QStringLiteral("direkt"));
                    erwartet += QStringLiteral("Satz direkt") + f.zeilenende;
                }
            }
            puffer.zeile(QString());
            erwartet += f.zeilenende;
        }   // the rest is written when the buffer goes
        datei.CloseFile();
        EXPECT_EQ(ordner.lesen(QStringLiteral("Stammlader.Log")), stammlader::InCodePage(erwartet));
    }
}

} // namespace
