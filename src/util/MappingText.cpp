#include "Fehler.h"
#include "Mapping.h"
#include "VarDump.h"

#include <QStringList>

namespace stammlader {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString ObjektText(const std::shared_ptr<Objekt>& objekt, bool mitCrLf)
{
    if (!objekt)
        return {};
    // Both members are asked for either way; an object lacking one gives no text.
    QString einzeilig, mehrzeilig;
    try {
        einzeilig = objekt->VarString();
        mehrzeilig = objekt->VarStringMitCrLf();
    } catch (const Fehler&) {
        return {};
    }
    const QString kopf = QStringLiteral("<Object ") + objekt->KlassenName() + QLatin1Char('>');
    return mitCrLf ? CrLf + kopf + CrLf + mehrzeilig : kopf + einzeilig;
}

QString WertText(const Wert& wert, bool mitCrLf)
{
    if (wert.istListe()) {
        QStringList teile;
        for (int i = wert.untergrenze(); i <= wert.obergrenze(); ++i)
            teile << WertText(wert[i], mitCrLf);
        return QStringLiteral("Array(%1 To %2){").arg(wert.untergrenze()).arg(wert.obergrenze())
            + teile.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return EinzelText(wert, QStringLiteral("Null"),
                      [mitCrLf](const std::shared_ptr<Objekt>& objekt) { return ObjektText(objekt, mitCrLf); });
}

} // namespace

QString Mapping::Text(bool mitCrLf) const
{
    // A map that holds itself would recurse without end; the inner one gives no text.
    if (m_imText)
        throw Fehler::nichtUnterstützt();
    m_imText = true;
    QString ergebnis = QStringLiteral("{");
    try {
        const QString trenner = mitCrLf ? QLatin1Char(',') + CrLf : QStringLiteral(",");
        bool erstes = true;
        for (qint32 s = Erstes(); s; s = Nachfolger(s)) {
            if (!erstes)
                ergebnis += trenner;
            erstes = false;
            ergebnis += WertText(Wert(k(s).Schlüssel.text()), mitCrLf) + QStringLiteral("->")
                + WertText(k(s).Inhalt, mitCrLf);
        }
    } catch (...) {
        m_imText = false;
        throw;
    }
    m_imText = false;
    return ergebnis + QLatin1Char('}');
}

QString Mapping::VarString() const { return Text(false); }

QString Mapping::VarStringMitCrLf() const { return Text(true); }

} // namespace stammlader
