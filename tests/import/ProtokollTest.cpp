#include "Protokoll.h"

#include "File.h"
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

} // namespace
