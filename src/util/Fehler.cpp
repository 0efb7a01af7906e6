#include "Fehler.h"

namespace stammlader {

Fehler::Fehler(int nummer, QString text)
    : m_nummer(nummer), m_text(std::move(text)), m_utf8(m_text.toUtf8())
{
}

Fehler Fehler::überlauf() { return {Fehlernummer::Überlauf, QStringLiteral("Überlauf")}; }
Fehler Fehler::index() { return {Fehlernummer::Index, QStringLiteral("Index außerhalb des gültigen Bereichs")}; }
Fehler Fehler::typen() { return {Fehlernummer::Typen, QStringLiteral("Typen unverträglich")}; }
Fehler Fehler::nullVerwendung() { return {Fehlernummer::NullVerwendung, QStringLiteral("Unzulässige Verwendung von Null")}; }
Fehler Fehler::objektErstellung()
{
    return {Fehlernummer::ObjektErstellung, QStringLiteral("Objekterstellung durch ActiveX-Komponente nicht möglich")};
}
Fehler Fehler::nichtUnterstützt()
{
    return {Fehlernummer::NichtUnterstützt, QStringLiteral("Objekt unterstützt diese Eigenschaft oder Methode nicht")};
}

QString Fehlerbeschreibung(const std::exception& e)
{
    if (const auto* f = dynamic_cast<const Fehler*>(&e))
        return f->text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace stammlader
