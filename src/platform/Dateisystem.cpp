#include "Dateisystem.h"

#include "Dateiname.h"
#include "Fehler.h"
#include "Muster.h"
#include "Pfad.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>

namespace stammlader {

namespace {

// The platform's idea of hidden: a leading dot.
bool IstVersteckt(const QFileInfo& info) { return info.fileName().startsWith(u'.'); }

// Broken links, sockets, pipes and devices stand for the platform's system entries.
bool IstSystem(const QFileInfo& info) { return !info.isFile() && !info.isDir(); }

bool PasstZurMaske(const QFileInfo& info, int maske)
{
    if (IstVersteckt(info) && !(maske & DateiAttribut::Versteckt))
        return false;
    if (info.isDir())
        return maske & DateiAttribut::Verzeichnis;
    if (IstSystem(info))
        return maske & DateiAttribut::System;
    return true;
}

int MaskeAus(const Wert& maske)
{
    if (IstNichtAngegeben(maske))
        return 0;
    try {
        return maske.alsLong();
    } catch (const Fehler&) {
        return 0;
    }
}

} // namespace

bool VerzeichnisExistiert(const QString& pfad)
{
    if (LeerzeichenTrimmen(pfad).isEmpty() || pfad == u"\\")
        return false;
    if (pfad.size() >= 2 && IstPfadtrenner(pfad.back()) && IstPfadtrenner(pfad[pfad.size() - 2]))
        return false;
    if (PfadUngültig(pfad))
        return false;
    const QString teil = LetzterPfadteil(pfad);
    if (teil == u"." || teil == u"..")
        return false;
    return QFileInfo(NativerPfad(pfad)).isDir();
}

bool DateiExistiert(const QString& pfad, const Wert& maske)
{
    if (VerzeichnisExistiert(pfad) || !VerzeichnisExistiert(Verzeichnisteil(pfad)))
        return false;
    const QString name = Dateiteil(pfad);
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    const int m = MaskeAus(maske);
    const QString ordner = NativerPfad(Verzeichnisteil(pfad));
    if (!HatPlatzhalter(name)) {
        const QFileInfo info(ordner + name);
        return (info.exists() || info.isSymLink()) && PasstZurMaske(info, m);
    }
    const QDir dir(ordner);
    const QFileInfoList einträge =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : einträge)
        if (PasstZuMuster(info.fileName(), name) && PasstZurMaske(info, m))
            return true;
    return false;
}

QString DateiPrüfen(const QString& pfad)
{
    if (!VerzeichnisExistiert(Verzeichnisteil(pfad)))
        return QStringLiteral("Verzeichnis nicht vorhanden!");
    if (!DateiExistiert(pfad))
        return VerzeichnisExistiert(pfad) ? QStringLiteral("Datei ist Verzeichnis!")
                                          : QStringLiteral("Datei nicht vorhanden!");
    return {};
}

QString TempVerzeichnis()
{
    // The user's own folder first: later code writes predictable names there.
    for (const char* variable : {"TMPDIR", "XDG_RUNTIME_DIR"}) {
        const QString wert = qEnvironmentVariable(variable);
        if (!wert.isEmpty() && QFileInfo(wert).isDir())
            return PfadAusPuffer(wert);
    }
    return PfadAusPuffer(QDir::tempPath());
}

} // namespace stammlader
