#pragma once

#include "Fehler.h"
#include "Satzimport.h"
#include "Wert.h"

#include <QString>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace stammlader::server {
class KlassenObjekt;
class ObjektFabrik;
class Session;
}

namespace stammlader::import {

class File;
class Fortschrittsanzeige;
class ImportJournal;
class Laufbeobachter;
struct ImportMeldungen;
class Prüfsumme;
class ProtokollPuffer;

// The files of one wildcard expansion. They are read one after the other on
// the level of the pattern: siblings share a level, only a file including a
// file opens the next one.
struct Geschwister {
    QString ordner;
    QStringList namen;        // every matching name, in the key order of a Mapping
    std::vector<int> offen;   // indexes of the names still to be read, ascending
    size_t nächster = 0;      // position in offen
    double basis = 0;         // progress of the pattern, shared out by index
    double spanne = 0;
    bool gruppe = false;      // running group mode at the expansion
};

// One level of the include stack: a file being read, or a wildcard pattern
// waiting to be expanded.
struct Ebene {
    QString pfad;
    std::unique_ptr<File> datei;
    QString revision;
    bool revisionErledigt = false;
    QString importName;
    bool gruppe = false;
    bool sammel = false;
    double start = 0;       // date kind; 0 until the level is opened
    qint64 startMs = -1;    // the clock's millisecond counter when the file was opened
    double basis = 0;       // percent at which the file's progress begins
    double spanne = 0;      // percent the file's progress covers
    qint32 gelesen = 0;
    qint32 geändert = 0;
    qint32 neu = 0;
    bool eigeneSätze = false;  // a record header of this file itself was met
    QString kettenSchlüssel;   // canonical path while the file is open
    QString namensfehler;      // the name is ambiguous: opening the level is this fault
    int zeile = 0;             // lines read so far
    int satzAnzahl = 0;        // record headers of the file itself
    std::unique_ptr<Prüfsumme> summe;   // of the lines read since the file was opened
    std::unique_ptr<Geschwister> geschwister;   // a file of a wildcard: the ones after it

    Ebene();
    ~Ebene();
    Ebene(Ebene&&) noexcept;
    Ebene& operator=(Ebene&&) noexcept;
};

// One call of the interpreter: walks the main script and everything it
// includes depth first and imports record by record. All of its state lives
// for the call; the journal and the message lists outlive it.
class ImportLauf {
public:
    ImportLauf(server::Session& session, server::ObjektFabrik& fabrik, ImportJournal& journal,
               ImportMeldungen& meldungen, Fortschrittsanzeige* anzeige, bool vollerImport);
    ~ImportLauf();
    ImportLauf(const ImportLauf&) = delete;
    ImportLauf& operator=(const ImportLauf&) = delete;

    // Told what is decided for each file; nullptr for none. Not owned.
    void setzeBeobachter(Laufbeobachter* beobachter) { m_beobachter = beobachter; }
    // A preview walks the delivery as the run would but writes nothing: no
    // object, no journal record, no number range repair. The protocol goes
    // where the caller says (a place it throws away).
    void setzeVorschau(bool vorschau) { m_vorschau = vorschau; }

    // True when the script was carried out, false when it was declined;
    // gelesenSätze gets the records read, -1 or -2 for the two declines.
    // The run holds the server's import lock from loading the journal to its
    // last journal record; while another run holds it, it waits up to
    // SperreWartenSekunden, then fails with Fehlernummer::ImportGesperrt
    // before anything is read or written.
    bool ausführen(const QString& importDatei, const QString& logDatei, qint32& gelesenSätze);
    static constexpr int SperreWartenSekunden = 600;

private:
    enum class Leseende { Dateiende, Stopp, Weiter };

    // Drops the run's state and passes the fault on, wrapped once.
    [[noreturn]] void abbrechen(const QString& datei, const Fehler& f);
    void verbindungPrüfen(const QString& datei, int nummer, const QString& text);
    void sperren(const QString& importDatei);
    // The run ends with this fault of the server: a fault block and a fault
    // for L, then the fault is passed on.
    [[noreturn]] void laufAbbrechen(const QString& datei, const Ebene& L, int nummer, const QString& text);
    // Writes the journal records held back and commits everything written;
    // a failure ends the run before its end block.
    void festschreiben(const QString& datei);
    void starten(QString& importDatei, const QString& logDatei, bool& abgelehnt, qint32& gelesenSätze);
    void ebeneBearbeiten();
    Leseende dateiLesen(Ebene& L);
    bool einbinden(Ebene& L, const QString& zeile, qint64 zeilenStart);
    void musterAuflösen();
    void dateiEnde(bool bisZumEnde);
    // True while a level below `bis` has records of its own or a pending
    // group completion: the journal records of the files it includes then
    // wait for its own, so that a crash cannot keep half of it.
    bool einheitOffen(int bis) const;
    void journalNachholen();
    void fehlerBehandeln(int nummer, const QString& text);
    void beenden(qint32& gelesenSätze);

    Ebene& neueEbene();
    void ebeneSchließen(Ebene& e);
    // The level is done: the next file of its wildcard takes its place, or
    // the level below goes on.
    void ebeneEntfernen();
    // The level goes with the files of its wildcard still to be read.
    void ebeneVerwerfen();
    void geschwisterÖffnen(Ebene& e, std::unique_ptr<Geschwister> g);
    void satzImportieren(Ebene& L);
    void fortschritt(double prozent, const QString& text);
    double anteil(Ebene& L, qint64 position);
    void wartenBisNach(double zeitpunkt);

    server::Session& m_session;
    server::ObjektFabrik& m_fabrik;
    ImportJournal& m_journal;
    ImportMeldungen& m_meldungen;
    Fortschrittsanzeige* m_anzeige;
    const bool m_vollerImport;
    Laufbeobachter* m_beobachter = nullptr;
    bool m_vorschau = false;
    int m_satzZeile = 0;     // header line of the record being collected
    int m_fehlerZeile = 0;   // line a fault belongs to while a record is imported
    QString m_satzDatei;     // import name of the file whose record is imported

    std::vector<Ebene> m_ebenen;
    int m_tiefe = 0;
    bool m_gruppenModus = false;
    Wert m_optionen;
    std::vector<QString> m_puffer;
    int m_anzahl = 0;
    bool m_kopfGesehen = false;
    bool m_identSammeln = true;
    std::vector<Identwert> m_identWerte;
    QString m_status;
    bool m_ohneReparatur = false;                // the fault is no server's: nothing to repair
    QSet<QString> m_reparierteStellen;           // file and position of each repair
    QHash<QString, int> m_reparaturenJeDatei;

    std::unique_ptr<File> m_protokollDatei;
    std::unique_ptr<ProtokollPuffer> m_protokoll;
    std::shared_ptr<server::KlassenObjekt> m_objektTyp;
    std::shared_ptr<server::KlassenObjekt> m_nummernkreis;
    std::unique_ptr<Satzimport> m_satz;
};

} // namespace stammlader::import
