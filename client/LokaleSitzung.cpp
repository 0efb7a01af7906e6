#include "LokaleSitzung.h"

#include "ClientAnmeldung.h"
#include "Fehler.h"

namespace stammlader::client {

namespace {

ClientAnmeldung angemeldet()
{
    std::optional<ClientAnmeldung> a;
    try {
        a = AnmeldungLesen();
    } catch (const Fehler&) {
        // a runtime folder we may not use counts as no logon
    }
    if (!a)
        throw Fehler(KeinBenutzerAngemeldet, QStringLiteral("Am Dextrion Client ist kein Benutzer angemeldet"));
    return *a;
}

} // namespace

QString LokaleSitzung::KlassenName() const { return QStringLiteral("LocalSession"); }

QString LokaleSitzung::Version() { return angemeldet().version; }

QString LokaleSitzung::BenutzerKennung() { return angemeldet().benutzer; }

void LokaleSitzung::DialogAbmelden()
{
    const ClientAnmeldung a = angemeldet();
    AnmeldungZurückziehen(a.prozess);
}

std::shared_ptr<Objekt> ClientObjektFabrik::Erzeugen(const QString& programmId)
{
    if (programmId.compare(QLatin1String("quiLOGAComClient.LocalSession"), Qt::CaseInsensitive) == 0)
        return std::make_shared<LokaleSitzung>();
    return m_weiter.Erzeugen(programmId);
}

} // namespace stammlader::client
