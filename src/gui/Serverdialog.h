#pragma once

#include "Serverwahl.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace stammlader::gui {

// The small dialog that asks a window without a running client which server
// to import into: the local server (its file, created on request from a
// catalogue) or a shared server (tried at once). It stays open with the
// reason when the choice does not work.
class Serverdialog : public QDialog {
public:
    // Creates a local server file from a catalogue file; faults raise.
    using Anleger = std::function<void(const QString& datei, const QString& katalog)>;
    // Tries a shared server: the reason when it fails.
    using Prüfer = std::function<std::optional<QString>(const QString& adresse)>;

    struct Vorgaben {
        QString lokaleDatei;   // the local server's default file
        QString katalog;       // the catalogue the installation ships; may be empty
    };

    Serverdialog(const Vorgaben& vorgaben, Anleger anleger, Prüfer prüfer,
                 const std::optional<app::Serverwahl>& bisher = std::nullopt, QWidget* eltern = nullptr);

    // The choice once the dialog was accepted.
    app::Serverwahl Wahl() const;

    // OK: checks the choice, creates the local server when asked to, and
    // accepts the dialog only when the server is usable.
    void Übernehmen();

    // The controls, for tests.
    QRadioButton* LokalKnopf() const { return m_lokal; }
    QRadioButton* GemeinsamKnopf() const { return m_gemeinsam; }
    QLineEdit* DateiFeld() const { return m_datei; }
    QLineEdit* KatalogFeld() const { return m_katalog; }
    QCheckBox* AnlegenFeld() const { return m_anlegen; }
    QLineEdit* AdresseFeld() const { return m_adresse; }
    QLabel* GrundZeile() const { return m_grund; }
    QPushButton* OkKnopf() const { return m_ok; }
    QPushButton* AbbrechenKnopf() const { return m_abbrechen; }

private:
    void Zeigen(const QString& grund);
    void ArtGewechselt();

    Anleger m_anleger;
    Prüfer m_prüfer;
    QRadioButton* m_lokal = nullptr;
    QRadioButton* m_gemeinsam = nullptr;
    QLineEdit* m_datei = nullptr;
    QLineEdit* m_katalog = nullptr;
    QCheckBox* m_anlegen = nullptr;
    QLineEdit* m_adresse = nullptr;
    QLabel* m_grund = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_abbrechen = nullptr;
};

} // namespace stammlader::gui
