#pragma once

#include "Session.h"
#include "Speicher.h"

#include <memory>

namespace stammlader::objektserver {

// What a session shares with the class objects it created: the store and
// whether the session is logged on.
struct SitzungsZustand {
    std::shared_ptr<Speicher> speicher;
    bool angemeldet = false;
    void prüfen() const;   // raises the server error when not logged on
};

// The server session ("quiLOGAComServer.Session") of the embedded server.
class ServerSession final : public server::Session {
public:
    explicit ServerSession(const QString& datenbankPfad);
    ServerSession(const QString& ort, Speicherart art);
    ~ServerSession() override;

    QString KlassenName() const override { return QStringLiteral("Session"); }
    bool SessionAnmelden(const QString& benutzer, const QString& passwort, const QString& programm) override;
    QString SessionId() override { return m_sessionId; }
    QString Version() override;
    QString PatchlevelErmitteln() override;
    QString NutzerBereich() override;
    std::shared_ptr<server::KlassenObjekt> CreateObject(const QString& klasse) override;
    std::shared_ptr<server::KlassenObjekt> CreateObject(const QString& klasse, bool zweites, bool& proxy) override;
    void SessionAbmelden() override;
    bool ImportSperren() override;
    void ImportFreigeben() override;
    QString ImportSperreInhaber() override;
    void Festschreiben() override;
    qint64 JournalGeschrieben() override;
    qint64 JournalDauerhaft() override;
    bool VerbindungBesteht() override;
    QString ServerKennung() override;
    QString ServerOrt() override;

    Speicher& speicher() { return *m_zustand->speicher; }

private:
    std::shared_ptr<SitzungsZustand> m_zustand;
    QString m_sessionId;
    bool m_importSperre = false;
};

// A measuring aid: when DEXTRION_RUNDREISEN names a file, appends the line
// "rundreisen N" with the storage's round trips since it was opened.
void RundreisenMelden(Speicher& speicher);

} // namespace stammlader::objektserver
