#pragma once

#include <QString>

namespace stammlader::objektserver {

// Gives a role of a PostgreSQL server exactly what an import run needs: its
// schema, meta data and catalogue to read, the tables of the classes and
// their parts to read and write; nothing else, no change of tables. Run by
// the owner; running it again changes nothing. Raises a server error for a
// server that is not on PostgreSQL.
void ImportRolleBerechtigen(const QString& ort, const QString& rolle);

} // namespace stammlader::objektserver
