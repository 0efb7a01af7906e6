#pragma once

#include "AnsichtRecorder.h"
#include "ObjektFabrik.h"
#include "SchrittDoubles.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"


namespace stammlader::app {

// A program folder with the logic and doubles for every step.
struct Aufbau {
    TempOrdner ordner;   // program folder
    TempOrdner temp;     // the user's temporary folder
    AnsichtRecorder ansicht;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15), Qt::UTC)};
    server::LeereObjektFabrik fabrik;
    EditorDouble editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.pfad(), temp.pfad()}};
    VerbindungDouble verbindung{st.Zustand()};
    RegistrierungDouble registrierung;
    ImportDouble import;

    Aufbau()
    {
        st.SchritteSetzen(&verbindung, &registrierung, &import);
        ON_CALL(*verbindung.session, Version()).WillByDefault(testing::Return(QStringLiteral("3.24.0.1")));
    }
    void Lieferung(const QByteArray& cfg = "ImportName:DXImport_20240315\r\n")
    {
        ordner.schreiben(QStringLiteral("ImportDaten/ImportStammDaten.kon"), "; leer\r\n");
        if (!cfg.isNull())
            ordner.schreiben(QStringLiteral("DXImport.cfg"), cfg);
    }
    void Updater() { ordner.schreiben(QStringLiteral("DXUpdate.exe"), "MZ"); }
};

} // namespace stammlader::app
