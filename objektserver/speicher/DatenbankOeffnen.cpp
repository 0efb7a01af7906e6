#include "DatenbankOeffnen.h"

#include "Postgres.h"
#include "Sqlite.h"

namespace stammlader::objektserver {

std::unique_ptr<Datenbank> DatenbankÖffnen(const QString& ort, Speicherart art, bool anlegen)
{
    if (art == Speicherart::Postgres)
        return std::make_unique<PgDatenbank>(ort);
    return std::make_unique<SqliteDatenbank>(ort, anlegen);
}

} // namespace stammlader::objektserver
