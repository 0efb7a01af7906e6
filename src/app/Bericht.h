#pragma once

#include "ImportMeldungen.h"
#include "Laufbericht.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace stammlader::app {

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
};

// "importiert", "bereits_importiert", "mit_fehlern" or "nicht_ausgefuehrt".
QString Ausgang(const Berichtsdaten& daten);

// Every text in it has its secrets masked (GeheimnisseVerbergen).
QJsonObject BerichtAlsJson(const Berichtsdaten& daten);

// Writes the report as UTF-8 JSON through a temporary file that is renamed
// into place, so a reader never sees half a report; mode 0600, like the
// protocol. Raises Fehler when the file cannot be written.
void BerichtSchreiben(const QString& pfad, const Berichtsdaten& daten);

} // namespace stammlader::app
