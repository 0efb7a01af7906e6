#pragma once

#include "Datenbank.h"
#include "Katalog.h"

#include <QString>

// The tables of a server, described once: every column's type comes from
// the storage (Datenbank::spaltenTyp), none is written here.
namespace stammlader::objektserver::schema {

// The schema version a store holds; 0 for none.
int schemaVersion(Datenbank& db);
// Schema steps; step i brings the store from version i to i + 1.
void migrieren(Datenbank& db, int von);
Katalog katalogLaden(Datenbank& db);
void metaSetzen(Datenbank& db, const QString& schlüssel, const QString& wert);
// The tables, parts and indexes of a class, or its new columns.
void klassenTabellenAnlegen(Datenbank& db, const KlassenDef& k);
// Moves every number range that lags behind its class's stored numbers;
// true when one moved.
bool reparieren(Datenbank& db, const Katalog& katalog);

} // namespace stammlader::objektserver::schema
