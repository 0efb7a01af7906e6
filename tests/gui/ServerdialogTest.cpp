// The server dialog of a window without a client, against real servers: a
// local file and the test run's PostgreSQL cluster.
#include "Serverdialog.h"

#include "ServerAnlegen.h"
#include "ServerObjektFabrik.h"
#include "ServerSession.h"
#include "Serververbindung.h"
#include "TestServer.h"

#include "Anwendung.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFileInfo>
#include <QTest>

using namespace stammlader;
using app::Serverwahl;
using gui::Serverdialog;

namespace {

class Dialog : public ::testing::Test {
protected:
    Anwendung anwendung{"gui_server_tests"};
    TempOrdner ordner;
    QString katalog = ordner.schreiben(QStringLiteral("katalog.json"),
                                       R"({"klassen": [{"name": "Ort", "identifikation": ["Kennung"],
                                           "felder": [{"name": "Kennung"}]}]})");
    objektserver::ServerObjektFabrik fabrik;
    QStringList angelegt;

    Serverdialog::Anleger anleger = [this](const QString& datei, const QString& k) {
        angelegt << datei;
        objektserver::ServerAnlegenAusDatei(datei, k);
    };
    Serverdialog::Prüfer prüfer = [this](const QString& adresse) {
        return app::GemeinsamenServerPrüfen(fabrik, adresse, {QStringLiteral("Service"), QStringLiteral("8026917")});
    };

    std::unique_ptr<Serverdialog> dialog(const std::optional<Serverwahl>& bisher = std::nullopt)
    {
        auto d = std::make_unique<Serverdialog>(
            Serverdialog::Vorgaben{ordner.datei(QStringLiteral("neu/tief/server.db")), katalog}, anleger, prüfer,
            bisher);
        d->show();
        return d;
    }
};

TEST_F(Dialog, TheLocalServerIsCreatedOnRequestParentFoldersIncluded)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Stammlader - Server wählen"));
    EXPECT_TRUE(d->LokalKnopf()->isChecked()) << "the local server first";
    EXPECT_TRUE(d->AnlegenFeld()->isChecked());
    EXPECT_FALSE(d->AdresseFeld()->isEnabled());
    EXPECT_TRUE(d->OkKnopf()->isDefault());

    QTest::keyClick(d->DateiFeld(), Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const QString datei = ordner.datei(QStringLiteral("neu/tief/server.db"));
    EXPECT_EQ(angelegt, QStringList{datei});
    EXPECT_TRUE(QFileInfo(datei).isFile());
    EXPECT_EQ(d->Wahl(), (Serverwahl{Serverwahl::Art::Lokal, datei}));
    EXPECT_NO_THROW(objektserver::Speicher{datei});

    // An existing server is taken as it is.
    auto wieder = dialog();
    wieder->OkKnopf()->click();
    EXPECT_EQ(wieder->result(), QDialog::Accepted);
    EXPECT_EQ(angelegt.size(), 1);
}

