#pragma once

#include "Katalog.h"
#include "Datenbank.h"
#include "KennungsIndex.h"

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <map>
#include <memory>

namespace stammlader::objektserver {

// The store of one server: its database connection, meta data and class
// catalogue. Shared by a session and every class object it creates.
class Speicher {
public:
    static constexpr int SchemaVersion = 4;
    // Large groups: every commit rewrites the pages it dirtied (an index
    // filled in scattered order has dirty pages all over), so fewer commits
    // write far fewer bytes.
    static constexpr int kGruppenGröße = 200000;
    static constexpr int kGruppenDauerMs = 30000;

    // Creates the server database or adds the catalogue's new classes and
    // fields. An empty catalogue adds nothing but the built-in classes.
    static void Anlegen(const QString& pfad, const QByteArray& katalogJson, const QString& servicePasswort);

    // Opens an existing server: a database file, or a PostgreSQL server
    // named by a postgresql:// URI (or, with the kind given, a connection
    // text). Raises a server error when there is none.
    explicit Speicher(const QString& ort);
    Speicher(const QString& ort, Speicherart art);
    ~Speicher();

    Datenbank& db() { return *m_db; }
    const Katalog& katalog() const { return m_katalog; }
    const QString& pfad() const { return m_pfad; }   // without any secret

    QString meta(const QString& schlüssel);
    // The server's identity, made when it is created; the same through
    // every way that reaches it.
    QString kennung() { return meta(QStringLiteral("kennung")); }
    void setzeMeta(const QString& schlüssel, const QString& wert);

    // Writes of the record cursor are grouped: a group transaction opens at
    // the first write and ends only where a unit of work ends, that is after
    // journal records (einheitEnde), once the group holds gruppenGroesse
    // writes or is gruppenDauerMs old; and always with bestaetigen() (every
    // class-specific write, logoff, close). The commit itself waits for the
    // next write that is not a journal record, so journal records written
    // one after the other stay in one unit. A delivery file's records and
    // its journal record are thus committed together: a crash loses whole
    // files since the last commit, never part of one, and never leaves a
    // journal record without its records. gruppenGroesse 0 commits every
    // write; DEXTRION_SCHREIBGRUPPE sets gruppenGroesse for a server.
    void setzeGruppe(int gruppenGröße, int gruppenDauerMs);
    // Opens the group; with einheitFortsetzen (a journal record) a group
    // that is due stays open.
    void schreibAnfang(bool einheitFortsetzen = false);
    void schreibEnde();   // counts one write; commits at once when grouping is off
    void einheitEnde();   // a journal record was written: commits when the group is full
    // Commits the open group. Raises when that fails, or when the
    // connection gave up before; the group is then rolled back whole.
    void bestätigen();
    void verwerfen();     // rolls the open group back
    // Journal records written so far, and how many of them are known to be
    // durable: the first dauerhafteEinheiten() of them are stored, the rest
    // is lost if the open group fails.
    qint64 einheiten() const { return m_einheiten; }
    qint64 dauerhafteEinheiten();

    // The next number of the class's number range; fails with a clear error
    // when the range lags behind the stored numbers.
    qint64 nummerZiehen(const KlassenDef& klasse);
    // Moves every lagging counter past the highest stored number. Inside an
    // open write group the repair is part of it; otherwise it commits at once.
    bool nummernkreiseReparieren();
    // Counters drawn inside the open transaction live in memory; they are
    // written before the commit and before anyone reads the number ranges.
    void nummerZurück(const KlassenDef& klasse);
    void zählerSchreiben();
    void zählerVergessen();

    // While this connection holds the import lock no other run writes, so
    // on a storage across the network the identification values of a class
    // are loaded once and kept as fingerprints: a look-up by identification
    // that misses needs no round trip. An embedded storage keeps them only
    // for a class that was empty at its first look-up. Null: ask the storage.
    void importSperreGehalten(bool gehalten);
    KennungsIndex* kennungsIndex(const KlassenDef& klasse);
    // The index can no longer vouch for every object of the class.
    void kennungsIndexVerwerfen(const KlassenDef& klasse);
    // Whether every object of the class is one this run created: the import
    // lock is held and the class's index began empty and still holds. Such
    // objects' rows may travel in a stream of the storage (Datenbank::neueZeilen).
    bool nurEigeneObjekte(const KlassenDef& klasse);

private:
    struct Kennungen {
        std::unique_ptr<KennungsIndex> index;   // null: the storage answers
        bool leerBegonnen = false;   // made from a class without objects
    };
    std::map<QString, Kennungen> m_kennungen;
    bool m_importSperre = false;
    std::unique_ptr<KennungsIndex> kennungenLaden(const KlassenDef& klasse);
    std::unique_ptr<Datenbank> m_db;
    Katalog m_katalog;
    QString m_pfad;
    int m_gruppenGröße = kGruppenGröße;
    int m_gruppenDauerMs = kGruppenDauerMs;
    int m_gruppenAnzahl = 0;
    bool m_gruppeFällig = false;   // a unit ended in a full group: commit before the next write
    QElapsedTimer m_gruppenZeit;
    qint64 m_einheiten = 0;
    qint64 m_dauerhaft = 0;
    quint64 m_wechsel = 0;   // group changes made; the storage tells how many committed
    std::deque<std::pair<quint64, qint64>> m_wechselOffen;   // change, journal records it covers
    qint64 m_abbruchNach = 0;   // crash trials: the event at which the process kills itself
    qint64 m_ereignisse = 0;
    void ereignis();
    void gruppeBeginnen(bool zählerBehalten = false);   // counters, size and age of a new write group
    std::map<QString, qint64> m_zähler;
    std::map<QString, qint64> m_grenze;   // by class: the first stored number above its counter
    std::map<QString, bool> m_zählerGeändert;
    std::map<QString, qint64> m_nächste;   // by class without a number range: the last number drawn
};

} // namespace stammlader::objektserver
