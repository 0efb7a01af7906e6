#include "Lieferungswahl.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace stammlader::gui {

namespace {

const QString Schlüssel = QStringLiteral("Lieferung/Ordner");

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
        if (e.isDir() && e.fileName().compare(QLatin1String("ImportDaten"), Qt::CaseInsensitive) == 0)
            return true;
        if (e.isFile() && e.fileName().compare(QLatin1String("DXImport.cfg"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Einstellungsdatei()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/stammlader/stammlader.conf");
}

QString Lieferungswahl::Gemerkt()
{
    const QSettings einstellungen(Einstellungsdatei(), QSettings::IniFormat);
    return einstellungen.value(Schlüssel).toString();
}

bool Lieferungswahl::Merken(const QString& ordner)
{
    QSettings einstellungen(Einstellungsdatei(), QSettings::IniFormat);
    einstellungen.setValue(Schlüssel, ordner);
    einstellungen.sync();
    return einstellungen.status() == QSettings::NoError;
}

QString Lieferungswahl::Fragen(const QString& start)
{
    QFileDialog dialog(nullptr, QStringLiteral("Stammlader - Ordner der Lieferung wählen"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const int ergebnis = m_beantworter ? m_beantworter(dialog) : dialog.exec();
    if (ergebnis != QDialog::Accepted)
        return {};
    const QStringList gewählt = dialog.selectedFiles();
    if (gewählt.isEmpty() || gewählt.front().isEmpty())
        return {};
    const QString ordner = QDir::cleanPath(QFileInfo(gewählt.front()).absoluteFilePath());
    // A choice that cannot be kept is still used for this start.
    Merken(ordner);
    return ordner;
}

QString Lieferungswahl::Ordner(const QString& programmOrdner, bool fragen)
{
    if (IstLieferung(programmOrdner))
        return programmOrdner;
    const QString gemerkt = Gemerkt();
    if (IstLieferung(gemerkt))
        return gemerkt;
    if (!fragen)
        return programmOrdner;
    const QString start = !gemerkt.isEmpty() && QFileInfo(gemerkt).isDir() ? gemerkt : QDir::homePath();
    const QString gewählt = Fragen(start);
    return gewählt.isEmpty() ? programmOrdner : gewählt;
}

} // namespace stammlader::gui
