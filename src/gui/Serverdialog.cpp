/*
 * Builds the dialog that picks a local or a shared server and checks the choice before it closes.
 * The constructor fills the fields from the defaults or the earlier choice, and the radio buttons
 * decide which fields are enabled. OK leads to a check that reads the fields through the same
 * method the caller uses afterwards. A failed check shows its reason and returns with the dialog
 * still open; creating a server file and trying a shared one are left to the two functions handed
 * in.
 */
#include "Serverdialog.h"

#include "Fehler.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace stammlader::gui {

namespace {

QString Bereinigt(const QLineEdit* feld) { return feld->text().trimmed(); }

// A "…" button beside a field that fills it from a file dialog.
QPushButton* Auswahlknopf(QWidget* eltern, QLineEdit* feld, const QString& titel, const QString& filter)
{
    auto* knopf = new QPushButton(QStringLiteral("…"), eltern);
    knopf->setToolTip(titel);
    // With the parent as context, the connection ends when the dialog is destroyed, so the
    // captured field is not used after that.
    QObject::connect(knopf, &QPushButton::clicked, eltern, [eltern, feld, titel, filter] {
        // The dialog opens in the folder of the current entry: "/daten/server.db" starts in
        // "/daten".
        const QString start = feld->text().isEmpty() ? QDir::homePath() : QFileInfo(feld->text()).absolutePath();
        // An empty filter selects the save dialog, because the local server's file may not exist
        // yet. It asks for no overwrite confirmation, since an existing file is accepted as it is
        // and not replaced.
        const QString datei = filter.isEmpty()
            ? QFileDialog::getSaveFileName(eltern, titel, feld->text().isEmpty() ? start : feld->text(), QString(),
                                           nullptr, QFileDialog::DontConfirmOverwrite)
            : QFileDialog::getOpenFileName(eltern, titel, start, filter);
        if (!datei.isEmpty())
            feld->setText(QDir::toNativeSeparators(datei));
    });
    return knopf;
}

} // namespace

