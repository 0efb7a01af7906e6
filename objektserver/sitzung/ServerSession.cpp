#include "ServerSession.h"

#include "Passwort.h"
#include "ServerFehler.h"
#include "ServerKlassenObjekt.h"
#include "Sitzungshilfen.h"

#include <QFile>
#include <QRandomGenerator>
#include <exception>

namespace stammlader::objektserver {

using namespace sitzung;

void SitzungsZustand::prüfen() const
{
    if (!angemeldet)
        fehler(ServerFehlernummer::NichtAngemeldet, QStringLiteral("Die Sitzung ist nicht am Server angemeldet"));
    // a connection that gave up answers every call with its fault
    speicher->db().bereitPrüfen();
}

ServerSession::ServerSession(const QString& datenbankPfad) : ServerSession(datenbankPfad, SpeicherartVon(datenbankPfad)) {}

ServerSession::ServerSession(const QString& ort, Speicherart art) : m_zustand(std::make_shared<SitzungsZustand>())
{
    m_zustand->speicher = std::make_shared<Speicher>(ort, art);
}

ServerSession::~ServerSession()
{
    try {
        m_zustand->speicher->bestätigen();
    } catch (...) {
        // nothing more can be done on the way out
    }
}

bool ServerSession::SessionAnmelden(const QString& benutzer, const QString& passwort, const QString&)
{
    m_zustand->angemeldet = false;
    m_sessionId.clear();
    Speicher& s = *m_zustand->speicher;
    const QString soll = s.meta(QStringLiteral("service_benutzer"));
    if (soll.isEmpty() || benutzer.compare(soll, Qt::CaseInsensitive) != 0
        || !PasswortPrüfen(passwort, s.meta(QStringLiteral("service_hash"))))
        return false;
    m_zustand->angemeldet = true;
    m_sessionId = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    return true;
}

QString ServerSession::Version()
{
    m_zustand->prüfen();
    return speicher().meta(QStringLiteral("version"));
}

QString ServerSession::PatchlevelErmitteln()
{
    m_zustand->prüfen();
    return speicher().meta(QStringLiteral("patchlevel"));
}

QString ServerSession::NutzerBereich()
{
    m_zustand->prüfen();
    return speicher().meta(QStringLiteral("nutzerbereich"));
}

std::shared_ptr<server::KlassenObjekt> ServerSession::CreateObject(const QString& klasse)
{
    m_zustand->prüfen();
    const KlassenDef* k = speicher().katalog().klasse(klasse.trimmed());
    if (!k)
        fehler(ServerFehlernummer::Klasse, QStringLiteral("Die Klasse '%1' ist auf dem Server nicht vorhanden").arg(klasse));
    return std::make_shared<ServerKlassenObjekt>(m_zustand, *k);
}

std::shared_ptr<server::KlassenObjekt> ServerSession::CreateObject(const QString& klasse, bool, bool& proxy)
{
    auto objekt = CreateObject(klasse);
    proxy = false;
    return objekt;
}

bool ServerSession::ImportSperren()
{
    m_zustand->prüfen();
    if (!m_importSperre) {
        m_importSperre = speicher().db().importSperreVersuchen();
        speicher().importSperreGehalten(m_importSperre);
    }
    return m_importSperre;
}

void ServerSession::ImportFreigeben()
{
    if (!m_importSperre)
        return;
    m_importSperre = false;
    speicher().importSperreGehalten(false);
    try {
        speicher().bestätigen();
    } catch (...) {
        // a transaction that failed is rolled back; the lock goes back all the same
        speicher().verwerfen();
        speicher().db().importSperreFreigeben();
        throw;
    }
    speicher().db().importSperreFreigeben();
}

QString ServerSession::ImportSperreInhaber()
{
    m_zustand->prüfen();
    return speicher().db().importSperreInhaber();
}

bool ServerSession::VerbindungBesteht() { return speicher().db().verbunden(); }

QString ServerSession::ServerKennung()
{
    try {
        return speicher().kennung();
    } catch (const Fehler&) {
        return {};   // a question: a server that cannot tell has none
    }
}

QString ServerSession::ServerOrt() { return speicher().pfad(); }

void ServerSession::Festschreiben()
{
    m_zustand->prüfen();
    speicher().bestätigen();
}

qint64 ServerSession::JournalGeschrieben() { return m_zustand->speicher ? speicher().einheiten() : 0; }

qint64 ServerSession::JournalDauerhaft() { return m_zustand->speicher ? speicher().dauerhafteEinheiten() : 0; }

void RundreisenMelden(Speicher& speicher)
{
    const QString datei = qEnvironmentVariable("DEXTRION_RUNDREISEN");
    if (datei.isEmpty())
        return;
    QFile f(datei);
    // an aid only: a file that cannot be written costs the session nothing
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write("rundreisen " + QByteArray::number(speicher.db().rundreisen()) + '\n');
}

void ServerSession::SessionAbmelden()
{
    // logged off however the last commit ends; its failure is still raised
    std::exception_ptr gescheitert;
    try {
        ImportFreigeben();
        speicher().bestätigen();
    } catch (...) {
        gescheitert = std::current_exception();
    }
    m_zustand->angemeldet = false;
    m_sessionId.clear();
    RundreisenMelden(speicher());
    if (gescheitert)
        std::rethrow_exception(gescheitert);
}

} // namespace stammlader::objektserver
