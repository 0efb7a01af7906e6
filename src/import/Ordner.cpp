#include "Ordner.h"

#include "Muster.h"
#include "Pfad.h"
#include "Schluesselvergleich.h"
#include "Skriptformat.h"

#include <algorithm>

#include <QDir>

namespace stammlader::import {

QStringList OrdnerDateien(const QString& ordner)
{
    const QDir dir(NativerPfad(ordner));
    if (!dir.exists())
        return {};
    return dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QStringList PassendeDateien(const QString& ordner, const QString& muster)
{
    QStringList passend;
    const QStringList alle = OrdnerDateien(ordner);
    for (const QString& name : alle)
        if (PasstZuMuster(name, muster))
            passend.append(name);
    return passend;
}

QStringList NamenOhneGroßKleinSortiert(QStringList namen)
{
    std::sort(namen.begin(), namen.end(), [](const QString& a, const QString& b) {
        const int v = VergleicheSchlüssel(a, b, false);
        return v != 0 ? v < 0 : a < b;
    });
    return namen;
}

Namensfund IncludeNameFinden(const QString& name)
{
    if (name.isEmpty() || !IstPlatzhalterName(name))
        return NamenSuchen(name);
    const Namensfund ordner = NamenSuchen(Verzeichnisteil(name));
    QString pfad = ordner.pfad;
    if (!pfad.isEmpty() && !IstPfadtrenner(pfad.back()))
        pfad += NativerTrenner();
    return {pfad + Dateiteil(name), ordner.mehrdeutig};
}

} // namespace stammlader::import
