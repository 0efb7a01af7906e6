#pragma once

#include "Katalog.h"
#include "Sqlite.h"

#include <QElapsedTimer>
#include <QString>

#include <map>
#include <memory>

namespace stammlader::objektserver {

// The store of one server: its database connection, meta data and class
// catalogue. Shared by a session and every class object it creates.
class Speicher {
public:
    static constexpr int SchemaVersion = 1;

    // Creates the server database or adds the catalogue's new classes and
    // fields. An empty catalogue adds nothing but the built-in classes.
    static void Anlegen(const QString& pfad, const QByteArray& katalogJson, const QString& servicePasswort);

    // Opens an existing server; raises a server error when there is none.
    explicit Speicher(const QString& pfad);
    ~Speicher();

    Datenbank& db() { return *m_db; }
    const Katalog& katalog() const { return m_katalog; }
    const QString& pfad() const { return m_pfad; }

    QString meta(const QString& schluessel);
    void setzeMeta(const QString& schluessel, const QString& wert);

    // Writes of the record cursor are grouped: a group transaction opens at
    // the first write and commits after gruppenGroesse writes, after
    // gruppenDauerMs, or whenever bestaetigen() is called (every journal
    // record, every class-specific write, logoff, close). A crash loses at
    // most the open group, never a journal record without its records.
    void setzeGruppe(int gruppenGroesse, int gruppenDauerMs);
    void schreibAnfang();
    void schreibEnde();   // counts one write; commits when the group is full
    void bestaetigen();   // commits the open group
    void verwerfen();     // rolls the open group back

    // The next number of the class's number range; fails with a clear error
    // when the range lags behind the stored numbers.
    qint64 nummerZiehen(const KlassenDef& klasse);
    // Moves every lagging counter past the highest stored number.
    bool nummernkreiseReparieren();
    // Counters drawn inside the open transaction live in memory; they are
    // written before the commit and before anyone reads the number ranges.
    void nummerZurueck(const KlassenDef& klasse);
    void zaehlerSchreiben();
    void zaehlerVergessen();

private:
    std::unique_ptr<Datenbank> m_db;
    Katalog m_katalog;
    QString m_pfad;
    int m_gruppenGroesse = 10000;
    int m_gruppenDauerMs = 1000;
    int m_gruppenAnzahl = 0;
    QElapsedTimer m_gruppenZeit;
    std::map<QString, qint64> m_zaehler;
    std::map<QString, bool> m_zaehlerGeaendert;
};

void VerbindungEinrichten(Datenbank& db);

} // namespace stammlader::objektserver
