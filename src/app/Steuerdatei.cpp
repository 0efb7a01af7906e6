// The control file "DXImport.cfg" and the import script beside the program.
#include "Steuerung.h"

#include "Fehler.h"
#include "File.h"
#include "GrossKleinPfad.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>

namespace stammlader::app {

namespace {

// Kept without the underscore because the messages show it bare. CfgDateiLesen adds the underscore
// for its test and cuts off nine characters for "DXImport_", so a longer or shorter prefix needs
// other numbers there.
const QString Präfix = QStringLiteral("DXImport");

// Checks eight characters as yyyymmdd. The day is held to 1 to 31 whatever the month, and the year
// must be 2013 or later: "20130101" passes, "20121231" does not.
bool ZiffernDatum(const QString& d)
{
    if (d.size() != 8)
        return false;
    // Only the plain digits 0 to 9 get through, so the toInt calls below never meet a sign or a
    // blank, as in "+2013101".
    for (QChar c : d) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int jahr = d.left(4).toInt();
    const int monat = d.mid(4, 2).toInt();
    const int tag = d.mid(6, 2).toInt();
    return monat >= 1 && monat <= 12 && tag >= 1 && tag <= 31 && jahr > 2012;
}

} // namespace

// Walks from one find to the next and adds what lies between, then the rest: "a;;b" gives "a", ""
// and "b". An empty text gives a list with one empty item, never an empty list.
QStringList TextZerlegen(const QString& text, const QString& trenner)
{
    QStringList liste;
    // An empty separator would be found again at the same place without moving pos, and the loop
    // below would not end.
    if (trenner.isEmpty()) {
        liste.append(text);
        return liste;
    }
    qsizetype pos = 0;
    for (;;) {
        const qsizetype fund = text.indexOf(trenner, pos, Qt::CaseSensitive);
        if (fund < 0) {
            liste.append(text.mid(pos));
            return liste;
        }
        liste.append(text.mid(pos, fund - pos));
        pos = fund + trenner.size();
    }
}

// The path ends in a slash because the callers append file names to it directly.
void Steuerung::ProgrammPfadBilden()
{
    QString pfad = m_u.programmOrdner;
    if (!pfad.endsWith(QLatin1Char('/')))
        pfad += QLatin1Char('/');
    m_zustand.ProgrammPfad = pfad;
}

// Also builds ProgrammPfad, which CfgDateiVorhanden and ImportDateiGesucht read, so this call
// comes before them. ImportDatei changes only on success.
bool Steuerung::ImportDateiVorhanden()
{
    Laufzustand& z = m_zustand;
    ProgrammPfadBilden();
    // Deliveries come from Windows: the folder and the script in any case.
    const Namensfund fund = NamenSuchen(z.ProgrammPfad + QStringLiteral("ImportDaten/ImportStammDaten.kon"));
    m_importMehrdeutig = fund.mehrdeutig.isEmpty() ? QString() : MehrdeutigText(fund.mehrdeutig);
    if (!fund.mehrdeutig.isEmpty() || !QFileInfo(fund.pfad).isFile())
        return false;
    z.ImportDatei = fund.pfad;
    return true;
}

// Gives the expected spelling, not a name found on disk.
QString Steuerung::ImportDateiGesucht() const
{
    return QDir::toNativeSeparators(QFileInfo(m_zustand.ProgrammPfad + QStringLiteral("ImportDaten/ImportStammDaten.kon"))
                                        .absoluteFilePath());
}

// Relies on an ImportDateiVorhanden call just before, which sets the path and the reason
// m_importMehrdeutig.
void Steuerung::ImportDateiFehlt()
{
    const QString gesucht = ImportDateiGesucht();
    ansicht().StatusSetzen(QStringLiteral("Datei '%1' fehlt").arg(gesucht));
    Write2Proto(QStringLiteral("Es fehlt die <%1>").arg(gesucht));
    if (!m_importMehrdeutig.isEmpty())
        Write2Proto(m_importMehrdeutig);
}

bool Steuerung::CfgDateiVorhanden()
{
    const Namensfund fund = NamenSuchen(m_zustand.ProgrammPfad + QStringLiteral("DXImport.cfg"));
    // An ambiguous control file is there, but reading it is a fault.
    m_cfgMehrdeutig = fund.mehrdeutig.isEmpty() ? QString() : MehrdeutigText(fund.mehrdeutig);
    // False only when no file is there at all. With two candidates the answer is true, so that the
    // caller goes on to CfgDateiLesen, which then reports the reason.
    if (fund.mehrdeutig.isEmpty() && !QFileInfo(fund.pfad).isFile())
        return false;
    m_zustand.CfgDatei = fund.pfad;
    return true;
}

bool Steuerung::CfgDateiLesen()
{
    Laufzustand& z = m_zustand;
    bool nameGefunden = false;
    QString name;
    QString benötigt;
    QString zurücksetzen;
    if (!m_cfgMehrdeutig.isEmpty()) {
        z.CfgFehler = m_cfgMehrdeutig;
        return false;
    }
    try {
        import::File datei(&m_u.fabrik);
        datei.OpenFile(z.CfgDatei, false);
        while (!datei.Eof()) {
            const QString zeile = LeerzeichenTrimmen(datei.ZeileLesen());
            if (zeile.isEmpty() || zeile.startsWith(QLatin1Char(';')))
                continue;
            if (zeile.startsWith(QStringLiteral("ImportName:"))) {
                nameGefunden = true;
                name = zeile.mid(11);
            } else if (zeile.startsWith(QStringLiteral("Benoetigt:"))) {
                benötigt = LeerzeichenTrimmen(zeile.mid(10));
            } else if (zeile.startsWith(QStringLiteral("100JahreZuruecksetzen:"))) {
                zurücksetzen = LeerzeichenTrimmen(zeile.mid(22));
            }
        }
        datei.CloseFile();
    } catch (const Fehler& f) {
        // the run goes on as with any other fault of the file
        z.CfgFehler = QStringLiteral("Die CFG-Datei kann nicht gelesen werden: ") + f.text();
        return false;
    }

    if (!nameGefunden) {
        z.CfgFehler = QStringLiteral("In der CFG-Datei fehlt die Zeile <ImportName:>");
        return false;
    }
    if (!name.startsWith(Präfix + QLatin1Char('_'))) {
        // kept for the registration, which takes whatever the date holds
        z.ImportDatum = name;
        z.CfgFehler = QStringLiteral("Der Importname muss mit <") + Präfix + QStringLiteral("> beginnen");
        return false;
    }
    z.ImportDatum = name.mid(9);
    if (!ZiffernDatum(z.ImportDatum)) {
        z.CfgFehler = QStringLiteral("Die Zeichenfolge nach <") + Präfix
                      + QStringLiteral("> muss das Format <yyyymmdd> haben");
        return false;
    }
    if (!benötigt.isEmpty()) {
        QStringList liste = TextZerlegen(benötigt, QStringLiteral(";"));
        for (QString& item : liste)
            item = item.mid(9);
        z.BenötigtListe = liste;
        z.BenötigtVorhanden = true;
    }
    if (!zurücksetzen.isEmpty()) {
        z.ZurücksetzenListe = TextZerlegen(zurücksetzen, QStringLiteral(";"));
        z.ZurücksetzenVorhanden = true;
    }
    return true;
}

} // namespace stammlader::app
