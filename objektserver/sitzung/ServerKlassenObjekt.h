#pragma once

#include "Filter.h"
#include "KlassenObjekt.h"
#include "ServerSession.h"
#include "Werte.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stammlader::objektserver {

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
    void UpdateVorschauen(server::Satzbeobachter& beobachter) override;
    void CloseRecordSet() override;
    void CloseObject() override;

    Wert FeldLesen(const QString& feld, const QString& klausel) override;
    Wert RecordSetLesen(const Wert& felder, const QString& klausel) override;
    void Import(Wert& zeilen, Wert& optionen) override;

    Wert ObjektIdentifikationsFelder() override;
    Wert ObjektKennung() override;
    Wert ObjektKriterien() override;

    // A walk that reads only these fields (by position in the class): the
    // cursor converts no other column, and Feld, Edit and AddNew of the
    // record set refuse what would need one. Empty: every field.
    void nurFelderLesen(std::vector<bool> felder)
    {
        m_nurFelder = std::move(felder);
        m_auswahl.clear();   // their SELECTs name other columns
    }
    // The current record's value of the field at this position, as Feld
    // gives it but without a copy: valid until the cursor moves. The record
    // is in memory already, so the session is not asked again.
    const Wert& feldAn(size_t feld);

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
    enum class Modus { Keiner, Neu, Ändern };
    using Zeile = std::vector<Wert>;                      // one value per field of the class
    using TeilZeile = std::vector<std::optional<SqlWert>>;

    Speicher& sp() const;
    QString ordnung(const FilterForm& form) const;   // the ORDER BY of a statement of the form
    bool vergleicheKennung(const FilterForm& form) const;   // the form's condition: every identification field "="
    void bereit() const;
    void nurFür(const char* klasse, const char* operation) const;
    void nurLesend() const;   // refuses a write while only some fields are read
    void seiteLaden();
    void gefundenMerken(qint64 nummer);   // the object memory found is the current record
    void ungelesenLesen();   // the current record's fields that were not read yet
    bool ungelesen(size_t feld) const { return !m_neu && !m_ungelesen.empty() && m_ungelesen[feld]; }
    void schlüsselSpaltenWählen();
    QString leseSpalten() const;   // the SELECT list of the cursor
    Datenbank::PlatzHalter folgeAuswahl();    // the page after m_schluessel
    int schlüsselBinden(Anweisung& a, int p) const;
    void schlüsselLesen(Anweisung& a);
    void verschobenMerken(const QByteArray& form, qint64 nummer);
    Zeile* aktuell();   // the record Feld reads; null when there is none
    Datenbank::PlatzHalter auswahl(const FilterForm& form, int zweck, const std::function<QString()>& bauen);
    Zeile zeileLesen(Anweisung& a) const;
    void zeileLesen(Anweisung& a, Zeile& z) const;   // into a row of the class's width
    Wert spalteLesen(const FeldDef& f, const Anweisung& a, int spalte) const;
    // A copy of its own of a long text that may point into a record line.
    Wert eigenerWert(Wert w) const;
    Wert alsWert(const FeldDef& f, const SqlWert& w) const;
    bool gleich(const FeldDef& f, const SqlWert& neu, const Wert& gespeichert) const;
    // The fields Update writes, marked in m_form, their values in m_werte:
    // every one given, on a stored record only those that differ from it.
    void felderWählen(const Zeile* vorher);
    // A value as a preview shows it: a reference by the object it names.
    Wert anzeigeWert(const FeldDef& f, const Wert& w);
    qint64 teilZeilen(const TeilDef& teil, qint64 nummer);
    QByteArray teilEinfügen(const TeilDef& teil, const TeilZeile& zeile) const;
    void neueZeilenSchreiben(AnweisungsPlatz* einfügen, qint64 nummer);
    // teil: the part a line belongs to, for the error text; null for the class itself
    SqlWert feldWert(const FeldDef& f, QStringView text, const TeilDef* teil) const;
    QString ort(const TeilDef* teil) const;
    void setzen(const char* feld, SqlWert wert);
    bool existiert(qint64 nummer);
    void cursorSchreiben(Anweisung& a);
    const SqlWert& gemeinsam(const SqlWert& wert) const;
    void kennungMerken(const QByteArray& form, qint64 nummer);   // a written record's identification for memory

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
    QHash<QPair<quint64, int>, Datenbank::PlatzHalter> m_auswahl;
    QHash<QByteArray, Datenbank::PlatzHalter> m_einfügen;   // by the fields written
    // The entry the last INSERT took: entries are added only where it is looked up.
    Datenbank::PlatzHalter* m_einfügenZuletzt = nullptr;
    std::string m_einfügenForm;
    QHash<QByteArray, Datenbank::PlatzHalter> m_ändern;
    QHash<QByteArray, Datenbank::PlatzHalter> m_ändernFallsAnders;   // unread fields: the storage compares
    QByteArray m_form;                   // kept between writes to spare allocations
    std::vector<const SqlWert*> m_werte;
    std::vector<const SqlWert*> m_kennungsWerte;   // kept between writes to spare allocations
    struct NeueZeilen {   // a new object's rows for the storage, and what they point to
        std::vector<NeueZeile> zeilen;
        std::vector<SqlWert> zahlen;   // the numbers and positions the rows point to
        std::vector<Datenbank::PlatzHalter> halter;
    } m_neueZeilen;
    std::vector<std::pair<size_t, std::optional<SqlWert>>> m_importFelder;   // none: the stored value stands

    // cursor
    bool m_offen = false;
    Datenbank::PlatzHalter m_auswahlPlatz;   // SELECT ... LIMIT ? OFFSET ?
    std::vector<SqlWert> m_parameter;    // of the condition, which is not kept
    FilterForm m_cursorForm;             // SQL of the open condition, without its values
    // Pages after the first start behind the last row read (its order values
    // and number) rather than at an offset, so a walk reads each row once.
    bool m_nachSchlüssel = false;
    std::vector<Sortierung> m_schlüsselSpalten;   // the order up to and including "Nummer"
    std::vector<SqlWert> m_schlüssel;   // of the last row read; empty before the first page
    QSet<qint64> m_verschoben;           // rows of this walk that an Edit moved in the order
    qint64 m_seitenAnfang = 0;           // offset of m_seite[0] when paging by offset
    qint64 m_seitenGröße = 0;            // rows the next page after the first reads
    std::vector<Zeile> m_seite;
    std::vector<Zeile> m_freieZeilen;    // rows of the last page, whose room the next one reuses
    size_t m_index = 0;
    bool m_seiteVoll = false;            // the last page read was full: more may follow
    // The record just added; current until the cursor moves. It keeps its
    // room when it is dropped, since every new record needs one.
    struct NeuerSatz {
        Zeile zeile;
        bool da = false;
        explicit operator bool() const { return da; }
        Zeile& operator*() { return zeile; }
        void reset()
        {
            da = false;
            // a long value is not held until the next new record
            for (Wert& w : zeile)
                if (w.istText() && w.textRef().size() > 4096)
                    w = Wert();
        }
        // The row with the class's width; the caller sets every field.
        Zeile& belegen(size_t felder)
        {
            zeile.resize(felder);
            da = true;
            return zeile;
        }
    } m_neu;
    // Fields of the one record of m_seite that were not read: memory found
    // the object by its identification. Empty: every field was read.
    std::vector<bool> m_ungelesen;
    std::vector<bool> m_nurFelder;   // see nurFelderLesen

    // pending record of AddNew / Edit
    Modus m_modus = Modus::Keiner;
    std::vector<std::optional<SqlWert>> m_änderungen;
    std::vector<std::optional<std::vector<TeilZeile>>> m_teile;   // per part: replacement rows
    // Record lines that long pending or current values point into, kept
    // until the record set closes; Feld hands out copies of such values.
    std::vector<Wert> m_zeilenHalter;

    QString m_stringref;
    bool m_noDestroy = false;
};

} // namespace stammlader::objektserver
