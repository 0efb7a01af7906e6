#include "KlassenObjekt.h"
#include "KlassenObjektErzeugen.h"
#include "ObjektFabrik.h"
#include "Session.h"

#include "Fehler.h"

namespace stammlader::server {

namespace {
[[noreturn]] void fehlt() { throw Fehler::nichtUnterstützt(); }
} // namespace

Satzbeobachter::~Satzbeobachter() = default;

void KlassenObjekt::UpdateVorschauen(Satzbeobachter&) { fehlt(); }
void KlassenObjekt::VerfahrenAlleÜbersetzen() { fehlt(); }
void KlassenObjekt::EinstellungsTypSchreiben(EinstellungsTypSchreibenArgumente&) { fehlt(); }
void KlassenObjekt::EinstellungsTypLesen(EinstellungsTypLesenArgumente&) { fehlt(); }
void KlassenObjekt::Delete(const DeleteArgumente&) { fehlt(); }
void KlassenObjekt::DauerauftragSchreiben(const DauerauftragSchreibenArgumente&) { fehlt(); }
void KlassenObjekt::ImportProtokollSchreiben(const ImportProtokollSchreibenArgumente&) { fehlt(); }
bool KlassenObjekt::NummernkreisReparieren() { fehlt(); }

void Session::InitIP(const QString&, const QString&) { fehlt(); }
void Session::InitClient(const QString&, const QString&, const QString&) { fehlt(); }
bool Session::SessionAnmelden(const QString&, const QString&, const QString&) { fehlt(); }
QString Session::SessionId() { fehlt(); }
QString Session::Version() { fehlt(); }
QString Session::PatchlevelErmitteln() { fehlt(); }
QString Session::NutzerBereich() { fehlt(); }
std::shared_ptr<KlassenObjekt> Session::CreateObject(const QString&) { fehlt(); }
std::shared_ptr<KlassenObjekt> Session::CreateObject(const QString&, bool, bool&) { fehlt(); }
void Session::SessionAbmelden() { fehlt(); }
bool Session::ImportSperren() { return true; }
void Session::ImportFreigeben() {}
QString Session::ImportSperreInhaber() { return QString(); }
void Session::Festschreiben() {}
qint64 Session::JournalGeschrieben() { return 0; }
qint64 Session::JournalDauerhaft() { return JournalGeschrieben(); }
bool Session::VerbindungBesteht() { return true; }
QString Session::ServerKennung() { return {}; }
QString Session::ServerOrt() { return {}; }
QString Session::BenutzerKennung() { fehlt(); }
void Session::DialogAbmelden() { fehlt(); }

ObjektFabrik::~ObjektFabrik() = default;

std::shared_ptr<Objekt> LeereObjektFabrik::Erzeugen(const QString&) { throw Fehler::objektErstellung(); }

std::shared_ptr<KlassenObjekt> KlassenObjektErzeugen(Session& session, const QString& klassenName,
                                                     ObjektFabrik& fabrik)
{
    if (session.KlassenName().toUpper() != QLatin1String("LOCALSESSION"))
        return session.CreateObject(klassenName);
    bool proxy = false;
    std::shared_ptr<KlassenObjekt> geliefert = session.CreateObject(klassenName, false, proxy);
    if (!proxy)
        return geliefert;
    auto neu = std::dynamic_pointer_cast<KlassenObjekt>(fabrik.Erzeugen(QStringLiteral("QDXProxy.") + klassenName));
    if (!neu)
        throw Fehler::typen();
    neu->setzeStringref(geliefert->stringref());
    geliefert->setzeNoDestroy(true);
    geliefert.reset();
    return neu;
}

} // namespace stammlader::server
