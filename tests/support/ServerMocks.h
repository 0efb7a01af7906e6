#pragma once

#include "KlassenObjekt.h"
#include "ObjektFabrik.h"
#include "Session.h"

#include <gmock/gmock.h>

namespace stammlader::server {

class MockKlassenObjekt : public KlassenObjekt {
public:
    MOCK_METHOD(QString, KlassenName, (), (const, override));
    MOCK_METHOD(QString, Klasse, (), (const, override));
    MOCK_METHOD(void, OpenRecordSet, (const QString&), (override));
    MOCK_METHOD(bool, Eof, (), (override));
    MOCK_METHOD(void, MoveFirst, (), (override));
    MOCK_METHOD(void, MoveNext, (), (override));
    MOCK_METHOD(Wert, Feld, (const QString&), (override));
    MOCK_METHOD(void, AddNew, (), (override));
    MOCK_METHOD(void, Edit, (), (override));
    MOCK_METHOD(void, Update, (), (override));
    MOCK_METHOD(void, UpdateVorschauen, (Satzbeobachter&), (override));
    MOCK_METHOD(void, CloseRecordSet, (), (override));
    MOCK_METHOD(void, CloseObject, (), (override));
    MOCK_METHOD(Wert, FeldLesen, (const QString&, const QString&), (override));
    MOCK_METHOD(Wert, RecordSetLesen, (const Wert&, const QString&), (override));
    MOCK_METHOD(void, Import, (Wert&, Wert&), (override));
    MOCK_METHOD(Wert, ObjektIdentifikationsFelder, (), (override));
    MOCK_METHOD(Wert, ObjektKennung, (), (override));
    MOCK_METHOD(Wert, ObjektKriterien, (), (override));
    MOCK_METHOD(QString, stringref, (), (const, override));
    MOCK_METHOD(void, setzeStringref, (const QString&), (override));
    MOCK_METHOD(void, setzeNoDestroy, (bool), (override));
    MOCK_METHOD(void, VerfahrenAlleÜbersetzen, (), (override));
    MOCK_METHOD(void, EinstellungsTypSchreiben, (EinstellungsTypSchreibenArgumente&), (override));
    MOCK_METHOD(void, EinstellungsTypLesen, (EinstellungsTypLesenArgumente&), (override));
    MOCK_METHOD(void, Delete, (const DeleteArgumente&), (override));
    MOCK_METHOD(void, DauerauftragSchreiben, (const DauerauftragSchreibenArgumente&), (override));
    MOCK_METHOD(void, ImportProtokollSchreiben, (const ImportProtokollSchreibenArgumente&), (override));
    MOCK_METHOD(bool, NummernkreisReparieren, (), (override));
};

class MockSession : public Session {
public:
    MOCK_METHOD(QString, KlassenName, (), (const, override));
    MOCK_METHOD(void, InitIP, (const QString&, const QString&), (override));
    MOCK_METHOD(void, InitClient, (const QString&, const QString&, const QString&), (override));
    MOCK_METHOD(bool, SessionAnmelden, (const QString&, const QString&, const QString&), (override));
    MOCK_METHOD(QString, SessionId, (), (override));
    MOCK_METHOD(QString, Version, (), (override));
    MOCK_METHOD(QString, PatchlevelErmitteln, (), (override));
    MOCK_METHOD(QString, NutzerBereich, (), (override));
    MOCK_METHOD(std::shared_ptr<KlassenObjekt>, CreateObject, (const QString&), (override));
    MOCK_METHOD(std::shared_ptr<KlassenObjekt>, CreateObject, (const QString&, bool, bool&), (override));
    MOCK_METHOD(void, SessionAbmelden, (), (override));
    MOCK_METHOD(QString, BenutzerKennung, (), (override));
    MOCK_METHOD(void, DialogAbmelden, (), (override));
    MOCK_METHOD(QString, ServerKennung, (), (override));
    MOCK_METHOD(QString, ServerOrt, (), (override));
};

class MockObjektFabrik : public ObjektFabrik {
public:
    MOCK_METHOD(std::shared_ptr<Objekt>, Erzeugen, (const QString&), (override));
};

} // namespace stammlader::server
