#include "Importanbindung.h"

#include "ImportMeldungen.h"
#include "Journal.h"
#include "Steuerung.h"

namespace stammlader::app {

Importanbindung::Importanbindung(Steuerung& steuerung, server::ObjektFabrik& fabrik)
    : m_s(steuerung), m_dienst(fabrik)
{
    m_dienst.setzeFortschrittsanzeige(this);
    m_beobachter.Hinzufügen(&m_berichte);
    m_dienst.setzeBeobachter(&m_beobachter);
}

template <typename Lauf>
bool Importanbindung::MeldungenFesthalten(Lauf&& lauf)
{
    m_berichte.Leeren();
    m_letzteMeldungen = {};
    struct Festhalten {
        Importanbindung& a;
        ~Festhalten() { a.m_letzteMeldungen = a.m_dienst.Meldungen(); }
    } festhalten{*this};
    return lauf();
}

bool Importanbindung::ImportDurchführen(server::Session& session, const QString& importDatei,
                                        const QString& logDatei, bool& vollerImport)
{
    return MeldungenFesthalten([&] {
        return m_dienst.ImportDurchführen(session, importDatei, logDatei, Wert::nichtAngegeben(), true,
                                          Wert::nichtAngegeben(), vollerImport);
    });
}

bool Importanbindung::VorschauDurchführen(server::Session& session, const QString& importDatei,
                                          const QString& logDatei, bool vollerImport)
{
    return MeldungenFesthalten(
        [&] { return m_dienst.VorschauDurchführen(session, importDatei, logDatei, vollerImport); });
}

int Importanbindung::SätzeZählen(const QString& pfad)
{
    try {
        return m_dienst.Journal().Inhalt(pfad).sätze;
    } catch (const std::exception&) {
        return -1;
    }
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

// A run that never loaded the journal (it waited for another in vain, or the
// load failed) has reported why; there is nothing to sum up, and no second fault.
QString Importanbindung::ImportErgebnis(const QString& datei)
{
    if (!m_dienst.Journal().geladen())
        return QString();
    return m_dienst.ImportErgebnis(datei);
}

QStringList Importanbindung::ImportDetails(const QString& datei)
{
    if (!m_dienst.Journal().geladen())
        return QStringList();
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
