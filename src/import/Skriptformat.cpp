#include "Skriptformat.h"

#include "Dateisystem.h"
#include "File.h"
#include "Pfad.h"
#include "Text.h"

namespace stammlader::import {

namespace {

bool beginntMit(QStringView zeile, QStringView präfix)
{
    return zeile.startsWith(präfix, Qt::CaseInsensitive);
}

// Characters von to bis (1-based, inclusive) as the directives count them;
// empty when the line is too short for them.
QString zeichenVonBis(QStringView zeile, qsizetype von, qsizetype bis)
{
    if (bis < von || bis > zeile.size())
        return QString();
    return LeerzeichenTrimmen(zeile.mid(von - 1, bis - von + 1));
}

constexpr QStringView kRev = u"( $REV: ";
constexpr QStringView kRevEnde = u" $ )";
constexpr QStringView kUrl = u"( $URL: ";
constexpr QStringView kOptionNonf = u"(#OPTION NONF)";
constexpr QStringView kGruppe = u"(#GRUPPE#)";
constexpr QStringView kInclude = u"(#INCLUDE";
constexpr QStringView kImport = u"(#IMPORT";
constexpr QStringView kGv = u"#GV:";
constexpr QStringView kAddIfNew = u".ADDIFNEW";
constexpr QStringView kAddIfNewGleich = u".ADDIFNEW=";
constexpr QStringView kImportdaten = u"IMPORTDATEN";

} // namespace

Zeilenart ZeilenartBestimmen(QStringView zeile)
{
    if (zeile.isEmpty())
        return Zeilenart::Leer;
    switch (zeile.front().unicode()) {
    case u'(':
        if (beginntMit(zeile, kRev) && zeile.endsWith(kRevEnde, Qt::CaseInsensitive))
            return Zeilenart::Revision;
        if (beginntMit(zeile, kUrl))
            return Zeilenart::Url;
        if (zeile.compare(kOptionNonf, Qt::CaseInsensitive) == 0)
            return Zeilenart::OptionNonf;
        if (beginntMit(zeile, kGruppe))
            return Zeilenart::Gruppe;
        if (beginntMit(zeile, kInclude) || beginntMit(zeile, kImport))
            return Zeilenart::Include;
        return Zeilenart::Kommentar;
    case u'[':
        return Zeilenart::Satzkopf;
    case u'<':
        return Zeilenart::Unterobjekt;
    default:
        return Zeilenart::Feld;
    }
}

QString RevisionAusZeile(QStringView zeile)
{
    // characters 9 to length - 4; "( $REV: $ )" shares its blank between both
    // parts and so has an empty revision
    return zeichenVonBis(zeile, 9, zeile.size() - 4);
}

QString IncludeNameAusZeile(QStringView zeile)
{
    if (beginntMit(zeile, kInclude))
        return zeichenVonBis(zeile, 10, zeile.size() - 1);
    if (beginntMit(zeile, kImport))
        return zeichenVonBis(zeile, 9, zeile.size() - 1);
    return QString();
}

QString GVDateiName(QStringView name)
{
    if (!beginntMit(name, kGv))
        return name.toString();
    const QStringView rest = name.mid(kGv.size());
    const qsizetype raute = rest.indexOf(u'#');
    if (raute < 1)   // missing, or an empty tag
        return QString();
    return LeerzeichenTrimmen(rest.mid(raute + 1));
}

bool IstAbsoluterName(QStringView name)
{
    return (!name.isEmpty() && IstPfadtrenner(name.front())) || (name.size() >= 2 && name[1] == u':');
}

QString IncludeNameAuflösen(QStringView name, const QString& einschließendeDatei)
{
    QString ergebnis = GVDateiName(name);
    if (ergebnis.isEmpty())
        return ergebnis;
    if (!IstAbsoluterName(ergebnis))
        ergebnis.prepend(Verzeichnisteil(einschließendeDatei));
    return NativerPfad(ergebnis);
}

bool IstPlatzhalterName(QStringView name) { return name.contains(u'*'); }

QString Klassenbezeichnung(QStringView zeile)
{
    if (zeile.size() < 2)
        return QString();
    return zeile.mid(1, zeile.size() - 2).toString();
}

bool EnthältAddIfNew(QStringView zeile) { return zeile.contains(kAddIfNew, Qt::CaseInsensitive); }

bool BeendetHauptteil(QStringView zeile)
{
    return zeile.startsWith(u'<') && !EnthältAddIfNew(zeile);
}

QString AddIfNewEntfernen(const QString& zeile)
{
    const qsizetype i = zeile.indexOf(kAddIfNewGleich, 0, Qt::CaseInsensitive);
    if (i < 0)
        return zeile;
    return zeile.left(i) + u'=' + zeile.mid(i + kAddIfNewGleich.size());
}

std::optional<QStringView> IdentifikationsWert(QStringView zeile, QStringView feld)
{
    // Name and value as the server reads the line: it drops blanks, tabs and
    // other spacing around both, and an object found by anything else would
    // be stored again on every revision.
    const qsizetype gleich = ZeichenSuchen(zeile, u'=');
    if (gleich < 0 || !GleichAußerGroßKlein(zeile.left(gleich).trimmed(), feld))
        return std::nullopt;
    return zeile.mid(gleich + 1).trimmed();
}

bool GehörtZumKopfteil(QStringView zeile)
{
    return beginntMit(zeile, kUrl) || beginntMit(zeile, kGruppe) || beginntMit(zeile, kImport) ||
           beginntMit(zeile, kInclude);
}

Kopfteil KopfteilLesen(const QString& pfad, server::ObjektFabrik* fabrik)
{
    Kopfteil kopf;
    File datei(fabrik);
    datei.OpenFile(pfad, false);
    while (!datei.Eof()) {
        const QString zeile = LeerzeichenTrimmen(datei.ZeileLesen());
        if (zeile.isEmpty())
            continue;
        if (kopf.leer) {
            kopf.leer = false;
            if (ZeilenartBestimmen(zeile) != Zeilenart::Revision)
                break;
            kopf.mitRevision = true;
            kopf.revision = RevisionAusZeile(zeile);
            continue;
        }
        if (!GehörtZumKopfteil(zeile))
            break;
        if (ZeilenartBestimmen(zeile) == Zeilenart::Include) {
            const QString name = IncludeNameAuflösen(IncludeNameAusZeile(zeile), pfad);
            if (!name.isEmpty())
                kopf.includes << name;
        }
    }
    datei.CloseFile();
    return kopf;
}

QString ImportDateiName(const QString& pfad)
{
    // "\IMPORTDATEN\" with either separator on either side
    const qsizetype n = kImportdaten.size();
    for (qsizetype i = 0; i + n + 1 < pfad.size(); ++i) {
        if (IstPfadtrenner(pfad[i]) && IstPfadtrenner(pfad[i + n + 1]) &&
            QStringView(pfad).mid(i + 1, n).compare(kImportdaten, Qt::CaseInsensitive) == 0) {
            QString name = pfad.mid(i + n + 2);
            name.replace(u'/', u'\\');
            return name;
        }
    }
    return DateiExistiert(pfad) ? Dateiteil(pfad) : QString();
}

QString HauptskriptAlternative(QStringView dateiname, bool nutzerbereichKK)
{
    auto gleich = [&](QStringView name) { return dateiname.compare(name, Qt::CaseInsensitive) == 0; };
    if (nutzerbereichKK) {
        if (gleich(HauptskriptSystemdaten))
            return HauptskriptSystemdatenVU.toString();
        if (gleich(HauptskriptStammdaten))
            return HauptskriptStammdatenVU.toString();
    } else {
        if (gleich(HauptskriptSystemdatenVU))
            return HauptskriptSystemdaten.toString();
        if (gleich(HauptskriptStammdatenVU))
            return HauptskriptStammdaten.toString();
    }
    return QString();
}

} // namespace stammlader::import
