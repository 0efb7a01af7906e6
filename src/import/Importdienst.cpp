#include "Importdienst.h"

#include "Fortschritt.h"
#include "ImportMeldungen.h"
#include "Interpreter.h"
#include "Journal.h"

namespace stammlader::import {

Fortschrittsanzeige::~Fortschrittsanzeige() = default;
void Fortschrittsanzeige::StatusAnzeigen(const QString&) {}

Importdienst::Importdienst(server::ObjektFabrik& fabrik)
    : m_fabrik(fabrik),
      m_meldungen(std::make_unique<ImportMeldungen>()),
      m_journal(std::make_unique<ImportJournal>(*m_meldungen, fabrik))
{
}

Importdienst::~Importdienst() = default;

bool Importdienst::ImportDurchführen(server::Session& Session, const QString& ImportDatei, const QString& LogDatei,
                                     const Wert& /*unbenutzt*/, bool /*wahr*/, const Wert& /*nichts*/,
                                     const bool& VollerImport)
{
    ImportLauf lauf(Session, m_fabrik, *m_journal, *m_meldungen, m_anzeige, VollerImport);
    lauf.setzeBeobachter(m_beobachter);
    return lauf.ausführen(ImportDatei, LogDatei, GelesenSätze);
}

bool Importdienst::VorschauDurchführen(server::Session& Session, const QString& ImportDatei, const QString& LogDatei,
                                       bool VollerImport)
{
    ImportLauf lauf(Session, m_fabrik, *m_journal, *m_meldungen, m_anzeige, VollerImport);
    lauf.setzeBeobachter(m_beobachter);
    lauf.setzeVorschau(true);
    return lauf.ausführen(ImportDatei, LogDatei, GelesenSätze);
}

QString Importdienst::ImportErgebnis(const QString& pfad) { return m_journal->ImportErgebnis(pfad); }

QStringList Importdienst::ImportDetails(const QString& pfad) { return m_journal->ImportDetails(pfad); }

void Importdienst::ErgebnislistenLeeren()
{
    m_meldungen->ImportFehler.Leeren();
    m_meldungen->ImportHinweise.Leeren();
    m_journal->verwerfen();
}

} // namespace stammlader::import
