/*
 * Wires the run logic to the real connection and registration steps. The constructor builds the
 * logic first, because both steps are constructed from it. The import step can only be made once
 * the logic exists, so ImportSetzen takes it later and hands over all three steps together.
 */
#include "Programm.h"

#include "ClntKonfig.h"
#include "Dateisystem.h"
#include "KonfigVar.h"
#include "Uhr.h"

#include <QCoreApplication>

namespace stammlader::app {

namespace {

// The two settings of the client's configuration catalogue.
class ClntKonfigAnbindung final : public ClientKonfiguration {
public:
    explicit ClntKonfigAnbindung(const QString& programmPfad) : m_konfig(programmPfad) {}
    QString ServerProtokoll() override { return m_konfig.ServerProtokoll()->Value().text(); }
    QString ServerName() override { return m_konfig.ServerName()->Value().text(); }

private:
    ClntKonfig m_konfig;
};

} // namespace

QString ProgrammOrdner()
{
    const QString gesetzt = qEnvironmentVariable("STAMMLADER_PROGRAMMPFAD");
    if (!gesetzt.isEmpty())
        return gesetzt;
    return QCoreApplication::applicationDirPath();
}

Programm::Programm(Ansicht& ansicht, server::ObjektFabrik& fabrik, const QString& programmName,
                   const QString& programmOrdner)
    : m_steuerung(Umgebung{ansicht, ProgrammUhr(), fabrik, m_editor, programmOrdner, TempVerzeichnis(),
                           programmName}),
      m_verbindung(m_steuerung,
                   [this] {
                       // Runs each time the connection asks for a configuration, not here, so it
                       // uses the ProgrammPfad that the run state holds at that moment.
                       return std::make_unique<ClntKonfigAnbindung>(m_steuerung.Zustand().ProgrammPfad);
                   }),
      m_registrierung(m_steuerung)
{
}

void Programm::ImportSetzen(Importdienst& import)
{
    m_steuerung.SchritteSetzen(&m_verbindung, &m_registrierung, &import);
}

} // namespace stammlader::app
