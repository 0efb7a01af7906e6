#include "TestServer.h"

#include "Fehler.h"
#include "Werte.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSysInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

// One program importing records and journal entries on its own connection.
void Importieren(const QString& pfad, const QString& präfix, int anzahl, std::atomic<int>& fehler)
{
    try {
        ServerSession s(pfad);
        s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
        auto ort = s.CreateObject(QStringLiteral("Ort"));
        auto journal = s.CreateObject(QStringLiteral("ImportProtokoll"));
        Wert optionen = Optionen();
        for (int i = 0; i < anzahl; ++i) {
            const QString kennung = präfix + QString::number(i);
            ort->OpenRecordSet(QStringLiteral("Kennung='%1'").arg(kennung));
            if (ort->Eof())
                ort->AddNew();
            else
                ort->Edit();
            Wert zeilen = Zeilen({QStringLiteral("[Ort]"), QStringLiteral("Kennung=") + kennung});
            ort->Import(zeilen, optionen);
            ort->Update();
            ort->CloseRecordSet();
            if (i % 50 == 49) {
                journal->OpenRecordSet(QStringLiteral("Datei = '%1.kon'").arg(präfix));
                if (journal->Eof())
                    journal->AddNew();
                else
                    journal->Edit();
                server::ImportProtokollSchreibenArgumente a;
                a.Datei = präfix + QStringLiteral(".kon");
                a.Revision = QString::number(i);
                a.Angelegt = i + 1;
                journal->ImportProtokollSchreiben(a);
                journal->Update();
                journal->CloseRecordSet();
            }
        }
    } catch (const Fehler& f) {
        ADD_FAILURE() << f.what();
        ++fehler;
    }
}

} // namespace

TEST(ZweiVerbindungen, TwoProgramsWriteAtOnceWithoutLossOrDuplicateNumbers)
{
    TestServer server;
    std::atomic<int> fehler{0};
    // std::thread, not QThread: ThreadSanitizer sees a join, but not QThread::wait()
    // (Qt's own locks are not instrumented)
    std::thread a([&] { Importieren(server.pfad, QStringLiteral("A"), 400, fehler); });
    std::thread b([&] { Importieren(server.pfad, QStringLiteral("B"), 400, fehler); });
    a.join();
    b.join();
    ASSERT_EQ(fehler.load(), 0);

    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    std::set<int> nummern;
    for (ort->OpenRecordSet(QString()); !ort->Eof(); ort->MoveNext())
        nummern.insert(ort->Feld(QStringLiteral("Nummer")).alsLong());
    EXPECT_EQ(nummern.size(), 800u);
    EXPECT_EQ(*nummern.rbegin(), 800);
    auto kreise = s->CreateObject(QStringLiteral("NummernkreisTyp"));
    EXPECT_EQ(kreise->FeldLesen(QStringLiteral("Zähler"), QStringLiteral("WHERE Kennung = 'ORT'")), Wert(800));
    auto journal = s->CreateObject(QStringLiteral("ImportProtokoll"));
    EXPECT_EQ(journal->FeldLesen(QStringLiteral("Angelegt"), QStringLiteral("WHERE Datei = 'A.kon'")), Wert(400));
    EXPECT_EQ(journal->FeldLesen(QStringLiteral("Angelegt"), QStringLiteral("WHERE Datei = 'B.kon'")), Wert(400));
}

// A full group is committed after its journal record, before the next record
// write: a reader then sees the file's records, not the next file's.
TEST(ZweiVerbindungen, ReaderSeesWhatTheJournalCommitted)
{
    TestServer server;
    auto schreiber = server.session();
    auto leser = server.session();
    schreiber->speicher().setzeGruppe(1, 3600000);
    auto ort = schreiber->CreateObject(QStringLiteral("Ort"));
    for (const char* kennung : {"X", "Y"}) {
        ort->AddNew();
        Wert z = Zeilen({"[Ort]", QStringLiteral("Kennung=%1").arg(QLatin1String(kennung))});
        Wert o = Optionen();
        ort->Import(z, o);
        ort->Update();
        if (kennung[0] == 'X')
            JournalEintragen(*schreiber, QStringLiteral("Orte.kon"), QStringLiteral("1"));
    }
    auto gelesen = leser->CreateObject(QStringLiteral("Ort"));
    EXPECT_EQ(gelesen->FeldLesen(QStringLiteral("Kennung"), QString()), Wert("X"));
    EXPECT_TRUE(gelesen->FeldLesen(QStringLiteral("Kennung"), QStringLiteral("Kennung = 'Y'")).istLeer()
                || gelesen->FeldLesen(QStringLiteral("Kennung"), QStringLiteral("Kennung = 'Y'")).istNull());
}

