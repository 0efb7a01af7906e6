#pragma once

#include "Wert.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace stammlader {
class Mapping;
}

namespace stammlader::server {
class KlassenObjekt;
class ObjektFabrik;
class Session;
struct Satzvorschau;
}

namespace stammlader::import {

class Fortschrittsanzeige;
class ProtokollPuffer;

// The class of the record being collected: what Klassenkopf found for the
// designation of its header.
struct Satzklasse {
    QString bezeichnung;
    std::shared_ptr<server::KlassenObjekt> objekt;
    QStringList identFelder;     // 1..n of the server, here 0..n-1
    QString schlüsselFeld;
};

// An identification value: a piece of the record line it was read from.
// It shares that line, so a huge value is never copied.
struct Identwert {
    QString zeile;
    QStringView wert;   // within zeile
};

// A record kept by the first phase of group mode for the completion.
struct Gruppeneintrag {
    enum class Art { Gespeichert, NachIdentifikation, OhneIdentifikation };
    Art art = Art::Gespeichert;
    QString schlüsselFeld;
    Wert schlüsselWert;          // stored object's key; 0 without identification
    QStringList identFelder;
    std::vector<Identwert> identWerte;
    Wert zeilen;                 // the record's lines, 0 = header
};

// Text before the first ";" in capitals (the whole text without one).
QString TextVorSemikolon(const QString& text);
// Text after the first ";", trimmed, in capitals (the whole text without one).
QString TextNachSemikolon(const QString& text);
// The lines of the first phase: outside group mode all, in group mode those
// before the first dependent part that is not marked ".ADDIFNEW".
Wert Hauptteilzeilen(const Wert& zeilen, bool gruppenModus);

// Writes records into the server: class lookup, find or create by the
// identification values, the protocol line, and the two phases of group mode.
// One object lives for one run of the interpreter with its caches.
class Satzimport {
public:
    Satzimport(server::Session& session, server::ObjektFabrik& fabrik,
               std::shared_ptr<server::KlassenObjekt> objektTyp, ProtokollPuffer& protokoll,
               Fortschrittsanzeige* anzeige);
    ~Satzimport();
    Satzimport(const Satzimport&) = delete;
    Satzimport& operator=(const Satzimport&) = delete;

    // Makes the class of a record header the current record class.
    void Klassenkopf(const QString& kopfzeile);
    const Satzklasse* aktuelleKlasse() const { return m_aktuell; }

    // Imports the record of the first anzahl lines of puffer with the current
    // record class and its identification values. Raises what the server raises.
    void DatensatzImportieren(const std::vector<QString>& puffer, int anzahl, const std::vector<Identwert>& identWerte,
                              const Wert& optionen, bool gruppenModus, bool revisionErledigt, qint32& neu,
                              qint32& geändert);

    // One condition: field + "=" + the value as a literal of the field's type.
    QString KriteriumBilden(const QString& feld, const QString& wert, const QString& bezeichnung,
                            server::KlassenObjekt& objekt);

    // The second phase for every kept record of the group.
    void GruppeAbschließen(const Wert& optionen, double basis, double spanne, const QString& importName);
    void GruppeLeeren() { m_gruppe.clear(); }

    // A preview: each record is looked up and handed to the server's Import,
    // which checks every line, but nothing is stored and nothing completed.
    void setzeVorschau(bool vorschau) { m_vorschau = vorschau; }
    int gruppenAnzahl() const { return int(m_gruppe.size()); }
    // A preview of changes: told for each record what the server's Update
    // would do with it. verglichen is false where the server could not
    // compare the fields: the object is one an earlier record of the
    // delivery creates, or the record names such an object. Empty: the
    // preview checks the records only.
    using Änderungsmelder = std::function<void(const server::Satzvorschau& satz, bool verglichen)>;
    void setzeÄnderungsmelder(Änderungsmelder melder) { m_melder = std::move(melder); }

private:
    struct Kriterien;
    const Kriterien& kriterien(const QString& bezeichnung, server::KlassenObjekt& objekt);
    void kriteriumAnhängen(QString& aus, const QString& feld, QStringView wert, const QString& bezeichnung,
                           server::KlassenObjekt& objekt);
    QString bedingung(const QStringList& felder, const std::vector<Identwert>& werte, const Satzklasse& klasse);
    void fortschritt(double prozent, const QString& text);

    server::Session& m_session;
    server::ObjektFabrik& m_fabrik;
    std::shared_ptr<server::KlassenObjekt> m_objektTyp;
    ProtokollPuffer& m_protokoll;
    Fortschrittsanzeige* m_anzeige;

    // Keyed without regard to case; values point into m_klassen.
    std::unique_ptr<Mapping> m_klassenCache;
    std::vector<std::unique_ptr<Satzklasse>> m_klassen;
    std::unique_ptr<Mapping> m_kriterienCache;
    std::vector<std::unique_ptr<Kriterien>> m_kriterien;
    QString m_letzteBezeichnung;
    const Kriterien* m_letzteKriterien = nullptr;
    const Satzklasse* m_aktuell = nullptr;
    // The current record's own designation: the cache finds the class without
    // regard to case, the record keeps its spelling.
    QString m_bezeichnung;
    std::vector<Gruppeneintrag> m_gruppe;
    bool m_vorschau = false;
    // What a preview would have created: conditions by class, and the values
    // of their identification fields, which a later record may name. Kept as
    // fingerprints, so a first import of millions of records costs some
    // megabytes here rather than a copy of every key.
    QSet<size_t> m_vorschauNeu;
    QSet<size_t> m_vorschauWerte;
    Änderungsmelder m_melder;

    void vorschauPrüfen(const Satzklasse& klasse, Wert& zeilen, const std::vector<Identwert>& identWerte,
                        const Wert& optionen, bool gruppenModus, qint32& neu, qint32& geändert);
};

} // namespace stammlader::import
