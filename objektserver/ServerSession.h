#pragma once

#include "KlassenObjekt.h"
#include "Netzweg.h"
#include "ObjektFabrik.h"
#include "Session.h"
#include "Speicher.h"
#include "Filter.h"
#include "Werte.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stammlader::objektserver {

// What a session shares with the class objects it created: the store and
// whether the session is logged on.
struct SitzungsZustand {
    std::shared_ptr<Speicher> speicher;
    bool angemeldet = false;
    void pruefen() const;   // raises the server error when not logged on
};

// The server session ("quiLOGAComServer.Session") of the embedded server.
class ServerSession final : public server::Session {
public:
    explicit ServerSession(const QString& datenbankPfad);
    ServerSession(const QString& ort, Speicherart art);
    ~ServerSession() override;

    QString KlassenName() const override { return QStringLiteral("Session"); }
    bool SessionAnmelden(const QString& benutzer, const QString& passwort, const QString& programm) override;
    QString SessionId() override { return m_sessionId; }
    QString Version() override;
    QString PatchlevelErmitteln() override;
    QString NutzerBereich() override;
    std::shared_ptr<server::KlassenObjekt> CreateObject(const QString& klasse) override;
    std::shared_ptr<server::KlassenObjekt> CreateObject(const QString& klasse, bool zweites, bool& proxy) override;
    void SessionAbmelden() override;
    bool ImportSperren() override;
    void ImportFreigeben() override;
    QString ImportSperreInhaber() override;
    void Festschreiben() override;
    qint64 JournalGeschrieben() override;
    qint64 JournalDauerhaft() override;
    bool VerbindungBesteht() override;
    QString ServerKennung() override;
    QString ServerOrt() override;

    Speicher& speicher() { return *m_zustand->speicher; }

private:
    std::shared_ptr<SitzungsZustand> m_zustand;
    QString m_sessionId;
    bool m_importSperre = false;
};

// A class object of the embedded server with its record cursor.
class ServerKlassenObjekt final : public server::KlassenObjekt {
public:
    ServerKlassenObjekt(std::shared_ptr<SitzungsZustand> zustand, const KlassenDef& klasse);
    ~ServerKlassenObjekt() override;

    QString KlassenName() const override { return m_klasse.name; }
    QString Klasse() const override { return m_klasse.name; }

    void OpenRecordSet(const QString& bedingung) override;
    bool Eof() override;
    void MoveFirst() override;
    void MoveNext() override;
    Wert Feld(const QString& name) override;
    void AddNew() override;
    void Edit() override;
    void Update() override;
    void CloseRecordSet() override;
    void CloseObject() override;

    Wert FeldLesen(const QString& feld, const QString& klausel) override;
    Wert RecordSetLesen(const Wert& felder, const QString& klausel) override;
    void Import(Wert& zeilen, Wert& optionen) override;

    Wert ObjektIdentifikationsFelder() override;
    Wert ObjektKennung() override;
    Wert ObjektKriterien() override;

    QString stringref() const override { return m_stringref; }
    void setzeStringref(const QString& ref) override { m_stringref = ref; }
    void setzeNoDestroy(bool wert) override { m_noDestroy = wert; }

    void VerfahrenAlleÜbersetzen() override;
    void EinstellungsTypSchreiben(server::EinstellungsTypSchreibenArgumente& argumente) override;
    void EinstellungsTypLesen(server::EinstellungsTypLesenArgumente& argumente) override;
    void Delete(const server::DeleteArgumente& argumente) override;
    void DauerauftragSchreiben(const server::DauerauftragSchreibenArgumente& argumente) override;
    void ImportProtokollSchreiben(const server::ImportProtokollSchreibenArgumente& argumente) override;
    bool NummernkreisReparieren() override;

private:
    enum class Modus { Keiner, Neu, Aendern };
    using Zeile = std::vector<Wert>;                      // one value per field of the class
    using TeilZeile = std::vector<std::optional<SqlWert>>;

