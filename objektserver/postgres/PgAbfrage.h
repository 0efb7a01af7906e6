#pragma once

#include "Datenbank.h"

#include <QByteArray>

#include <memory>

namespace stammlader::objektserver {

class PgDatenbank;

// "?" placeholders become "$1", "$2", ...; anzahl receives how many.
QByteArray platzhalter(const QByteArray& sql, int& anzahl);

// A statement of the shared storage, prepared under name with this many parameters.
std::unique_ptr<Abfrage> PgAbfrageErzeugen(PgDatenbank& db, const QByteArray& sql, const QByteArray& name, int parameter);

} // namespace stammlader::objektserver
