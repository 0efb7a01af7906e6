#pragma once

#include "Wert.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace stammlader::server {
class ObjektFabrik;
class Session;
}

namespace stammlader::import {

class Fortschrittsanzeige;
class ImportJournal;
class Laufbeobachter;
struct ImportMeldungen;

// The import engine as the run sequence sees it: the interpreter, the fault
// and hint lists, the loaded journal and its summary. One object lives for
// the whole program; the lists and the journal are kept from a run until
// ErgebnislistenLeeren.
class Importdienst {
public:
    // fabrik creates the local proxies and the file component; not owned.
    explicit Importdienst(server::ObjektFabrik& fabrik);
    ~Importdienst();
    Importdienst(const Importdienst&) = delete;
    Importdienst& operator=(const Importdienst&) = delete;

    // Where progress goes; nullptr for none. Not owned.
    void setzeFortschrittsanzeige(Fortschrittsanzeige* anzeige) { m_anzeige = anzeige; }

    // Carries out the main script ImportDatei with everything it includes and
    // writes the protocol file LogDatei. The fourth to sixth arguments have no
    // effect. VollerImport decides whether the journal is written. True when
    // the script was carried out (faults or not), false when it was declined:
    // already imported (GelesenSätze -1) or the user area's main script is
    // missing (-2). An error the interpreter cannot recover from is raised.
    bool ImportDurchführen(server::Session& Session, const QString& ImportDatei, const QString& LogDatei,
                           const Wert& unbenutzt, bool wahr, const Wert& nichts, const bool& VollerImport);

    // Told what each run and preview decides for each file; nullptr for none. Not owned.
    void setzeBeobachter(Laufbeobachter* beobachter) { m_beobachter = beobachter; }

    // Walks the delivery as ImportDurchführen would, with the same decisions,
    // and writes nothing: no object, no journal record; the protocol goes to
    // LogDatei, which the caller throws away. The journal and the lists stay
    // loaded until ErgebnislistenLeeren, as after a run.
    bool VorschauDurchführen(server::Session& Session, const QString& ImportDatei, const QString& LogDatei,
                             bool VollerImport);

    // Records read by the last run, or -1 / -2 for its declines. The run
    // sequence sets it to 0 before each call.
    qint32 GelesenSätze = 0;

    // Faults (ImportFehler) and hints (ImportHinweise) of the last run.
    ImportMeldungen& Meldungen() { return *m_meldungen; }
    const ImportMeldungen& Meldungen() const { return *m_meldungen; }

    // The journal's one-line summary for a main script.
    QString ImportErgebnis(const QString& pfad);
    // The journal's lines for a main script: entry 1 the header, entries 3
    // and on one line per file; entries 0 and 2 are empty.
    QStringList ImportDetails(const QString& pfad);
    // Empties both lists and drops the loaded journal, so that the next run
    // loads it afresh.
    void ErgebnislistenLeeren();

    ImportJournal& Journal() { return *m_journal; }

private:
    server::ObjektFabrik& m_fabrik;
    Fortschrittsanzeige* m_anzeige = nullptr;
    Laufbeobachter* m_beobachter = nullptr;
    std::unique_ptr<ImportMeldungen> m_meldungen;
    std::unique_ptr<ImportJournal> m_journal;
};

} // namespace stammlader::import
