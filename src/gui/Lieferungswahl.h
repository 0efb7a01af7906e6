#pragma once

#include <QString>

#include <functional>

class QFileDialog;

namespace stammlader::gui {

// Finds the delivery a window started from the desktop works on. A program
// in /usr/bin has no delivery beside it, so the user is asked once for the
// folder and the answer is kept for the next start.
class Lieferungswahl {
public:
    // Gets the folder dialog as it would be shown and returns its result
    // (QDialog::Accepted or Rejected); by default the dialog runs modally.
    using Dialogbeantworter = std::function<int(QFileDialog&)>;
    void DialogbeantworterSetzen(Dialogbeantworter beantworter) { m_beantworter = std::move(beantworter); }
    // Shows why a chosen folder was refused; by default a message box.
    using Hinweisgeber = std::function<void(const QString&)>;
    void HinweisgeberSetzen(Hinweisgeber hinweis) { m_hinweis = std::move(hinweis); }

    // The program's folder when it holds a delivery; else the remembered
    // folder when it still holds one; else, when asking is allowed, the
    // delivery the user chooses (remembered); else empty.
    QString Ordner(const QString& programmOrdner, bool fragen);

    // Asks for a delivery, starting at `start`, until the user chooses one or
    // cancels. The "ImportDaten" folder stands for its delivery; a folder
    // with neither marker is refused with the reason. The chosen delivery is
    // remembered; empty when the dialog was cancelled.
    QString Fragen(const QString& start);

    static QString Gemerkt();
    static bool Merken(const QString& ordner);

private:
    Dialogbeantworter m_beantworter;
    Hinweisgeber m_hinweis;
};

} // namespace stammlader::gui
