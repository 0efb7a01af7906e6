#pragma once

#include "KonfigVar.h"

#include <QString>

#include <memory>

namespace stammlader {

class Mapping;

// The catalogue of the client installation's settings. Creating it finds the
// installation folder (the nearest folder upwards from the program's folder
// that holds "quiLOGA.ini"), decides whether the user works with a per-user
// copy of the configuration, and creates one variable per setting, all
// sharing one variables table. Errors on the way fail the creation.
class ClntKonfig {
public:
    using Var = std::shared_ptr<KonfigVar>;

    // `programmPfad` is the program's own folder.
    explicit ClntKonfig(const QString& programmPfad);
    ~ClntKonfig();
    ClntKonfig(const ClntKonfig&) = delete;
    ClntKonfig& operator=(const ClntKonfig&) = delete;

    Var NewKonfigVar(const QString& sSection, const QString& sVariable, qint16 iType, const QString& sKommentar,
                     const Wert& vDefault = Wert::nichtAngegeben(), const Wert& vVarName = Wert::nichtAngegeben());
    QString pathDefaultEintragen(const QString& sPath) const;
    // Builds the catalogue anew, as at its creation.
    void Reload();

    const std::shared_ptr<Mapping>& Variablen() const { return m_variablen; }

    const Var& UseLocalAppData() const { return m.UseLocalAppData; }
    const Var& InstallationsVerzeichnis() const { return m.InstallationsVerzeichnis; }
    const Var& KonfigurationServer() const { return m.KonfigurationServer; }
    const Var& ProgrammVerzeichnisClient() const { return m.ProgrammVerzeichnisClient; }
    const Var& UpdateVerzeichnis() const { return m.UpdateVerzeichnis; }
    const Var& DebugVerzeichnis() const { return m.DebugVerzeichnis; }
    const Var& DialogArbeitsplatzAutomatischUpdaten() const { return m.DialogArbeitsplatzAutomatischUpdaten; }
    const Var& DialogArbeitsplatzAutomatischTeilUpdaten() const { return m.DialogArbeitsplatzAutomatischTeilUpdaten; }
    const Var& DialogArbeitsplatzLetzterUpdate() const { return m.DialogArbeitsplatzLetzterUpdate; }
    const Var& ServerDAVerzeichnis() const { return m.ServerDAVerzeichnis; }
    const Var& ServerProtokoll() const { return m.ServerProtokoll; }
    const Var& UserName() const { return m.UserName; }
    const Var& ServerName() const { return m.ServerName; }
    const Var& ServerNameGlobal() const { return m.ServerNameGlobal; }
    const Var& ServerHistory() const { return m.ServerHistory; }
    const Var& ProtokollAnpassen() const { return m.ProtokollAnpassen; }
    const Var& ProtokollTop() const { return m.ProtokollTop; }
    const Var& ProtokollLeft() const { return m.ProtokollLeft; }
    const Var& ProtokollWidth() const { return m.ProtokollWidth; }
    const Var& ProtokollHeight() const { return m.ProtokollHeight; }
    const Var& ProtokollFontSize() const { return m.ProtokollFontSize; }
    const Var& ProtokollColWidth() const { return m.ProtokollColWidth; }
    const Var& AMDAnzeigen() const { return m.AMDAnzeigen; }
    const Var& DateienVerzeichnis() const { return m.DateienVerzeichnis; }
    const Var& KeinCorbaDotNet() const { return m.KeinCorbaDotNet; }
    const Var& OpenOfficePort() const { return m.OpenOfficePort; }
    const Var& ProzessKommunikationKrankenhausAutomatischAnstarten() const
    {
        return m.ProzessKommunikationKrankenhausAutomatischAnstarten;
    }
    const Var& ProzessKommunikationKrankenkasseAutomatischAnstarten() const
    {
        return m.ProzessKommunikationKrankenkasseAutomatischAnstarten;
    }
    const Var& ProzessTerminplanAutomatischAnstarten() const { return m.ProzessTerminplanAutomatischAnstarten; }
    const Var& ProzessDatenfernübertragungAutomatischAnstarten() const
    {
        return m.ProzessDatenfernübertragungAutomatischAnstarten;
    }

private:
    struct Mitglieder {
        Var UseLocalAppData;
        Var InstallationsVerzeichnis;
        Var KonfigurationServer;
        Var ProgrammVerzeichnisClient;
        Var UpdateVerzeichnis;
        Var DebugVerzeichnis;
        Var DialogArbeitsplatzAutomatischUpdaten;
        Var DialogArbeitsplatzAutomatischTeilUpdaten;
        Var DialogArbeitsplatzLetzterUpdate;
        Var ServerDAVerzeichnis;
        Var ServerProtokoll;
        Var UserName;
        Var ServerName;
        Var ServerNameGlobal;
        Var ServerHistory;
        Var ProtokollAnpassen;
        Var ProtokollTop;
        Var ProtokollLeft;
        Var ProtokollWidth;
        Var ProtokollHeight;
        Var ProtokollFontSize;
        Var ProtokollColWidth;
        Var AMDAnzeigen;
        Var DateienVerzeichnis;
        Var KeinCorbaDotNet;
        Var OpenOfficePort;
        Var ProzessKommunikationKrankenhausAutomatischAnstarten;
        Var ProzessKommunikationKrankenkasseAutomatischAnstarten;
        Var ProzessTerminplanAutomatischAnstarten;
        Var ProzessDatenfernübertragungAutomatischAnstarten;
    };

    void aufbauen();
    void abbauen();
    void basisVariablen(const QString& installation);

    QString m_programmPfad;
    std::shared_ptr<Mapping> m_variablen;
    Mitglieder m;
};

} // namespace stammlader
