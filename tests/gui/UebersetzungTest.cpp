#include "Uebersetzung.h"

#include "Anwendung.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

using namespace stammlader;

namespace {

// The standard buttons of a question as the window shows it.
QStringList Knopftexte()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text()};
}

void ÜbersetzungenEntfernen()
{
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

class Übersetzung : public ::testing::Test {
protected:
    Anwendung anwendung;
    QByteArray alteWahl = qgetenv("STAMMLADER_LOCALE");
    ~Übersetzung() override
    {
        ÜbersetzungenEntfernen();
        if (alteWahl.isNull())
            qunsetenv("STAMMLADER_LOCALE");
        else
            qputenv("STAMMLADER_LOCALE", alteWahl);
    }
};

TEST_F(Übersetzung, StandardButtonsSpeakTheUsersLanguage)
{
    struct Fall {
        const char* wahl;   // nullptr: not set
        bool geladen;
        QStringList texte;
    };
    const Fall fälle[] = {
        {nullptr, true, {QStringLiteral("&Ja"), QStringLiteral("&Nein")}},
        {"en-US", false, {QStringLiteral("&Yes"), QStringLiteral("&No")}},
    };
    for (const Fall& f : fälle) {
        ÜbersetzungenEntfernen();
        if (f.wahl)
            qputenv("STAMMLADER_LOCALE", f.wahl);
        else
            qunsetenv("STAMMLADER_LOCALE");
        EXPECT_EQ(gui::QtÜbersetzungLaden(*QCoreApplication::instance()), f.geladen) << (f.wahl ? f.wahl : "de");
        EXPECT_EQ(Knopftexte(), f.texte) << (f.wahl ? f.wahl : "de");
    }
}

} // namespace
