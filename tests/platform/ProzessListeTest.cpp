#include "ProzessListe.h"
#include "TempOrdner.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace stammlader;

namespace {

// A running copy of sleep under a Windows name, in a folder with blanks, as
// programs are installed there. Not the client's name: tests that run at the
// same time look for that one.
struct LaufenderClient {
    TempOrdner ordner;
    QString pfad;
    QProcess prozess;
    LaufenderClient()
    {
        QDir().mkpath(ordner.datei(QStringLiteral("Dextrion Client")));
        pfad = ordner.datei(QStringLiteral("Dextrion Client/quiLOGA Dextrion Probe.exe"));
        QFile::copy(QStringLiteral("/bin/sleep"), pfad);
        prozess.start(pfad, {QStringLiteral("60")});
        prozess.waitForStarted();
    }
    ~LaufenderClient()
    {
        prozess.kill();
        prozess.waitForFinished();
    }
};

} // namespace

TEST(ProzessListe, FindsARunningProgramWithItsFullPath)
{
    LaufenderClient client;
    ASSERT_EQ(client.prozess.state(), QProcess::Running);
    const QList<Prozess> liste = ProzessListe();
    const auto treffer = std::find_if(liste.begin(), liste.end(),
                                      [&](const Prozess& p) { return p.id == client.prozess.processId(); });
    ASSERT_NE(treffer, liste.end());
    EXPECT_EQ(treffer->dateiName, QStringLiteral("quiLOGA Dextrion Probe.exe"));
    EXPECT_EQ(treffer->pfad, client.pfad);
    EXPECT_TRUE(ProzessLäuft(QStringLiteral("QUILOGA DEXTRION PROBE.EXE")));
    EXPECT_TRUE(ProzessExistiert(client.prozess.processId()));

    const qint64 id = client.prozess.processId();
    client.prozess.kill();
    client.prozess.waitForFinished();
    EXPECT_FALSE(ProzessExistiert(id));
    for (const Prozess& p : ProzessListe())
        EXPECT_NE(p.pfad, client.pfad);
}

TEST(ProzessListe, LeavesOutOurOwnProcess)
{
    for (const Prozess& p : ProzessListe())
        EXPECT_NE(p.id, ::getpid());
}

TEST(ProzessListe, ReadsATreeOfItsOwnAndSkipsWhatIsNotAProcess)
{
    TempOrdner proc;
    struct Eintrag {
        QString ordner;
        QString ziel;   // empty: no link
    };
    const Eintrag tabelle[] = {
        {QStringLiteral("12"), QStringLiteral("/opt/dx/QDXService.exe")},
        {QStringLiteral("13"), QString()},                                   // gone or not ours
        {QStringLiteral("self"), QStringLiteral("/usr/bin/self")},           // not a number
        {QString::number(::getpid()), QStringLiteral("/usr/bin/wir")},       // our own
        {QStringLiteral("4711"), QStringLiteral("/opt/dx/quiLOGA Dextrion Client.exe")},
    };
    for (const Eintrag& e : tabelle) {
        QDir().mkpath(proc.datei(e.ordner));
        if (!e.ziel.isEmpty())
            QFile::link(e.ziel, proc.datei(e.ordner + QStringLiteral("/exe")));
    }
    QList<Prozess> liste = ProzessListe(proc.pfad());
    std::sort(liste.begin(), liste.end(), [](const Prozess& a, const Prozess& b) { return a.id < b.id; });
    ASSERT_EQ(liste.size(), 2);
    EXPECT_EQ(liste[0].id, 12);
    EXPECT_EQ(liste[0].dateiName, QStringLiteral("QDXService.exe"));
    EXPECT_EQ(liste[1].pfad, QStringLiteral("/opt/dx/quiLOGA Dextrion Client.exe"));
    EXPECT_TRUE(ProzessLäuft(QStringLiteral("qdxservice.exe"), proc.pfad()));
    EXPECT_FALSE(ProzessLäuft(QStringLiteral("wir"), proc.pfad()));
    EXPECT_FALSE(ProzessLäuft(QStringLiteral("qdxservice"), proc.pfad()));
}
