#pragma once

#include "GrossKleinPfad.h"

#include <QString>
#include <QStringList>

namespace stammlader::import {

// Names of the ordinary files of a folder: no folders, no hidden files, in
// the order the file system lists them.
QStringList OrdnerDateien(const QString& ordner);
// Those of them whose name matches the wildcard pattern without regard to case.
QStringList PassendeDateien(const QString& ordner, const QString& muster);

// Names in the key order of a Mapping (German collation without regard to
// case); names that differ only in case stand together, in code order.
QStringList NamenOhneGroßKleinSortiert(QStringList namen);

// An include name as found on the disk (see NamenSuchen); for a wildcard
// pattern its folder.
Namensfund IncludeNameFinden(const QString& name);

} // namespace stammlader::import
