#pragma once

#include "Aenderungsliste.h"
#include "ImportMeldungen.h"
#include "Laufbericht.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace stammlader::app {

// The objects of a preview of changes on their way to the report: one JSON
// object per line in a temporary file of the user's alone, so that a
// million of them cost disk, not memory.
class Änderungsstrom {
public:
    Änderungsstrom();   // raises Fehler when there is no temporary file
    ~Änderungsstrom();
    Änderungsstrom(const Änderungsstrom&) = delete;
    Änderungsstrom& operator=(const Änderungsstrom&) = delete;

    void Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen);
    qint64 Anzahl() const { return m_anzahl; }
    // Hands the objects on in their order, one per call without a line end.
    void Ausgeben(const std::function<void(QByteArrayView objekt)>& ziel);

private:
    std::unique_ptr<QTemporaryFile> m_datei;
    qint64 m_anzahl = 0;
    QString m_fehler;   // why a write failed
};

// One object of a preview of changes as the report holds it: compact JSON
// in UTF-8, every text without a secret.
QByteArray ÄnderungAlsJson(const QString& importName, const server::Satzvorschau& satz, bool verglichen);

// What the machine-readable report of a run holds.
struct Berichtsdaten {
    QString programmVersion;
    QString benutzer;             // login name and host name the journal records of the run name
    QString rechner;
    QStringList argumente;        // as given; secrets are masked when written
    bool vorschau = false;
    QDateTime beginn;
    QDateTime ende;
    QString serverName;
    QString serverProtokoll;
    QString serverVersion;
    QString serverWeg;            // "netz", "lokal"; empty: no logon
    QString serverKennung;        // the identity of the server reached
    QString netzwegGrund;         // why the network way failed; empty: it did not
    QString status;               // the status line at the end
    int exitcode = 2;
    qint32 gelesenSätze = 0;      // the interpreter's count; -1, -2 for its declines
    std::vector<import::Dateiergebnis> dateien;
    import::ImportMeldungen meldungen;
    // A preview of changes (--aenderungen): each file's figures by
    // case-folded import name and the objects; the report then holds
    // "aenderungen" in each file and the objects at its end.
    bool mitÄnderungen = false;
    QHash<QString, import::Änderungszahlen> änderungszahlen;
    Änderungsstrom* änderungen = nullptr;   // not owned; none: an empty list
};

// "importiert", "bereits_importiert", "mit_fehlern" or "nicht_ausgefuehrt".
QString Ausgang(const Berichtsdaten& daten);

// Every text in it has its secrets masked (GeheimnisseVerbergen).
QJsonObject BerichtAlsJson(const Berichtsdaten& daten);

// Writes the report as UTF-8 JSON through a temporary file that is renamed
// into place, so a reader never sees half a report; mode 0600, like the
// protocol. The objects of a preview of changes are copied into it as they
// stand in their stream. Raises Fehler when the file cannot be written.
void BerichtSchreiben(const QString& pfad, const Berichtsdaten& daten);

} // namespace stammlader::app
