/*
 * Decides which delivery folder to use and leaves the test of what counts as a delivery to the app
 * functions. The remembered path is tested again at each use, so a folder that has since lost its
 * delivery leads to a new question, or to an empty result when asking is not allowed.
 */
#include "Lieferungswahl.h"

#include "Lieferung.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace stammlader::gui {

QString Lieferungswahl::Gemerkt() { return app::GemerkteLieferung(); }

bool Lieferungswahl::Merken(const QString& ordner) { return app::LieferungMerken(ordner); }

QString Lieferungswahl::Fragen(const QString& start)
{
    QString ort = start;
    for (;;) {
        QFileDialog dialog(nullptr, QStringLiteral("Stammlader - Ordner der Lieferung wählen"), ort);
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
        // The result may differ from the chosen folder, so this value, not the choice itself, is
        // remembered and returned.
        const QString lieferung = app::LieferungZuOrdner(ordner);
        if (!lieferung.isEmpty()) {
            // A choice that cannot be kept is still used for this start.
            Merken(lieferung);
            return lieferung;
        }
        const QString grund = app::KeineLieferungGrund(ordner) + QStringLiteral("\nBitte einen anderen Ordner wählen.");
        if (m_hinweis)
            m_hinweis(grund);
        else
            QMessageBox::warning(nullptr, QStringLiteral("Stammlader"), grund);
        // The next round opens at the refused folder, so the user can go on from there.
        ort = ordner;
    }
}

QString Lieferungswahl::Ordner(const QString& programmOrdner, bool fragen)
{
    if (app::IstLieferung(programmOrdner))
        return programmOrdner;
    const QString gemerkt = Gemerkt();
    if (app::IstLieferung(gemerkt))
        return gemerkt;
    if (!fragen)
        return {};
    // A remembered folder that exists but holds no delivery still serves as the starting point;
    // the home folder replaces one that is gone.
    const QString start = !gemerkt.isEmpty() && QFileInfo(gemerkt).isDir() ? gemerkt : QDir::homePath();
    return Fragen(start);
}

} // namespace stammlader::gui
