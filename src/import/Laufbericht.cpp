#include "Laufbericht.h"

#include <algorithm>

namespace stammlader::import {

Laufbeobachter::~Laufbeobachter() = default;
void Laufbeobachter::Satz(const QString&, const server::Satzvorschau&, bool) {}
bool Laufbeobachter::SätzeGewünscht() const { return false; }

void Beobachterliste::Hinzufügen(Laufbeobachter* beobachter) { m_liste.push_back(beobachter); }

void Beobachterliste::Entfernen(Laufbeobachter* beobachter)
{
    m_liste.erase(std::remove(m_liste.begin(), m_liste.end(), beobachter), m_liste.end());
}

void Beobachterliste::Neubeginn()
{
    for (Laufbeobachter* b : m_liste)
        b->Neubeginn();
}

void Beobachterliste::Geprüft(const QString& pfad, const QString& importName, const QString& revision,
                              const Journalstand& stand, bool imJournal, bool erledigt, const QString& grund)
{
    for (Laufbeobachter* b : m_liste)
        b->Geprüft(pfad, importName, revision, stand, imJournal, erledigt, grund);
}

void Beobachterliste::Übergangen(const QString& pfad, const QString& importName, const QString& grund)
{
    for (Laufbeobachter* b : m_liste)
        b->Übergangen(pfad, importName, grund);
}

void Beobachterliste::Beendet(const QString& pfad, const QString& importName, const QString& revision,
                              bool revisionErledigt, bool bisZumEnde, int eigeneSätze, qint32 gelesen,
                              qint32 geändert, qint32 neu)
{
    for (Laufbeobachter* b : m_liste)
        b->Beendet(pfad, importName, revision, revisionErledigt, bisZumEnde, eigeneSätze, gelesen, geändert, neu);
}

void Beobachterliste::Eingetragen(const QString& importName, const QString& status, qint64 dauerMs)
{
    for (Laufbeobachter* b : m_liste)
        b->Eingetragen(importName, status, dauerMs);
}

void Beobachterliste::Gescheitert(const QString& pfad, const QString& importName, const QString& revision, int zeile,
                                  qint32 nummer, const QString& text, qint32 gelesen, qint32 geändert, qint32 neu)
{
    for (Laufbeobachter* b : m_liste)
        b->Gescheitert(pfad, importName, revision, zeile, nummer, text, gelesen, geändert, neu);
}

void Beobachterliste::Verloren(const QString& importName, qint32 nummer, const QString& text)
{
    for (Laufbeobachter* b : m_liste)
        b->Verloren(importName, nummer, text);
}

void Beobachterliste::Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen)
{
    for (Laufbeobachter* b : m_liste)
        if (b->SätzeGewünscht())
            b->Satz(importName, satz, verglichen);
}

bool Beobachterliste::SätzeGewünscht() const
{
    return std::any_of(m_liste.begin(), m_liste.end(), [](const Laufbeobachter* b) { return b->SätzeGewünscht(); });
}

// Import names are the journal's keys, compared without regard to case.
Dateiergebnis& Dateiberichte::eintrag(const QString& pfad, const QString& importName)
{
    return eintrag(pfad, importName, importName.toCaseFolded());
}

Dateiergebnis& Dateiberichte::eintrag(const QString& pfad, const QString& importName, const QString& schlüssel)
{
    if (const auto it = m_index.constFind(schlüssel); it != m_index.cend())
        return m_ergebnisse[*it];
    m_index.insert(schlüssel, m_ergebnisse.size());
    Dateiergebnis neu;
    neu.importName = importName;
    neu.pfad = pfad;
    m_ergebnisse.push_back(std::move(neu));
    return m_ergebnisse.back();
}

void Dateiberichte::Neubeginn()
{
    // The journal as it was before the run is kept for the files that come up again.
    m_vorher = std::move(m_ergebnisse);
    m_ergebnisse.clear();
    m_index.clear();
    m_vorherIndex.clear();
    for (size_t i = 0; i < m_vorher.size(); ++i)
        m_vorherIndex.insert(m_vorher[i].importName.toCaseFolded(), i);
}

void Dateiberichte::Geprüft(const QString& pfad, const QString& importName, const QString& revision,
                            const Journalstand& stand, bool imJournal, bool erledigt, const QString& grund)
{
    const QString schlüssel = importName.toCaseFolded();
    const bool erstesMal = !m_index.contains(schlüssel);
    Dateiergebnis& e = eintrag(pfad, importName, schlüssel);
    if (erstesMal) {
        e.journal = stand;
        e.imJournal = imJournal;
        if (const auto v = m_vorherIndex.constFind(schlüssel); v != m_vorherIndex.cend()) {
            e.journal = m_vorher[*v].journal;
            e.imJournal = m_vorher[*v].imJournal;
        }
    }
    // A fault stands once it happened; a later check of the file changes nothing.
    if (e.entscheidung == Entscheidung::Fehler)
        return;
    e.revision = revision;
    if (erledigt)
        e.entscheidung = stand.revision > 0 && revision.toLongLong() < stand.revision ? Entscheidung::RevisionKleiner
                                                                                      : Entscheidung::BereitsImportiert;
    else
        e.entscheidung = Entscheidung::Importieren;
    e.grund = grund;
}

void Dateiberichte::Übergangen(const QString& pfad, const QString& importName, const QString& grund)
{
    Dateiergebnis& e = eintrag(pfad, importName);
    e.entscheidung = Entscheidung::Übergangen;
    e.grund = grund;
}

void Dateiberichte::Beendet(const QString& pfad, const QString& importName, const QString& revision,
                            bool revisionErledigt, bool bisZumEnde, int eigeneSätze, qint32 gelesen, qint32 geändert,
                            qint32 neu)
{
    Dateiergebnis& e = eintrag(pfad, importName);
    e.revision = revision;
    if (bisZumEnde)
        e.sätze = eigeneSätze;
    e.gelesen = gelesen;
    e.geändert = geändert;
    e.neu = neu;
    if (!revisionErledigt && e.entscheidung != Entscheidung::Fehler) {
        e.entscheidung = Entscheidung::Importieren;
    }
}

void Dateiberichte::Eingetragen(const QString& importName, const QString& status, qint64 dauerMs)
{
    Dateiergebnis& e = eintrag(QString(), importName);
    e.journalGeschrieben = true;
    e.status = status;
    e.dauerMs = dauerMs;
}

void Dateiberichte::Gescheitert(const QString& pfad, const QString& importName, const QString& revision, int zeile,
                                qint32 nummer, const QString& text, qint32 gelesen, qint32 geändert, qint32 neu)
{
    Dateiergebnis& e = eintrag(pfad, importName);
    e.gelesen = gelesen;
    e.geändert = geändert;
    e.neu = neu;
    if (!revision.isEmpty())
        e.revision = revision;
    e.entscheidung = Entscheidung::Fehler;
    e.grund = text;
    e.fehler.push_back({zeile, nummer, text});
}

void Dateiberichte::Verloren(const QString& importName, qint32 nummer, const QString& text)
{
    Dateiergebnis& e = eintrag(QString(), importName);
    e.journalGeschrieben = false;
    e.status.clear();
    e.dauerMs = -1;
    // what was read stays; nothing of it was created or changed
    e.geändert = 0;
    e.neu = 0;
    e.entscheidung = Entscheidung::Fehler;
    e.grund = text;
    e.fehler.push_back({0, nummer, text});
}

} // namespace stammlader::import
