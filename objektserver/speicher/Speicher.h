#pragma once

#include "Katalog.h"
#include "Datenbank.h"
#include "KennungsIndex.h"
#include "Nummernkarte.h"

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <limits>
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
    // write far fewer bytes. By default a group grows with what the
    // connection has committed: a commit then rewrites at most about as many
    // pages as the writes since the last one dirtied, so all commits of a
    // large import rewrite an index only a few times over, not once per
    // 200,000 writes. The age bound keeps what a crash loses to 30 seconds.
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
    // write; DEXTRION_SCHREIBGRUPPE sets gruppenGroesse for a server. A size
    // set either way is fixed; the default one grows (kGruppenGröße).
    void setzeGruppe(int gruppenGröße, int gruppenDauerMs);
    // Writes a group holds before a journal record ends it.
    qint64 gruppenGrenze() const;
    // Opens the group; with einheitFortsetzen (a journal record) a group
    // that is due stays open.
    void schreibAnfang(bool einheitFortsetzen = false);
    void schreibEnde();   // counts one write; commits at once when grouping is off
    // Reads of a run that holds the import lock run inside its write group,
    // which they open when none is: a storage that would start a
    // transaction for every statement (the embedded one) then takes its
    // locks once, not at each look-up. Never commits a group that is due.
    void lesenAnfang();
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
    // what a look-up by identification found stays true, and memory may
    // answer it. A class that is empty at its first look-up receives only
    // the objects this run creates: their values are kept, and a miss needs
    // no read. On a storage across the network a class that has objects is
    // asked one look-up at a time until the look-ups would have paid for
    // reading the whole class (a 128th of its size, 2048 at least); then its
    // identification values and object numbers are read once, in slices,
    // and later look-ups need no round trip, found or not.
    void importSperreGehalten(bool gehalten);
    struct Kennungsauskunft {
        enum class Art { Fragen, Fehlt, Gefunden };
        Art art = Art::Fragen;   // Fragen: memory cannot tell, ask the storage
        qint64 nummer = 0;       // of the object found
    };
    // werte: the identification values in the order of the class's identification
    Kennungsauskunft kennungSuchen(const KlassenDef& klasse, const SqlWert* const* werte);
    // A new object of the class written in this group.
    void kennungEintragen(const KlassenDef& klasse, const SqlWert* const* werte, qint64 nummer);
    // Memory can no longer vouch for every object of the class.
    void kennungsIndexVerwerfen(const KlassenDef& klasse);
    // Whether every object of the class is one this run created: the import
    // lock is held and the class's index began empty and still holds. Such
    // objects' rows may travel in a stream of the storage (Datenbank::neueZeilen).
    bool nurEigeneObjekte(const KlassenDef& klasse);

private:
    struct Abdrücke {
        quint64 hoch = 0;   // of the fingerprint index, and the number map's high half
        quint64 tief = 0;   // the number map's low half; only while a map is kept
    };
    struct Kennungen {
        std::vector<const FeldDef*> felder;
        // What memory holds of the class: object numbers by fingerprint, or
        // beyond the map's bound the fingerprints alone, whose absence proves
        // that no object has the values. Answers only once vollständig.
        std::unique_ptr<Nummernkarte> karte;
        std::unique_ptr<KennungsIndex> index;
        bool vollständig = false;
        qint64 fragen = 0;        // look-ups the storage answered
        qint64 schwelle = -1;     // of fragen, at which the class is read; -1: never
        qint64 größe = 0;         // about its objects when first looked up
        bool leerBegonnen = false;   // made from a class without objects
        // The values last looked up and their fingerprints: the object made
        // for them is entered without hashing them again.
        std::vector<SqlWert> zuletzt;
        Abdrücke zuletztAbdrücke;
    };
    // None when the values have no fingerprint.
    static std::optional<Abdrücke> abdrücke(const Kennungen& k, const SqlWert* const* werte);
    // The same, kept as the last values looked up, or taken from there.
    std::optional<Abdrücke> abdrückeMerken(Kennungen& k, const SqlWert* const* werte);
    std::optional<Abdrücke> abdrückeWieder(Kennungen& k, const SqlWert* const* werte);
    std::map<QString, Kennungen> m_kennungen;
    bool m_importSperre = false;
    Kennungen kennungenAnlegen(const KlassenDef& klasse);
    Kennungen* kennungen(const KlassenDef& klasse);   // null without the import lock
    // Reads the class's identification values and numbers, slice by slice.
    void kennungenLaden(const KlassenDef& klasse, Kennungen& k);
    // Enters one object; false when memory can no longer hold the class.
    bool kennungHalten(Kennungen& k, const std::optional<Abdrücke>& a, qint64 nummer);
    void nurAbdrücke(Kennungen& k);   // the number map becomes a fingerprint index
    void kennungenVergessen() { m_kennungen.clear(); }   // after a rollback
    std::unique_ptr<Datenbank> m_db;
    Katalog m_katalog;
    QString m_pfad;
    int m_gruppenGröße = kGruppenGröße;
    int m_gruppenDauerMs = kGruppenDauerMs;
    int m_gruppenAnzahl = 0;
    bool m_gruppeWächst = true;    // the default size: at least what was committed before
    qint64 m_bestätigteSchreibungen = 0;   // writes of the groups committed so far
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
