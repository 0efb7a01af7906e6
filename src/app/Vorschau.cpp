// The preview of a run: everything a run does up to the interpreter, whose
// walk then writes nothing.
#include "Steuerung.h"

#include "Fehler.h"
#include "Session.h"

#include <QTemporaryDir>

namespace stammlader::app {

int Steuerung::VorschauAusführen(const QString& kommandozeile)
{
    Laufzustand& z = m_zustand;
    Ansicht& a = ansicht();
    z.Kommandozeile = kommandozeile;
    z.AutoStart = kommandozeile.startsWith(QStringLiteral("S:"));
    z.ImportLäuft = true;
    ProgrammPfadBilden();
    z.LogDatei = z.ProgrammPfad + QStringLiteral("Stammlader.Log");
    m_exitcode = Exitcode::NichtAusgeführt;

    auto ende = [&](int code) {
        z.ImportLäuft = false;
        m_exitcode = code;
        return code;
    };
    if (!ImportDateiVorhanden()) {
        ImportDateiFehlt();
        return ende(Exitcode::NichtAusgeführt);
    }
    if (CfgDateiVorhanden()) {
        if (!CfgDateiLesen()) {
            a.StatusSetzen(QStringLiteral("Fehler in CFG-File"));
            Write2Proto(z.CfgFehler);
        }
    } else {
        a.StatusSetzen(QStringLiteral("Ohne DXImport.cfg"));
    }

    if (!ServerVerbindenGemeldet())
        return ende(Exitcode::NichtAusgeführt);
    PatchlevelProtokollieren();
    const bool vollerImport = VersionPrüfen();

    // The interpreter writes its protocol as it goes; a preview's goes where
    // nobody sees it and is gone with the folder.
    QTemporaryDir ablage;
    if (!ablage.isValid()) {
        Write2Proto(QStringLiteral("Fehler bei der Vorschau: kein temporärer Ordner"));
        return ende(Exitcode::NichtAusgeführt);
    }
    a.StatusSetzen(QStringLiteral("Vorschau"));
    bool lief = false;
    try {
        m_import->VorschauDurchführen(*z.Session, z.ImportDatei, ablage.filePath(QStringLiteral("Vorschau.Log")),
                                      vollerImport);
        lief = true;
    } catch (const std::exception& e) {
        Write2Proto(QStringLiteral("Fehler bei der Vorschau:"));
        Write2Proto(Fehlerbeschreibung(e));
    }
    if (!lief)
        return ende(Exitcode::NichtAusgeführt);
    return ende(m_import->FehlerAnzahl() > 0 ? Exitcode::MitFehlern : Exitcode::Importiert);
}

} // namespace stammlader::app