Serverdialog::Serverdialog(const Vorgaben& vorgaben, Anleger anleger, Prüfer prüfer,
                           const std::optional<app::Serverwahl>& bisher, QWidget* eltern)
    : QDialog(eltern), m_anleger(std::move(anleger)), m_prüfer(std::move(prüfer))
{
    setObjectName(QStringLiteral("Serverdialog"));
    setWindowTitle(QStringLiteral("Stammlader - Server wählen"));

    auto* frage = new QLabel(QStringLiteral("Es läuft kein Dextrion-Client. In welchen Server soll importiert werden?"),
                             this);
    frage->setWordWrap(true);

    m_lokal = new QRadioButton(QStringLiteral("&Lokaler Server (eine Datei auf diesem Rechner)"), this);
    m_datei = new QLineEdit(QDir::toNativeSeparators(vorgaben.lokaleDatei), this);
    m_datei->setObjectName(QStringLiteral("Datei"));
    m_anlegen = new QCheckBox(QStringLiteral("Fehlt die Datei, den Server mit diesem &Katalog anlegen:"), this);
    m_anlegen->setChecked(true);
    m_katalog = new QLineEdit(QDir::toNativeSeparators(vorgaben.katalog), this);
    m_katalog->setObjectName(QStringLiteral("Katalog"));
    m_katalog->setPlaceholderText(QStringLiteral("Klassenkatalog (JSON)"));

    m_gemeinsam = new QRadioButton(QStringLiteral("&Gemeinsamer Server (PostgreSQL)"), this);
    m_adresse = new QLineEdit(this);
    m_adresse->setObjectName(QStringLiteral("Adresse"));
    m_adresse->setPlaceholderText(QStringLiteral("Rechner, Verbindungstext oder postgresql://-URI"));

    m_grund = new QLabel(this);
    m_grund->setObjectName(QStringLiteral("Grund"));
    m_grund->setWordWrap(true);
    // Reasons contain paths and error texts, which must not be interpreted as rich text.
    m_grund->setTextFormat(Qt::PlainText);
    m_grund->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette p = m_grund->palette();
    p.setColor(QPalette::WindowText, QColor(176, 0, 0));
    m_grund->setPalette(p);
    m_grund->hide();

    auto* knöpfe = new QDialogButtonBox(this);
    m_ok = knöpfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_abbrechen = knöpfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    // Accepting the button box runs the check first; connected straight to accept, the dialog
    // would close with an unusable choice.
    connect(knöpfe, &QDialogButtonBox::accepted, this, &Serverdialog::Übernehmen);
    connect(knöpfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* raster = new QGridLayout;
    // The empty first column indents the fields beneath their radio button, which spans all three
    // columns.
    raster->setColumnMinimumWidth(0, 20);
    raster->addWidget(m_lokal, 0, 0, 1, 3);
    raster->addWidget(m_datei, 1, 1);
    raster->addWidget(Auswahlknopf(this, m_datei, QStringLiteral("Datei des lokalen Servers"), QString()), 1, 2);
    raster->addWidget(m_anlegen, 2, 1, 1, 2);
    raster->addWidget(m_katalog, 3, 1);
    raster->addWidget(Auswahlknopf(this, m_katalog, QStringLiteral("Klassenkatalog wählen"),
                                   QStringLiteral("Klassenkatalog (*.json)")),
                      3, 2);
    raster->addWidget(m_gemeinsam, 4, 0, 1, 3);
    raster->addWidget(m_adresse, 5, 1, 1, 2);

    auto* spalte = new QVBoxLayout(this);
    spalte->addWidget(frage);
    spalte->addLayout(raster);
    spalte->addWidget(m_grund);
    spalte->addWidget(knöpfe);
    setMinimumWidth(480);

    // One connection is enough: the radio buttons share a parent and exclude each other, so
    // switching between them always toggles this one.
    connect(m_lokal, &QRadioButton::toggled, this, &Serverdialog::ArtGewechselt);
    if (bisher && bisher->art == app::Serverwahl::Art::Gemeinsam) {
        m_adresse->setText(bisher->adresse);
        m_gemeinsam->setChecked(true);
    } else {
        if (bisher)
            m_datei->setText(QDir::toNativeSeparators(bisher->adresse));
        m_lokal->setChecked(true);
    }
    // Needed for an earlier shared choice: the local button was never checked, so it sends no
    // toggle and the local fields would stay enabled.
    ArtGewechselt();
}

void Serverdialog::ArtGewechselt()
{
    const bool lokal = m_lokal->isChecked();
    m_datei->setEnabled(lokal);
    m_anlegen->setEnabled(lokal);
    m_katalog->setEnabled(lokal);
    m_adresse->setEnabled(!lokal);
    // A reason shown for one kind of server does not apply to the other.
    m_grund->hide();
}

app::Serverwahl Serverdialog::Wahl() const
{
    if (m_lokal->isChecked())
        return {app::Serverwahl::Art::Lokal, QDir::cleanPath(QDir::fromNativeSeparators(Bereinigt(m_datei)))};
    return {app::Serverwahl::Art::Gemeinsam, Bereinigt(m_adresse)};
}

void Serverdialog::Zeigen(const QString& grund)
{
    m_grund->setText(grund);
    m_grund->show();
}

void Serverdialog::Übernehmen()
{
    const app::Serverwahl wahl = Wahl();
    if (wahl.art == app::Serverwahl::Art::Lokal) {
        if (Bereinigt(m_datei).isEmpty()) {
            Zeigen(QStringLiteral("Bitte die Datei des lokalen Servers angeben."));
            return;
        }
        const QFileInfo datei(wahl.adresse);
        // Tested before existence, because a folder exists too and would otherwise be accepted as
        // a server file.
        if (datei.isDir()) {
            Zeigen(QStringLiteral("'%1' ist ein Ordner, keine Serverdatei.").arg(QDir::toNativeSeparators(wahl.adresse)));
            return;
        }
        // The checkbox and the catalogue matter only for a missing file; with an existing one they
        // are ignored.
        if (!datei.exists()) {
            if (!m_anlegen->isChecked()) {
                Zeigen(QStringLiteral("Den lokalen Server '%1' gibt es nicht.").arg(QDir::toNativeSeparators(wahl.adresse)));
                return;
            }
            const QString katalog = Bereinigt(m_katalog);
            if (katalog.isEmpty() || !QFileInfo(katalog).isFile()) {
                Zeigen(katalog.isEmpty() ? QStringLiteral("Bitte einen Katalog zum Anlegen des Servers wählen.")
                                         : QStringLiteral("Den Katalog '%1' gibt es nicht.").arg(katalog));
                return;
            }
            // Creation must finish before the dialog is accepted. An exception becomes the reason
            // shown, and the user can correct the entries and press OK again.
            try {
                m_anleger(wahl.adresse, QDir::fromNativeSeparators(katalog));
            } catch (const std::exception& e) {
                Zeigen(Fehlerbeschreibung(e));
                return;
            }
        }
        accept();
        return;
    }
    if (wahl.adresse.isEmpty()) {
        Zeigen(QStringLiteral("Bitte den Rechner, einen Verbindungstext oder eine URI des Servers angeben."));
        return;
    }
    // An empty optional means the connection worked; a value holds the reason for the failure.
    if (const std::optional<QString> grund = m_prüfer(wahl.adresse)) {
        // The address is not repeated: it may carry a password, which is refused.
        Zeigen(QStringLiteral("Keine Verbindung zum gemeinsamen Server: %1").arg(*grund));
        return;
    }
    accept();
}

} // namespace stammlader::gui