    Speicher& sp() const;
    void bereit() const;
    void nurFuer(const char* klasse, const char* operation) const;
    void seiteLaden();
    void schluesselSpaltenWaehlen();
    Datenbank::Platz& folgeAuswahl();    // the page after m_schluessel
    int schluesselBinden(Anweisung& a, int p) const;
    void schluesselLesen(Anweisung& a);
    void verschobenMerken(const QByteArray& form, qint64 nummer);
    Zeile* aktuell();   // the record Feld reads; null when there is none
    void cacheAbgleichen();
    Datenbank::Platz& auswahl(const FilterForm& form, int zweck, const std::function<QString()>& bauen);
    Zeile zeileLesen(Anweisung& a) const;
    Wert alsWert(const FeldDef& f, const SqlWert& w) const;
    bool gleich(const FeldDef& f, const SqlWert& neu, const Wert& gespeichert) const;
    // teil: the part a line belongs to, for the error text; null for the class itself
    SqlWert feldWert(const FeldDef& f, QStringView text, const TeilDef* teil) const;
    QString ort(const TeilDef* teil) const;
    void setzen(const char* feld, SqlWert wert);
    bool existiert(qint64 nummer);
    void cursorSchreiben(Anweisung& a);
    const SqlWert& gemeinsam(const SqlWert& wert) const;
    void kennungMerken(const QByteArray& form);   // a written record's identification for the index

    std::shared_ptr<SitzungsZustand> m_zustand;
    const KlassenDef& m_klasse;
    bool m_sofort;   // every write commits at once
    bool m_istKreis;  // the number ranges themselves
    bool m_istJournal;   // the import journal: its records end a unit of writes
    bool m_lokal;   // look-ups by identification may be answered from the server's index
    std::vector<const FeldDef*> m_kennungsFelder;
    std::vector<size_t> m_kennungsIndexe;
    QString m_kennungsBedingung;
    QString m_spalten;
    // SQL texts by the shape of the statement
    FilterLeser m_filter;
    // SELECT texts by clause form and purpose (-1: the record cursor, else the field read)
    QHash<QPair<quint64, int>, Datenbank::Platz*> m_auswahl;
    QHash<QByteArray, Datenbank::Platz*> m_einfuegen;   // by the fields written
    QHash<QByteArray, Datenbank::Platz*> m_aendern;
    QByteArray m_form;                   // kept between writes to spare allocations
    std::vector<const SqlWert*> m_werte;
    std::vector<std::pair<size_t, std::optional<SqlWert>>> m_importFelder;   // none: the stored value stands

    // cursor
    bool m_offen = false;
    Datenbank::Platz* m_auswahlPlatz = nullptr;   // SELECT ... LIMIT ? OFFSET ?
    QByteArray m_auswahlSql;
    quint64 m_generation = 0;                     // of the connection's cache places kept here
    std::vector<SqlWert> m_parameter;    // of the condition, which is not kept
    FilterForm m_cursorForm;             // SQL of the open condition, without its values
    // Pages after the first start behind the last row read (its order values
    // and number) rather than at an offset, so a walk reads each row once.
    bool m_nachSchluessel = false;
    std::vector<Sortierung> m_schluesselSpalten;   // the order up to and including "Nummer"
    std::vector<SqlWert> m_schluessel;   // of the last row read; empty before the first page
    QSet<qint64> m_verschoben;           // rows of this walk that an Edit moved in the order
    qint64 m_seitenAnfang = 0;           // offset of m_seite[0] when paging by offset
    std::vector<Zeile> m_seite;
    size_t m_index = 0;
    bool m_seiteVoll = false;            // the last page read was full: more may follow
    std::optional<Zeile> m_neu;          // the record just added; current until the cursor moves

    // pending record of AddNew / Edit
    Modus m_modus = Modus::Keiner;
    std::vector<std::optional<SqlWert>> m_aenderungen;
    std::vector<std::optional<std::vector<TeilZeile>>> m_teile;   // per part: replacement rows
    // Record lines that long pending or current values point into, kept
    // until the record set closes; Feld hands out copies of such values.
    std::vector<Wert> m_zeilenHalter;

    QString m_stringref;
    bool m_noDestroy = false;
};

// Creates the server session by its program identifier; hands every other
// identifier to the next factory, or fails as the platform does.
class ServerObjektFabrik final : public server::ObjektFabrik {
public:
    // An empty path means the server named by DEXTRION_SERVER_DB, or
    // $XDG_DATA_HOME/dextrion/server.db when that is not set.
    // The database may also be a postgresql:// URI. "QDXProxy.CorbaClient"
    // and "QDXProxy.Session" are the network way to a PostgreSQL server.
    explicit ServerObjektFabrik(QString datenbankPfad = {}, std::shared_ptr<server::ObjektFabrik> weiter = {});
    std::shared_ptr<Objekt> Erzeugen(const QString& programmId) override;
    static QString StandardPfad();

private:
    QString m_pfad;
    std::shared_ptr<server::ObjektFabrik> m_weiter;
    std::shared_ptr<NetzZiel> m_netz = std::make_shared<NetzZiel>();
};

} // namespace stammlader::objektserver