TEST_F(Dialog, ALocalChoiceThatCannotWorkStaysOpenWithTheReason)
{
    ordner.schreiben(QStringLiteral("nur-lesen/.keep"), "");
    QFile::setPermissions(ordner.datei(QStringLiteral("nur-lesen")), QFile::ReadOwner | QFile::ExeOwner);
    const bool root = ::geteuid() == 0;
    struct Fall {
        const char* name;
        QString datei, katalog;
        bool anlegen;
        QString grund;   // contained in the line shown
    };
    const QString fehlt = ordner.datei(QStringLiteral("fehlt.db"));
    const QString ordnerStattDatei = ordner.pfad();
    std::vector<Fall> fälle = {
        {"no file named", QStringLiteral("  "), katalog, true, QStringLiteral("Bitte die Datei des lokalen Servers angeben.")},
        {"a folder", ordnerStattDatei, katalog, true, QStringLiteral("ist ein Ordner")},
        {"not to be created", fehlt, katalog, false, QStringLiteral("Den lokalen Server '%1' gibt es nicht.").arg(fehlt)},
        {"no catalogue", fehlt, QString(), true, QStringLiteral("Bitte einen Katalog")},
        {"a missing catalogue", fehlt, ordner.datei(QStringLiteral("weg.json")), true, QStringLiteral("gibt es nicht")},
        {"a bad catalogue", fehlt, ordner.schreiben(QStringLiteral("kaputt.json"), "{"), true, QStringLiteral("Klassenkatalog")},
    };
    if (!root)
        fälle.push_back({"a folder without write access", ordner.datei(QStringLiteral("nur-lesen/server.db")), katalog,
                         true, QStringLiteral("keine Berechtigung")});
    for (const Fall& f : fälle) {
        auto d = dialog();
        d->DateiFeld()->setText(f.datei);
        d->KatalogFeld()->setText(f.katalog);
        d->AnlegenFeld()->setChecked(f.anlegen);
        d->OkKnopf()->click();
        EXPECT_NE(d->result(), QDialog::Accepted) << f.name;
        EXPECT_TRUE(d->isVisible()) << f.name;
        EXPECT_TRUE(d->GrundZeile()->isVisible()) << f.name;
        EXPECT_TRUE(d->GrundZeile()->text().contains(f.grund)) << f.name << ": " << d->GrundZeile()->text().toStdString();
        EXPECT_FALSE(QFileInfo::exists(f.datei.trimmed()) && QFileInfo(f.datei).isFile()) << f.name;
    }
    QFile::setPermissions(ordner.datei(QStringLiteral("nur-lesen")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Dialog, ASharedServerIsTriedAtOnce)
{
    ServerOrt ort(ordner, QStringLiteral("server.db"), true);
    objektserver::ServerAnlegenAusDatei(ort.ort(), katalog);

    auto d = dialog();
    d->GemeinsamKnopf()->setChecked(true);
    EXPECT_FALSE(d->DateiFeld()->isEnabled());
    d->AdresseFeld()->setText(QStringLiteral(" ") + ort.ort() + QStringLiteral(" "));
    d->OkKnopf()->click();
    EXPECT_EQ(d->result(), QDialog::Accepted) << d->GrundZeile()->text().toStdString();
    EXPECT_EQ(d->Wahl(), (Serverwahl{Serverwahl::Art::Gemeinsam, ort.ort()}));
    EXPECT_TRUE(angelegt.isEmpty());

    // Shown again, the dialog offers the earlier choice.
    auto wieder = dialog(d->Wahl());
    EXPECT_TRUE(wieder->GemeinsamKnopf()->isChecked());
    EXPECT_EQ(wieder->AdresseFeld()->text(), ort.ort());
}

TEST_F(Dialog, ASharedServerThatFailsShowsTheReasonAndStaysOpen)
{
    struct Fall {
        const char* name;
        QString adresse;
        QString grund;
    };
    const Fall fälle[] = {
        {"nothing listens", QStringLiteral("127.0.0.1:1"), QStringLiteral("Keine Verbindung zum gemeinsamen Server: ")},
        {"empty", QString(), QStringLiteral("Bitte den Rechner")},
        {"a password in the URI", QStringLiteral("postgresql://dextrion:geheim@127.0.0.1:1/dextrion"),
         QStringLiteral("Keine Verbindung zum gemeinsamen Server: ")},
    };
    for (const Fall& f : fälle) {
        auto d = dialog();
        d->GemeinsamKnopf()->setChecked(true);
        d->AdresseFeld()->setText(f.adresse);
        d->OkKnopf()->click();
        EXPECT_NE(d->result(), QDialog::Accepted) << f.name;
        EXPECT_TRUE(d->isVisible()) << f.name;
        const QString text = d->GrundZeile()->text();
        EXPECT_TRUE(text.startsWith(f.grund)) << f.name << ": " << text.toStdString();
        EXPECT_GT(text.size(), f.grund.size() + 3) << f.name << ": the reason follows";
        EXPECT_FALSE(text.contains(QStringLiteral("geheim"))) << "never repeats a password";
    }
}

TEST_F(Dialog, CancelChoosesNothing)
{
    for (int weg : {0, 1}) {
        auto d = dialog();
        if (weg == 0)
            d->AbbrechenKnopf()->click();
        else
            QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_EQ(d->result(), QDialog::Rejected) << weg;
        EXPECT_FALSE(d->isVisible());
    }
    EXPECT_TRUE(angelegt.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ordner.datei(QStringLiteral("neu"))));
}

} // namespace
