#include "FilterZerleger.h"

#include "ServerFehler.h"

namespace stammlader::objektserver {

namespace filter {

void BedingungFehlerhaft(const QString& klausel, const Token& token, const QString& was)
{
    throw serverFehler(ServerFehlernummer::Bedingung, QStringLiteral("Fehlerhafte Bedingung \"%1\": %2 (Position %3)")
                                                          .arg(klausel, was)
                                                          .arg(token.position + 1));
}

} // namespace filter

} // namespace stammlader::objektserver