TEST(Werte, DatesAreReadNeutrally)
{
    struct Fall {
        const char* text;
        std::optional<double> tage;
    } fälle[] = {
        {"1899-12-30", 0.0},
        {"2024-01-02 13:45:00", 45293.0 + (13 * 3600 + 45 * 60) / 86400.0},
        {"02.01.2024 13:45:00", 45293.0 + (13 * 3600 + 45 * 60) / 86400.0},
        {"2.1.2024", 45293.0},
        {"20240102", 45293.0},
        {"2024-01-02T00:00:01", 45293.0 + 1 / 86400.0},
        {" 02.01.2024 ", 45293.0},
        {"02.01.2024 13:45", 45293.0 + (13 * 3600 + 45 * 60) / 86400.0},
        {"1899-12-29 06:00:00", -1.25},
        {"31.02.2024", std::nullopt},
        {"2024-01-02 25:00:00", std::nullopt},
        {"02.01.24", std::nullopt},
        {"morgen", std::nullopt},
        {"", std::nullopt},
        {"2024-01-02 13:45:00x", std::nullopt},
    };
    for (const Fall& f : fälle) {
        const auto d = DatumLesen(QString::fromUtf8(f.text));
        ASSERT_EQ(d.has_value(), f.tage.has_value()) << f.text;
        if (d) {
            EXPECT_NEAR(*d, *f.tage, 1e-9) << f.text;
        }
    }
}

TEST(ImportSperre, OneSessionAtATimeAndAKilledHolderLeavesNoLock)
{
    TestServer server;
    auto a = server.session();
    auto b = server.session();
    EXPECT_TRUE(a->ImportSperren());
    EXPECT_TRUE(a->ImportSperren());   // asked again: still its own
    EXPECT_FALSE(b->ImportSperren());
    a->ImportFreigeben();
    EXPECT_TRUE(b->ImportSperren());
    b->SessionAbmelden();   // logging off gives it back
    EXPECT_TRUE(a->ImportSperren());
    a->ImportFreigeben();

    // a holder killed while it holds the lock
    int rohr[2];
    ASSERT_EQ(pipe(rohr), 0);
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        auto s = server.session();
        const char gehalten = s->ImportSperren() ? '1' : '0';
        if (write(rohr[1], &gehalten, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char gehalten = 0;
    ASSERT_EQ(read(rohr[0], &gehalten, 1), 1);
    EXPECT_EQ(gehalten, '1');
    EXPECT_FALSE(a->ImportSperren());
    kill(kind, SIGKILL);
    waitpid(kind, nullptr, 0);
    close(rohr[0]);
    close(rohr[1]);
    // the database server notices the closed connection a moment later
    QElapsedTimer zeit;
    zeit.start();
    bool frei = a->ImportSperren();
    while (!frei && zeit.elapsed() < 10000)
        frei = a->ImportSperren();
    EXPECT_TRUE(frei);
}

// The shared server tells a waiting session who holds the lock: by the name
// the administrator gave the holder, else "Stammlader <host name>".
TEST(ImportSperre, TheSharedServerNamesTheHolder)
{
    TestServer server;
    struct Fall {
        const char* name;      // application_name in the holder's connection text, or null
        const char* variable;  // PGAPPNAME, or null
        QString erwartet;
    } fälle[] = {
        {nullptr, nullptr, QStringLiteral("\"Stammlader %1\"").arg(QSysInfo::machineHostName())},
        {"Platz%207", nullptr, QStringLiteral("\"Platz 7\"")},
        {nullptr, "Platz 8", QStringLiteral("\"Platz 8\"")},
    };
    auto wartend = server.session();
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name ? f.name : "-");
        const QString ort = server.pfad + (f.name && MitPostgres() ? QStringLiteral("&application_name=") + QLatin1String(f.name) : QString());
        if (f.variable)
            qputenv("PGAPPNAME", f.variable);
        ServerSession halter(ort);
        qunsetenv("PGAPPNAME");
        halter.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString());
        ASSERT_TRUE(halter.ImportSperren());
        ASSERT_FALSE(wartend->ImportSperren());
        const QString inhaber = wartend->ImportSperreInhaber();
        if (!MitPostgres()) {
            EXPECT_TRUE(inhaber.isEmpty()) << "a file lock tells nothing";
            continue;
        }
        EXPECT_TRUE(inhaber.startsWith(f.erwartet)) << inhaber.toStdString();
        EXPECT_TRUE(inhaber.contains(QStringLiteral("angemeldet seit "))) << inhaber.toStdString();
        halter.ImportFreigeben();
        EXPECT_TRUE(wartend->ImportSperreInhaber().isEmpty());
    }
}

