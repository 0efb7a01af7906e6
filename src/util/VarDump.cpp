#include "VarDump.h"

#include "Fehler.h"

namespace stammlader {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Module state kept between calls, as the dump has always had it.
QString indexPfad;
qint32 aktuellerIndex = 0;

void IndexPfadErweitern()
{
    if (aktuellerIndex != 0)
        indexPfad += QLatin1Char('(') + QString::number(aktuellerIndex) + QLatin1Char(')');
    else
        indexPfad = QStringLiteral("  ");
}

void IndexPfadKürzen()
{
    const qsizetype klammer = indexPfad.lastIndexOf(QLatin1Char('('));
    if (klammer >= 2)
        indexPfad.truncate(klammer);
    else
        indexPfad.clear();
}

QString KlassenName(const Objekt* objekt) { return objekt ? objekt->KlassenName() : QStringLiteral("Nothing"); }

QString ObjektDump(const std::shared_ptr<Objekt>& objekt)
{
    // The foreign classes cannot reach us; their special forms would need members
    // our objects do not have, so every object takes the general path.
    if (objekt) {
        try {
            return QStringLiteral("<Object ") + objekt->KlassenName() + QLatin1Char('>') + CrLf
                + objekt->VarStringMitCrLf();
        } catch (const Fehler&) {
        }
    }
    QString text;
    ObjektText(text, objekt.get());
    return text;
}

QString ListenDump(const Wert& liste)
{
    IndexPfadErweitern();
    const int unten = liste.untergrenze();
    const int oben = liste.obergrenze();
    QString text = QStringLiteral("Array(%1 To %2)").arg(unten).arg(oben);
    for (int i = unten; i <= oben; ++i) {
        aktuellerIndex = i;
        // The label first: the element's dump changes the index path.
        text += CrLf + indexPfad + QLatin1Char('(') + QString::number(i) + QStringLiteral(") ");
        text += VarDump(liste[i]);
    }
    IndexPfadKürzen();
    return text;
}

} // namespace

FremdeKlasse FremdeKlasseVon(const QString& klassenName)
{
    if (klassenName == u"SegMap")
        return FremdeKlasse::SegMap;
    if (klassenName == u"IVArray")
        return FremdeKlasse::IVArray;
    if (klassenName == u"rdoResultset")
        return FremdeKlasse::RdoResultset;
    if (klassenName == u"SQLStatement")
        return FremdeKlasse::SqlStatement;
    return FremdeKlasse::Keine;
}

QString EinzelText(const Wert& wert, const QString& nullText,
                   const std::function<QString(const std::shared_ptr<Objekt>&)>& objektText)
{
    switch (wert.art()) {
    case Art::Leer:
        return QStringLiteral("Empty");
    case Art::Null:
        return nullText;
    case Art::Integer:
    case Art::Long:
    case Art::Single:
    case Art::Double:
    case Art::Currency:
    case Art::Datum:
    case Art::Byte:
        return wert.text();
    case Art::Text:
        return QLatin1Char('"') + wert.textRef() + QLatin1Char('"');
    case Art::Objekt:
        return objektText(wert.objekt());
    case Art::Fehlercode:
        return QStringLiteral("Err(%1)").arg(wert.fehlercodeRoh());
    case Art::Boolean:
        return wert.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return {};
    }
}

void ObjektText(QString& text, const Objekt* objekt)
{
    const QString kopf = QStringLiteral("<Object ") + KlassenName(objekt) + QLatin1Char('>');
    try {
        if (!objekt)
            throw Fehler::nichtUnterstützt();
        text += kopf + objekt->VarString();
    } catch (const Fehler&) {
        text += kopf + QStringLiteral("  < ERROR >");
    }
}

QString VarDump(const Wert& wert)
{
    QString text;
    try {
        text = wert.istListe() ? ListenDump(wert) : EinzelText(wert, QStringLiteral("\"\""), ObjektDump);
    } catch (...) {
        aktuellerIndex = 0;
        throw;
    }
    aktuellerIndex = 0;
    return text;
}

} // namespace stammlader
