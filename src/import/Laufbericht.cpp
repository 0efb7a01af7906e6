#include "Laufbericht.h"

#include <algorithm>

namespace stammlader::import {

Laufbeobachter::~Laufbeobachter() = default;

Dateiergebnis& Dateiberichte::eintrag(const QString& pfad, const QString& importName)
{
    // Import names are the journal's keys, compared without regard to case.
    for (Dateiergebnis& e : m_ergebnisse)
        if (e.importName.compare(importName, Qt::CaseInsensitive) == 0)
            return e;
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
}

void Dateiberichte::Geprüft(const QString& pfad, const QString& importName, const QString& revision,
                            const Journalstand& stand, bool imJournal, bool erledigt, const QString& grund)
{
    const bool erstesMal = std::none_of(m_ergebnisse.begin(), m_ergebnisse.end(), [&](const Dateiergebnis& e) {
        return e.importName.compare(importName, Qt::CaseInsensitive) == 0;
    });
    Dateiergebnis& e = eintrag(pfad, importName);
    if (erstesMal) {
        e.journal = stand;
        e.imJournal = imJournal;
        for (const Dateiergebnis& v : m_vorher)
            if (v.importName.compare(importName, Qt::CaseInsensitive) == 0) {
                e.journal = v.journal;
                e.imJournal = v.imJournal;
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

void Dateiberichte::Eingetragen(const QString& importName, const QString& status)
{
    Dateiergebnis& e = eintrag(QString(), importName);
    e.journalGeschrieben = true;
    e.status = status;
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

} // namespace stammlader::import
