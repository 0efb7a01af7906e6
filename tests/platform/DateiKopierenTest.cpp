#include "DateiKopieren.h"
#include "Fehler.h"
#include "TempOrdner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace stammlader;

TEST(DateiKopieren, ReplacesTheTargetAndKeepsPermissions)
{
    TempOrdner o;
    const QString von = o.schreiben(QStringLiteral("bin/Prog.exe"), "neu");
    QFile::setPermissions(von, QFile::permissions(von) | QFile::ExeOwner);
    const QString nach = o.schreiben(QStringLiteral("Client/Prog.exe"), "alt und länger");
    DateiKopieren(von, nach);
    EXPECT_EQ(o.lesen(QStringLiteral("Client/Prog.exe")), QByteArray("neu"));
    EXPECT_TRUE(QFile::permissions(nach) & QFile::ExeOwner);
    EXPECT_EQ(QDir(o.datei(QStringLiteral("Client"))).entryList(QDir::Files), QStringList{QStringLiteral("Prog.exe")});
}

TEST(DateiKopieren, FailuresRaiseAndLeaveNothingBehind)
{
    TempOrdner o;
    EXPECT_THROW(DateiKopieren(o.datei(QStringLiteral("fehlt")), o.datei(QStringLiteral("ziel"))), Fehler);
    const QString von = o.schreiben(QStringLiteral("quelle"), "x");
    EXPECT_THROW(DateiKopieren(von, o.datei(QStringLiteral("kein/ordner/ziel"))), Fehler);
    EXPECT_EQ(QDir(o.pfad()).entryList(QDir::Files), QStringList{QStringLiteral("quelle")});

    EXPECT_THROW(ArbeitsordnerSetzen(QString()), Fehler);
    EXPECT_THROW(ArbeitsordnerSetzen(o.datei(QStringLiteral("kein"))), Fehler);
}
