// Renders the window to PNG files: at start-up, the server dialog, during a
// run and after it.
//   stammlader-fensterbilder ZIELORDNER KOMMANDOZEILE
// The run uses the command line (normally "S:… P:… L:…") against the delivery
// in STAMMLADER_PROGRAMMPFAD and the server in DEXTRION_SERVER_DB. Message
// boxes are answered with their default button and saved as pictures too.
#include "FensterStammlader.h"
#include "Importanbindung.h"
#include "LokaleSitzung.h"
#include "Programm.h"
#include "ServerObjektFabrik.h"
#include "Serverdialog.h"
#include "Symbol.h"
#include "Uebersetzung.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdio>

using namespace stammlader;

namespace {

bool Speichern(QWidget& w, const QString& datei)
{
    const bool ok = w.grab().save(datei, "PNG");
    std::fprintf(stderr, "%s %s\n", ok ? "geschrieben:" : "FEHLER beim Schreiben:", qPrintable(datei));
    return ok;
}

// Takes one picture while the import shows its progress: the first time a
// file after the first has reached half of its records.
class Bildfenster final : public gui::frmStammlader {
public:
    explicit Bildfenster(QString datei) : m_datei(std::move(datei)) {}
    void EreignisseVerarbeiten() override
    {
        gui::frmStammlader::EreignisseVerarbeiten();
        if (m_fertig)
            return;
        static const QRegularExpression muster(QStringLiteral("^Importiere: (.*)\r\nFortschritt: (\\d+)"));
        const auto treffer = muster.match(Info());
        if (!treffer.hasMatch())
            return;
        if (treffer.captured(1) != m_letzteDatei) {
            m_letzteDatei = treffer.captured(1);
            ++m_dateien;
        }
        if (m_dateien >= 2 && treffer.captured(2).toInt() >= 50) {
            m_fertig = true;
            Speichern(*this, m_datei);
        }
    }
    bool Fertig() const { return m_fertig; }
    // The pictures show the protocol: the window stays at full height.
    void VolleHöhe(bool) override { gui::frmStammlader::VolleHöhe(true); }

private:
    QString m_datei;
    QString m_letzteDatei;
    int m_dateien = 0;
    bool m_fertig = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication anwendung(argc, argv);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(gui::SymbolBild(64))));
    gui::QtÜbersetzungLaden(anwendung);
    const QStringList argumente = QCoreApplication::arguments();
    if (argumente.size() < 3) {
        std::fprintf(stderr, "Aufruf: stammlader-fensterbilder ZIELORDNER KOMMANDOZEILE\n");
        return 2;
    }
    const QDir ziel(argumente.at(1));
    const QString kommandozeile = argumente.mid(2).join(QLatin1Char(' '));
    if (!QDir().mkpath(ziel.path()))
        return 1;

    objektserver::ServerObjektFabrik serverFabrik;
    client::ClientObjektFabrik fabrik(serverFabrik);
    bool ok = true;

    // Start-up: the compact window waiting for "Starten".
    {
        gui::frmStammlader fenster;
        app::Programm programm(fenster, fabrik, QStringLiteral("stammlader"));
        app::Importanbindung import(programm.steuerung(), fabrik);
        programm.ImportSetzen(import);
        fenster.SteuerungSetzen(&programm.steuerung());
        fenster.ProgrammEndeSetzen([](int) {});
        fenster.LieferungZeigen(app::ProgrammOrdner());
        fenster.Laden(QString());
        fenster.show();
        QApplication::processEvents();
        ok = Speichern(fenster, ziel.filePath(QStringLiteral("start.png"))) && ok;
    }

    // The server dialog of a window without a client, as at the first "Starten".
    {
        gui::Serverdialog dialog(
            {objektserver::ServerObjektFabrik::StandardPfad(), QStringLiteral("/usr/share/stammlader/katalog.json")},
            [](const QString&, const QString&) {}, [](const QString&) { return std::optional<QString>(); });
        dialog.show();
        QApplication::processEvents();
        ok = Speichern(dialog, ziel.filePath(QStringLiteral("server.png"))) && ok;
    }

    // A run at full height, as after a press of "Details", with its protocol.
    Bildfenster fenster(ziel.filePath(QStringLiteral("lauf.png")));
    app::Programm programm(fenster, fabrik, QStringLiteral("stammlader"));
    app::Importanbindung import(programm.steuerung(), fabrik);
    programm.ImportSetzen(import);
    fenster.SteuerungSetzen(&programm.steuerung());
    fenster.ProgrammEndeSetzen([](int) {});
    fenster.LieferungZeigen(app::ProgrammOrdner());
    int meldungen = 0;
    fenster.MeldungsbeantworterSetzen([&](QMessageBox& box) {
        box.show();
        QApplication::processEvents();
        ++meldungen;
        ok = Speichern(box, ziel.filePath(QStringLiteral("meldung%1.png").arg(meldungen))) && ok;
        box.hide();
        return box.standardButton(box.defaultButton());
    });
    fenster.Laden(kommandozeile);
    if (!programm.steuerung().Zustand().AutoStart)
        fenster.Knopf(app::Knopf::Starten)->click();
    QApplication::processEvents();
    if (!fenster.Fertig())
        std::fprintf(stderr, "Hinweis: kein Bild während des Laufs (zu wenige Sätze)\n");
    ok = Speichern(fenster, ziel.filePath(QStringLiteral("ende.png"))) && ok;
    return ok ? 0 : 1;
}
