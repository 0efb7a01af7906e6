#pragma once

#include <QString>

#include <functional>

class QFileDialog;

namespace stammlader::gui {

// True when the folder holds a delivery: a folder "ImportDaten" or a file
// "DXImport.cfg", either of any case.
bool IstLieferung(const QString& ordner);

// Where the chosen delivery is remembered for the user:
// $XDG_CONFIG_HOME/stammlader/stammlader.conf.
QString Einstellungsdatei();

// Finds the delivery a window started from the desktop works on. A program
// in /usr/bin has no delivery beside it, so the user is asked once for the
// folder and the answer is kept for the next start.
class Lieferungswahl {
public:
    // Gets the folder dialog as it would be shown and returns its result
    // (QDialog::Accepted or Rejected); by default the dialog runs modally.
    using Dialogbeantworter = std::function<int(QFileDialog&)>;
    void DialogbeantworterSetzen(Dialogbeantworter beantworter) { m_beantworter = std::move(beantworter); }

    // The program's folder when it holds a delivery; else the remembered
    // folder when it still holds one; else, when asking is allowed, the folder
    // the user chooses (remembered); else the program's folder.
    QString Ordner(const QString& programmOrdner, bool fragen);

    // Asks for a folder, starting at `start`; the chosen one is remembered.
    // Empty when the dialog was cancelled.
    QString Fragen(const QString& start);

    static QString Gemerkt();
    static bool Merken(const QString& ordner);

private:
    Dialogbeantworter m_beantworter;
};

} // namespace stammlader::gui
