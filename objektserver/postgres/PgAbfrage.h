#pragma once

#include "Datenbank.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace stammlader::objektserver {

class PgDatenbank;

// "?" placeholders become "$1", "$2", ...; anzahl receives how many.
QByteArray platzhalter(const QByteArray& sql, int& anzahl);

// The values of a statement's parameters as libpq takes them: null where nullen says so.
std::vector<const char*> PgParameter(const std::vector<QByteArray>& werte, const std::vector<char>& nullen);

// A statement of the shared storage, prepared under name with this many parameters.
std::unique_ptr<Abfrage> PgAbfrageErzeugen(PgDatenbank& db, const QByteArray& sql, const QByteArray& name, int parameter);

} // namespace stammlader::objektserver
