/*
 * Decides which folder counts as a delivery and keeps the chosen one in an INI file. A folder
 * qualifies when it directly holds a directory ImportDaten or a file DXImport.cfg; IstLieferung
 * makes that test and the searches build on it. LieferungOhneFenster picks a folder without
 * asking, trying the program folder, the working folder and the remembered folder in that order.
 */
#include "Lieferung.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace stammlader::app {

namespace {

const QString LieferungSchlüssel = QStringLiteral("Lieferung/Ordner");
const QString ImportDaten = QStringLiteral("ImportDaten");

} // namespace

bool IstLieferung(const QString& ordner)
{
    if (ordner.isEmpty())
        return false;
    const QDir dir(ordner);
    if (!dir.exists())
        return false;
    // Deliveries come from Windows: names are found without regard to case.
    const QFileInfoList einträge = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : einträge) {
        // Kind and name must both match: a plain file called ImportDaten does not count.
        if (e.isDir() && e.fileName().compare(ImportDaten, Qt::CaseInsensitive) == 0)
            return true;
        if (e.isFile() && e.fileName().compare(QLatin1String("DXImport.cfg"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString LieferungZuOrdner(const QString& ordner)
{
    if (ordner.isEmpty())
        return {};
    // Cleaning drops a trailing separator, without which fileName() below would be empty:
    // "/d/ImportDaten/" becomes "/d/ImportDaten", and its parent "/d" is returned.
    const QString sauber = QDir::cleanPath(QFileInfo(ordner).absoluteFilePath());
    if (IstLieferung(sauber))
        return sauber;
    const QFileInfo info(sauber);
    if (info.isDir() && info.fileName().compare(ImportDaten, Qt::CaseInsensitive) == 0) {
        const QString eltern = info.absolutePath();
        if (IstLieferung(eltern))
            return eltern;
    }
    return {};
}

QString KeineLieferungGrund(const QString& ordner)
{
    const QString pfad = QDir::toNativeSeparators(QDir::cleanPath(ordner));
    if (!QFileInfo(ordner).isDir())
        return QStringLiteral("Den Ordner '%1' gibt es nicht.").arg(pfad);
    return QStringLiteral("Der Ordner '%1' ist keine Lieferung: er enthält weder den Ordner 'ImportDaten' "
                          "noch die Datei 'DXImport.cfg'.")
        .arg(pfad);
}

QString Einstellungsdatei()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/stammlader/stammlader.conf");
}

QString GemerkteLieferung()
{
    const QSettings einstellungen(Einstellungsdatei(), QSettings::IniFormat);
    return einstellungen.value(LieferungSchlüssel).toString();
}

bool LieferungMerken(const QString& ordner)
{
    QSettings einstellungen(Einstellungsdatei(), QSettings::IniFormat);
    einstellungen.setValue(LieferungSchlüssel, ordner);
    // Writes at once, so that status() can report a failed write.
    einstellungen.sync();
    return einstellungen.status() == QSettings::NoError;
}

QString LieferungOhneFenster(const QString& programmOrdner, const QString& arbeitsordner, bool pfadGesetzt)
{
    // A set path wins without being tested.
    if (pfadGesetzt || IstLieferung(programmOrdner))
        return programmOrdner;
    if (const QString hier = LieferungZuOrdner(arbeitsordner); !hier.isEmpty())
        return hier;
    // Tested again, as the folder may have vanished since; an empty text, when nothing was stored,
    // fails too.
    if (const QString gemerkt = GemerkteLieferung(); IstLieferung(gemerkt))
        return gemerkt;
    return programmOrdner;
}

} // namespace stammlader::app
