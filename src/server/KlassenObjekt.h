#pragma once

#include "Argumente.h"
#include "Satzvorschau.h"
#include "Wert.h"

#include <QString>

namespace stammlader::server {

// A class object of the object server: one per server class, with a record
// cursor. The operations every class has are pure; the class-specific ones
// raise error 438 on a class that lacks them, as a call by name would.
class KlassenObjekt : public Objekt {
public:
    // The server class this object stands for ("Verfahren", "ImportProtokoll", ...).
    virtual QString Klasse() const = 0;

    // Cursor on the first record matching the condition (no "WHERE"); empty: all.
    virtual void OpenRecordSet(const QString& bedingung = QString()) = 0;
    virtual bool Eof() = 0;   // the server's EOF property
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    // Value of the current or just stored record.
    virtual Wert Feld(const QString& name) = 0;
    virtual void AddNew() = 0;
    virtual void Edit() = 0;
    virtual void Update() = 0;
    // What Update would write for the pending record, told to the observer
    // instead of written: nothing is stored, no number drawn, and the
    // pending record is gone as after Update.
    virtual void UpdateVorschauen(Satzbeobachter& beobachter);
    virtual void CloseRecordSet() = 0;
    virtual void CloseObject() = 0;

    // First match's value for a clause beginning "WHERE "; empty when none.
    virtual Wert FeldLesen(const QString& feld, const QString& klausel) = 0;
    // Field list 1..m and clause → records 1..n, each a list of fields 1..m.
    virtual Wert RecordSetLesen(const Wert& felder, const QString& klausel) = 0;
    // Fills the current record from a record's lines (index 0 the class header).
    virtual void Import(Wert& zeilen, Wert& optionen) = 0;

    virtual Wert ObjektIdentifikationsFelder() = 0;   // texts 1..n
    virtual Wert ObjektKennung() = 0;                 // element 0: key field name
    virtual Wert ObjektKriterien() = 0;               // (names from 0, types, pair lists)

    virtual QString stringref() const = 0;
    virtual void setzeStringref(const QString& ref) = 0;
    virtual void setzeNoDestroy(bool wert) = 0;

    virtual void VerfahrenAlleÜbersetzen();
    virtual void EinstellungsTypSchreiben(EinstellungsTypSchreibenArgumente& argumente);
    virtual void EinstellungsTypLesen(EinstellungsTypLesenArgumente& argumente);
    virtual void Delete(const DeleteArgumente& argumente);
    virtual void DauerauftragSchreiben(const DauerauftragSchreibenArgumente& argumente);
    virtual void ImportProtokollSchreiben(const ImportProtokollSchreibenArgumente& argumente);
    virtual bool NummernkreisReparieren();
};

} // namespace stammlader::server
