#pragma once

#include <QString>
#include <QStringList>

namespace stammlader::server {
class Session;
}

namespace stammlader::app {

// The steps a run calls, each behind a small interface so the sequence can be
// driven by doubles in tests and by the real steps in the programs.

// Connection and login.
class Verbindung {
public:
    virtual ~Verbindung();
    // True when the run state's Session is logged on.
    virtual bool ServerVerbinden() = 0;
};

// Registration of the delivery in the server and the two closing server steps.
class Registrierung {
public:
    virtual ~Registrierung();
    virtual bool EinstellungsTypKomplettLöschen() = 0;
    virtual bool WriteEingelesenAm() = 0;
    virtual void StatusPrüfenAktivieren() = 0;
    virtual void VerfahrenÜbersetzen() = 0;
};

// The import interpreter with its result lists and the journal summary.
class Importdienst {
public:
    virtual ~Importdienst();
    // True when the script ran, false when it was declined (already imported,
    // no script). Faults of the import itself arrive as exceptions.
    virtual bool ImportDurchführen(server::Session& session, const QString& importDatei,
                                   const QString& logDatei, bool& vollerImport) = 0;
    virtual qint32 GelesenSätze() const = 0;
    virtual void GelesenSätzeSetzen(qint32 anzahl) = 0;
    virtual int FehlerAnzahl() const = 0;
    virtual int HinweisAnzahl() const = 0;
    virtual QString FehlerlisteText() const = 0;
    virtual QString HinweislisteText() const = 0;
    // Journal summary line of a script.
    virtual QString ImportErgebnis(const QString& datei) = 0;
    // Journal lines of a script: the list's entries from index 1 on.
    virtual QStringList ImportDetails(const QString& datei) = 0;
    virtual void ErgebnislistenLeeren() = 0;
    // Walks the script as ImportDurchführen would, with its decisions, and
    // writes nothing (the protocol goes to logDatei, which the caller throws
    // away). True when the run would carry the script out.
    virtual bool VorschauDurchführen(server::Session& session, const QString& importDatei, const QString& logDatei,
                                     bool vollerImport);
};

} // namespace stammlader::app
