#include "Protokoll.h"

#include "File.h"
#include "Verbindungsangabe.h"

namespace stammlader::import::Protokoll {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void Anfang(File& datei, const QString& datum, const QString& hauptskript, const QString& uhrzeit)
{
    datei.ZeileSchreiben(QStringLiteral("Protokoll der Import-Funktion vom ") + datum);
    datei.ZeileSchreiben(QStringLiteral("Einlesen der Datei ") + hauptskript);
    datei.ZeileSchreiben(QStringLiteral("Verarbeitung gestartet um ") + uhrzeit);
    datei.ZeileSchreiben(QStringLiteral("  --- Start der Importfunktion ---") + kCrLf);
}

void Include(File& datei, const QString& name)
{
    datei.ZeileSchreiben(QStringLiteral("  (Importieren der Datei ") + name + u')');
}

void SatzAnfang(File& datei, int anzahl, const QString& klasse, bool neu)
{
    datei.ZeichenSchreiben(QString::number(anzahl) + QStringLiteral(". ") + klasse +
                           (neu ? QStringLiteral(" : neu angelegt, ") : QStringLiteral(" : geändert    , ")));
}

void SatzIdentifikation(File& datei, int k, const QString& feld, const QString& wert)
{
    datei.ZeichenSchreiben((k > 1 ? QStringLiteral(", ") : QString()) + feld + QStringLiteral(" = ") + wert);
}

void SatzSchluss(File& datei, const QString& schlüsselfeld, const QString& schlüsselwert)
{
    datei.ZeileSchreiben(QStringLiteral(" (") + schlüsselfeld + QStringLiteral(" = ") + schlüsselwert + u')');
}

void GruppeAbgeschlossen(File& datei, const QString& klasse, const QString& bedingung)
{
    datei.ZeileSchreiben(klasse + QStringLiteral(" (") + bedingung + QStringLiteral(") abgeschlossen"));
}

void DateiName(File& datei, const QString& importName)
{
    datei.ZeileSchreiben(kCrLf + QStringLiteral("    ") + importName);
}

void Hinweis(File& datei, const QString& grund)
{
    datei.ZeileSchreiben(QStringLiteral("    Hinweis: ") + GeheimnisseVerbergen(grund) + kCrLf);
}

void FehlerBlock(File& datei, const QString& importName, const QString& revision, int nummer, const QString& text)
{
    datei.ZeileSchreiben(kCrLf + QStringLiteral("    ") + importName + QStringLiteral("   Rev: ") + revision);
    datei.ZeileSchreiben(QStringLiteral("    Fehler ") + QString::number(nummer) + QStringLiteral(": ") + GeheimnisseVerbergen(text) + kCrLf);
}

void NummernkreisReparatur(File& datei)
{
    datei.ZeileSchreiben(kCrLf + QStringLiteral("    NummernkreisReparatur wurde ausgeführt!") + kCrLf);
}

void Ende(File& datei, const QString& uhrzeit, int gelesen, int geändert, int neu)
{
    datei.ZeileSchreiben(kCrLf + QStringLiteral("  --- Ende der Importfunktion ---") + uhrzeit + kCrLf);
    datei.ZeileSchreiben(QStringLiteral("gelesene Importsätze :") + QString::number(gelesen));
    datei.ZeileSchreiben(QStringLiteral("geänderte Sätze :") + QString::number(geändert));
    datei.ZeileSchreiben(QStringLiteral("neu angelegte   :") + QString::number(neu));
}

} // namespace stammlader::import::Protokoll
