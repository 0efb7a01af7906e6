#include "Importanbindung.h"

#include "ImportMeldungen.h"
#include "Steuerung.h"

namespace stammlader::app {

Importanbindung::Importanbindung(Steuerung& steuerung, server::ObjektFabrik& fabrik)
    : m_s(steuerung), m_dienst(fabrik)
{
    m_dienst.setzeFortschrittsanzeige(this);
}

bool Importanbindung::ImportDurchführen(server::Session& session, const QString& importDatei,
                                        const QString& logDatei, bool& vollerImport)
{
    return m_dienst.ImportDurchführen(session, importDatei, logDatei, Wert::nichtAngegeben(), true,
                                      Wert::nichtAngegeben(), vollerImport);
}

int Importanbindung::FehlerAnzahl() const
{
    return m_dienst.Meldungen().ImportFehler.Obergrenze();
}

int Importanbindung::HinweisAnzahl() const
{
    return m_dienst.Meldungen().ImportHinweise.Obergrenze();
}

QString Importanbindung::FehlerlisteText() const
{
    return m_dienst.Meldungen().FehlerlisteText();
}

QString Importanbindung::HinweislisteText() const
{
    return m_dienst.Meldungen().HinweislisteText();
}

QString Importanbindung::ImportErgebnis(const QString& datei)
{
    return m_dienst.ImportErgebnis(datei);
}

QStringList Importanbindung::ImportDetails(const QString& datei)
{
    // index 0 of the program's lists holds no entry
    QStringList liste = m_dienst.ImportDetails(datei);
    if (!liste.isEmpty())
        liste.removeFirst();
    return liste;
}

void Importanbindung::ErgebnislistenLeeren()
{
    m_dienst.ErgebnislistenLeeren();
}

void Importanbindung::FortschrittAnzeigen(int prozent, const QString& text)
{
    m_s.FortschrittAnzeigen(prozent, text);
}

void Importanbindung::StatusAnzeigen(const QString& text)
{
    m_s.ansicht().StatusSetzen(text);
}

} // namespace stammlader::app
