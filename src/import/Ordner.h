#pragma once

#include <QString>
#include <QStringList>

namespace stammlader::import {

// Names of the ordinary files of a folder: no folders, no hidden files, in
// the order the file system lists them.
QStringList OrdnerDateien(const QString& ordner);
// Those of them whose name matches the wildcard pattern without regard to case.
QStringList PassendeDateien(const QString& ordner, const QString& muster);

} // namespace stammlader::import
