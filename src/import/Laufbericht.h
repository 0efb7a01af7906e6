#pragma once

#include "Journal.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace stammlader::server {
struct Satzvorschau;
}

namespace stammlader::import {

// What a run (or a preview) decided for one file.
enum class Entscheidung {
    Importieren,         // read and imported (a preview: would be)
    BereitsImportiert,   // this revision is in the journal without fault
    RevisionKleiner,     // the journal holds a higher revision
    Fehler,              // the file failed
    Übergangen,          // missing or unusable when its turn came: a hint
};

struct Dateifehler {
    int zeile = 0;       // line of the file (from 1); 0 when not known
    qint32 nummer = 0;
    QString text;
};

struct Dateiergebnis {
    QString importName;
    QString pfad;
    QString revision;            // as delivered; empty without a revision directive
    Journalstand journal;        // what the journal held before the run
    bool imJournal = false;      // the journal had a record for the file before the run
    Entscheidung entscheidung = Entscheidung::Importieren;
    QString grund;               // the reason text the run gives (hint or fault), may be empty
    int sätze = -1;              // record headers of the file itself; -1 when it was not read to its end
    qint32 gelesen = 0;          // the run's three counters, included files included
    qint32 geändert = 0;
    qint32 neu = 0;
    QString status;              // status the journal record got; empty when none was written
    bool journalGeschrieben = false;
    qint64 dauerMs = -1;         // the duration the journal record got; -1 when none
    std::vector<Dateifehler> fehler;
};

// Told by the interpreter and the journal what they decide, file by file, at
// the places where the run itself decides: the preview and the report read
// the run's own decisions, never a second copy of the rules.
class Laufbeobachter {
public:
    virtual ~Laufbeobachter();
    // The check of the whole delivery is over and the files are read now:
    // what that check said is superseded by what the reading decides.
    virtual void Neubeginn() = 0;
    // The revision check judged a file; erledigt: this revision needs no
    // import; grund: the hint the check recorded, if any.
    virtual void Geprüft(const QString& pfad, const QString& importName, const QString& revision,
                         const Journalstand& stand, bool imJournal, bool erledigt, const QString& grund) = 0;
    // A file or folder that was missing or unusable when its turn came.
    virtual void Übergangen(const QString& pfad, const QString& importName, const QString& grund) = 0;
    // A file's end: bisZumEnde when every line was read.
    virtual void Beendet(const QString& pfad, const QString& importName, const QString& revision, bool revisionErledigt,
                         bool bisZumEnde, int eigeneSätze, qint32 gelesen, qint32 geändert, qint32 neu) = 0;
    // The journal record of a file was written (or, in a preview, would be);
    // dauerMs: how long the file took, -1 when not known.
    virtual void Eingetragen(const QString& importName, const QString& status, qint64 dauerMs) = 0;
    // A file failed; the counters as far as it came.
    virtual void Gescheitert(const QString& pfad, const QString& importName, const QString& revision, int zeile,
                             qint32 nummer, const QString& text, qint32 gelesen, qint32 geändert, qint32 neu) = 0;
    // The journal record of a file was written, but the write group that
    // held it failed: nothing of the file is stored.
    virtual void Verloren(const QString& importName, qint32 nummer, const QString& text) = 0;
    // A preview of changes: what the run would do with one record of the
    // file itself, as the server's Update decides it. verglichen is false
    // where the server could not compare the fields (the object is one an
    // earlier record of the delivery creates, or the record names one).
    virtual void Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen);
    // True when Satz is wanted; only then does a preview ask the server
    // what each record would change.
    virtual bool SätzeGewünscht() const;
};

// Tells several listeners each event, in the order they were added.
class Beobachterliste final : public Laufbeobachter {
public:
    void Hinzufügen(Laufbeobachter* beobachter);
    void Entfernen(Laufbeobachter* beobachter);

    void Neubeginn() override;
    void Geprüft(const QString& pfad, const QString& importName, const QString& revision, const Journalstand& stand,
                 bool imJournal, bool erledigt, const QString& grund) override;
    void Übergangen(const QString& pfad, const QString& importName, const QString& grund) override;
    void Beendet(const QString& pfad, const QString& importName, const QString& revision, bool revisionErledigt,
                 bool bisZumEnde, int eigeneSätze, qint32 gelesen, qint32 geändert, qint32 neu) override;
    void Eingetragen(const QString& importName, const QString& status, qint64 dauerMs) override;
    void Gescheitert(const QString& pfad, const QString& importName, const QString& revision, int zeile,
                     qint32 nummer, const QString& text, qint32 gelesen, qint32 geändert, qint32 neu) override;
    void Verloren(const QString& importName, qint32 nummer, const QString& text) override;
    void Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen) override;
    bool SätzeGewünscht() const override;

private:
    std::vector<Laufbeobachter*> m_liste;
};

// Collects one entry per import name, in the order the files first came up;
// each event refines the entry, so the last word of the run stands.
class Dateiberichte final : public Laufbeobachter {
public:
    void Neubeginn() override;
    void Geprüft(const QString& pfad, const QString& importName, const QString& revision, const Journalstand& stand,
                 bool imJournal, bool erledigt, const QString& grund) override;
    void Übergangen(const QString& pfad, const QString& importName, const QString& grund) override;
    void Beendet(const QString& pfad, const QString& importName, const QString& revision, bool revisionErledigt,
                 bool bisZumEnde, int eigeneSätze, qint32 gelesen, qint32 geändert, qint32 neu) override;
    void Eingetragen(const QString& importName, const QString& status, qint64 dauerMs) override;
    void Gescheitert(const QString& pfad, const QString& importName, const QString& revision, int zeile,
                     qint32 nummer, const QString& text, qint32 gelesen, qint32 geändert, qint32 neu) override;
    void Verloren(const QString& importName, qint32 nummer, const QString& text) override;

    const std::vector<Dateiergebnis>& Ergebnisse() const { return m_ergebnisse; }
    void Leeren()
    {
        m_ergebnisse.clear();
        m_index.clear();
        m_vorher.clear();
        m_vorherIndex.clear();
    }

private:
    Dateiergebnis& eintrag(const QString& pfad, const QString& importName);
    Dateiergebnis& eintrag(const QString& pfad, const QString& importName, const QString& schlüssel);

    std::vector<Dateiergebnis> m_ergebnisse;
    std::vector<Dateiergebnis> m_vorher;   // what the check of the delivery said
    // Positions by case-folded import name: a delivery of many files is
    // not searched entry by entry at every file.
    QHash<QString, size_t> m_index;
    QHash<QString, size_t> m_vorherIndex;
};

} // namespace stammlader::import
