#pragma once

#include "Argumente.h"
#include "Pruefsumme.h"
#include "Wert.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace stammlader {
class Mapping;
}

namespace stammlader::server {
class KlassenObjekt;
class ObjektFabrik;
class Session;
}

namespace stammlader::import {

struct ImportMeldungen;

// What the journal holds for one import name.
struct Journalstand {
    qint32 revision = 0;
    QString status;
    QString prüfsumme;   // of the file as last imported; empty for records without one
    // Size (bytes) and modification time (date kind) of the file when its
    // sum was taken; a negative size for records without them.
    double dateigröße = -1;
    double dateizeit = 0;
    bool neuEinlesen = false;   // marked to be imported whatever its revision
    // Who imported the file where, with which program, and how long it
    // took; empty and -1 for records written before the journal kept them.
    QString benutzer{};
    QString rechner{};
    QString programmversion{};
    qint64 dauerMs = -1;
};

class Laufbeobachter;

// The server's import journal as the engine uses it: loaded once, asked for
// every file whether it needs an import, written when a file is finished,
// and summarised for the run's report.
class ImportJournal {
public:
    ImportJournal(ImportMeldungen& meldungen, server::ObjektFabrik& fabrik);
    ~ImportJournal();
    ImportJournal(const ImportJournal&) = delete;
    ImportJournal& operator=(const ImportJournal&) = delete;

    // Empties the fault and hint lists and loads the journal unless it is loaded.
    void ImportProtokollLaden(server::Session& session);
    bool geladen() const { return m_stand != nullptr; }
    // Drops the loaded journal and the journal class object.
    void verwerfen();

    // The main script that belongs to the server's user area; the empty text
    // when that script is missing (a hint says so).
    QString NutzerbereichDatei(const QString& pfad);

    // True when the file, with every file its header part includes, needs no
    // import. revision receives the file's revision; details collects one
    // line per reason (reason, three blanks, import name).
    bool DateiBereitsImportiert(const QString& pfad, QString* revision = nullptr,
                                QStringList* details = nullptr);

    // True when this revision, or a higher one, is in the journal without fault.
    bool RevisionPrüfen(const QString& pfad, const QString& revision);

    // Writes the journal record of a finished file. With zurückstellen the
    // record is kept (the journal in memory knows it at once) and written
    // right before the next record that is not kept back, or by
    // ZurückgestellteSchreiben: a file included by one whose own records are
    // not finished must not be committed before that file's record.
    // prüfsumme is empty when the file was not read whole (the record keeps
    // what it held). startMs is the clock's millisecond counter when the
    // file was opened (-1: the duration is not known).
    void ImportProtokollEintragen(const QString& pfad, const QString& revision, const QString& status,
                                  bool sammelDatei, double start, qint32 gelesen, qint32 geändert,
                                  qint32 neu, bool zurückstellen = false, const QString& prüfsumme = QString(),
                                  qint64 startMs = -1);
    void ZurückgestellteSchreiben();
    // The import names of the records written by this run that the server
    // does not yet hold durably, in the order they were written: after a
    // failed commit these files are not imported.
    QStringList NichtDauerhaft();

    // Told every decision; nullptr for none. Not owned.
    void setzeBeobachter(Laufbeobachter* beobachter) { m_beobachter = beobachter; }
    // A preview: journal records change the journal in memory only.
    void setzeVorschau(bool vorschau) { m_vorschau = vorschau; }
    // The sum and record count of a whole read of the file, kept until the
    // journal is dropped; a file the run read whole is not read again.
    Dateiinhalt Inhalt(const QString& pfad);
    void InhaltMerken(const QString& pfad, const Dateiinhalt& inhalt);

    // The journal in memory; a name without record reads as revision 0, no status.
    Journalstand ImportStand(const QString& importName) const;

    // One-line summary of the journal for a main script.
    QString ImportErgebnis(const QString& pfad);
    // Journal lines for a main script: entry 1 the header, entries 3.. the
    // files; entries 0 and 2 are empty.
    QStringList ImportDetails(const QString& pfad);

private:
    bool bereitsImportiert(const QString& pfad, QString* revision, QStringList* details);
    bool kopfteilPrüfen(const QString& pfad, QString* revision, QStringList* details);
    bool musterPrüfen(const QString& pfad, QStringList* details);
    // The file's sum differs from the one the journal holds for it.
    bool DateiGeändert(const QString& pfad, const Journalstand& stand);
    void standSetzen(const QString& importName, Journalstand stand);
    bool hat(const char* feld) const;
    server::KlassenObjekt& journalObjekt();
    void schreiben(const server::ImportProtokollSchreibenArgumente& a);

    ImportMeldungen& m_meldungen;
    server::ObjektFabrik& m_fabrik;
    // import name (compared as the run compares) to its place in m_stände
    std::unique_ptr<Mapping> m_stand;
    std::vector<Journalstand> m_stände;
    std::shared_ptr<server::KlassenObjekt> m_journal;
    bool m_nutzerbereichKK = false;
    // Canonical paths of the files whose check is running, so that a script
    // including itself ends the walk instead of recursing without end.
    QStringList m_prüfkette;
    std::vector<server::ImportProtokollSchreibenArgumente> m_zurückgestellt;
    Laufbeobachter* m_beobachter = nullptr;
    server::Session* m_session = nullptr;
    // Records written in this run: import name, and the session's count of
    // journal records once it was written.
    std::vector<std::pair<QString, qint64>> m_geschrieben;
    bool m_vorschau = false;
    // The fields of the server's journal, case-folded: a server of an older
    // kind is read and written with the fields it has.
    QSet<QString> m_felder;
    // written into every journal record
    QString m_benutzer;
    QString m_rechner;
    QHash<QString, Dateiinhalt> m_inhalte;
};

// The program and its version as the journal names them ("Stammlader 1.2.3").
QString Programmversion();

// Whole seconds of a duration as "hh:mm:ss" (a time of day, so it wraps at 24 hours).
QString DauerText(double tage);

} // namespace stammlader::import
