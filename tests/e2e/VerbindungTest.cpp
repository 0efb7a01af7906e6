// Runs against the shared server on PostgreSQL where the connection itself is
// the subject: lost in the middle of an import, and a role with a password
// that no file of a run may hold.
#include "Netzweg.h"
#include "PgVerbindungstext.h"
#include "Programmlauf.h"
#include "TestServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using stammlader::objektserver::Anweisung;
using stammlader::objektserver::PgDatenbank;

namespace {

// Kostentraeger is identified by IK and Notiz by nothing. An import can therefore match a cost
// bearer it meets again, while a note stored twice would show up as one more row.
const char* const kKatalog = R"({"klassen": [
    {"name": "Kostentraeger", "identifikation": ["IK"], "felder": [{"name": "IK"}, {"name": "Name"}]},
    {"name": "Notiz", "felder": [{"name": "Text"}]}]})";

// Two catalogue files, a file whose records run into a class the test can
// block, and a file after it.
std::map<QString, QString> Dateien()
{
    // Both bounds are included: kassen(100, 119) gives 20 records after the revision line. One
    // arg(i) fills both places of %1, so IK and Name always carry the same number.
    auto kassen = [](int von, int bis) {
        QString t = QStringLiteral("( $REV: 1 $ )\n");
        for (int i = von; i <= bis; ++i)
            t += QStringLiteral("[Kostentraeger]\nIK=%1\nName=Kasse %1\n").arg(i);
        return t;
    };
    // The includes fix the order of the import: K1, K2, Gemischt, Spaeter. In Gemischt.kon ten
    // cost bearers stand before the first note, so a run blocked at that note already has
    // uncommitted records behind it. Together the files hold 20 + 20 + 10 + 10 = 60 cost bearers
    // and three notes.
    return {{QStringLiteral("DXImport.cfg"), QStringLiteral("ImportName:DXImport_20261201\n")},
            {QStringLiteral("ImportDaten/ImportStammDaten.kon"),
             QStringLiteral("( $REV: 1 $ )\n(#INCLUDE K1.kon)\n(#INCLUDE K2.kon)\n(#INCLUDE Gemischt.kon)\n"
                            "(#INCLUDE Spaeter.kon)\n")},
            {QStringLiteral("ImportDaten/K1.kon"), kassen(100, 119)},
            {QStringLiteral("ImportDaten/K2.kon"), kassen(200, 219)},
            {QStringLiteral("ImportDaten/Gemischt.kon"),
             kassen(300, 309) + QStringLiteral("[Notiz]\nText=Gemischt 1\n[Notiz]\nText=Gemischt 2\n")},
            {QStringLiteral("ImportDaten/Spaeter.kon"),
             kassen(400, 409) + QStringLiteral("[Notiz]\nText=Später\n")}};
}

// Every identified object once, every record without identification once,
// every file once in the journal.
void VollständigPrüfen(const std::function<QStringList(const QString&, const QString&)>& abfrage)
{
    const QStringList iks = abfrage(QStringLiteral("Kostentraeger"), QStringLiteral("IK"));
    QSet<QString> soll;
    // Bases 100 and 200 stand for the files with 20 records, 300 and 400 for those with 10. A
    // change to the ranges in Dateien() has to be followed here.
    for (int basis : {100, 200, 300, 400})
        for (int i = 0; i < (basis <= 200 ? 20 : 10); ++i)
            soll.insert(QString::number(basis + i));
    // The sizes are compared first because the set below swallows duplicates: a cost bearer stored
    // twice would give 61 rows but still the same 60 numbers.
    EXPECT_EQ(iks.size(), soll.size());
    EXPECT_EQ(QSet<QString>(iks.begin(), iks.end()), soll);
    QStringList notizen = abfrage(QStringLiteral("Notiz"), QStringLiteral("Text"));
    notizen.sort();
    // Lists are compared here, not sets, so a note imported a second time fails the test. Sorting
    // takes the order of the query out of the comparison.
    EXPECT_EQ(notizen, (QStringList{QStringLiteral("Gemischt 1"), QStringLiteral("Gemischt 2"), QStringLiteral("Später")}));
    QStringList journal = abfrage(QStringLiteral("ImportProtokoll"), QStringLiteral("Datei"));
    journal.sort();
    // The journal has five entries for four data files, since ImportStammDaten.kon, which includes
    // them, is recorded too.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("Gemischt.kon"), QStringLiteral("ImportStammDaten.kon"),
                                    QStringLiteral("K1.kon"), QStringLiteral("K2.kon"), QStringLiteral("Spaeter.kon")}));
}

class VerbindungTest : public ::testing::Test, protected Programmlauf {
protected:
    // db is filled from server, and members are initialised in the order they are declared, so
    // server has to stay above db.
    ServerOrt server{ordner, QString(), true};
    QString db = server.ort();

    void SetUp() override
    {
        lieferungSchreiben(Dateien());
        serverAnlegen(db, kKatalog);
    }

    QStringList abfrage(const QString& klasse, const QString& felder)
    {
        // The query runs as a process of its own and so sees only what is committed. A failed one
        // is reported without stopping the test, and the caller goes on with whatever was printed.
        const Ergebnis e = starten(QStringLiteral(DEXTRION_SERVER),
                                   {QStringLiteral("abfrage"), db, klasse, QStringLiteral("--felder"), felder});
        EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
        // One line is one object. Empty lines are dropped, so an object whose field is empty would
        // be missing from the count.
        return e.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The protocol files the runs wrote into the log folder.
    QString protokolldateien() const
    {
        QString text;
        for (const QString& name : QDir(logs).entryList({QStringLiteral("Protokoll Import *.txt")}, QDir::Files)) {
            QFile f(logs + QLatin1Char('/') + name);
            // Latin-1 turns each byte into one character, so reading cannot fail on an encoding.
            // The file names and secrets searched for are plain ASCII and come out unchanged.
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(f.readAll());
        }
        return text;
    }
};

// The backend of the run that holds this server's import lock, 0 while none does.
qint64 ImportBackend(PgDatenbank& pg)
{
    // PostgreSQL shows a 64-bit advisory key in two halves, classid the upper and objid the lower,
    // and the query joins them again. The key is hashed from database and schema, so the observing
    // connection needs the same schema as the run, or it looks for another lock. Sessions still
    // waiting for the lock are left out by l.granted.
    Anweisung a = pg.anweisung(QByteArrayLiteral(
        "SELECT l.pid FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted "
        "AND ((l.classid::bigint << 32) | l.objid::bigint) = "
        "hashtextextended('dextrion-import ' || current_database() || '.' || coalesce(current_schema(), ''), 0)"));
    // 0 can stand for "nobody" because no backend has that process id.
    return a.schritt() ? a.ganzzahl(0) : 0;
}

bool WartetAufSperre(PgDatenbank& pg, qint64 pid)
{
    // The type Lock means a wait for a heavyweight lock such as one on a table, not for the disk
    // or the client. A backend that has already ended has no row and counts as not waiting.
    Anweisung a = pg.anweisung(QByteArrayLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = ?"));
    a.binden(1, pid);
    return a.schritt() && a.text(0) == QLatin1String("Lock");
}

struct Weg {
    const char* name;
    bool netz;   // the network way of the command line, or the local way to the same server
};

// Google Test finds this through the namespace of Weg and prints the name in its messages, where
// it would otherwise show the bytes of the struct.
void PrintTo(const Weg& w, std::ostream* os) { *os << w.name; }

class VerloreneVerbindung : public VerbindungTest, public ::testing::WithParamInterface<Weg> {};

// A table lock stops the import at a known point, its session is ended there, and the same command
// is then run again. The first half checks how the run reports the loss and what it left behind,
// the second that the rest is added without duplicates.
TEST_P(VerloreneVerbindung, EndsTheRunAtOnceAndTheNextRunFinishesTheDelivery)
{
    const bool netz = GetParam().netz;
    // The network command carries the whole address of the server. The local one says just
    // localhost, and the server behind it comes from the configuration made in SetUp.
    const QString kommando = netz ? QStringLiteral("S:") + db + QStringLiteral(" P:IIOP L:") + logs
                                  : QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs;
    if (netz)
        serverNennen(ordner.datei(QStringLiteral("kein-server.db")));   // the local way would find nothing
    // A fresh 64-bit random number in base 36 makes the password unique, so finding it in an
    // output means that it came from this variable.
    const QString geheim = QStringLiteral("Geheim-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    umgebung.insert(QStringLiteral("PGPASSWORD"), geheim);
    umgebung.insert(QStringLiteral("DEXTRION_SCHREIBGRUPPE"), QStringLiteral("1"));   // every file commits

    // The test holds the notes' table, so the run stops at the first note
    // with the records of Gemischt.kon in its open write group.
    PgDatenbank sperre(db);
    // A table lock lasts as long as its transaction, so the transaction is opened first and kept
    // open. ACCESS EXCLUSIVE conflicts with every other lock mode, which makes even a plain SELECT
    // on the notes wait.
    sperre.schreibenBeginnen();
    sperre.ausführen("LOCK TABLE \"k_Notiz\" IN ACCESS EXCLUSIVE MODE");
    // Polling needs a connection outside the locking transaction: within one transaction
    // PostgreSQL keeps showing pg_stat_activity as it was at the first look, and the wait would
    // never be seen.
    PgDatenbank beobachter(db);

    // The process is started directly because the test has to act while the run hangs, and starten
    // returns only with a finished result.
    QProcess lauf;
    lauf.setProcessEnvironment(umgebung);
    lauf.setWorkingDirectory(ordner.pfad());
    lauf.start(lieferung + QStringLiteral("/stammlader-batch"), {kommando});
    ASSERT_TRUE(lauf.waitForStarted());
    qint64 pid = 0;
    // Both conditions are needed. Holding the import lock alone could mean that the run is still
    // busy with K1.kon, and ending it there would leave fewer files committed than the counts
    // below expect. The lambda leaves the process id in pid for the next step.
    ASSERT_TRUE(WarteBis([&] {
        pid = ImportBackend(beobachter);
        return pid != 0 && WartetAufSperre(beobachter, pid);
    })) << "the run never waited for the notes' table";
    Anweisung beenden = beobachter.anweisung(QByteArrayLiteral("SELECT pg_terminate_backend(?)"));
    beenden.binden(1, pid);
    ASSERT_TRUE(beenden.schritt());
    beenden = Anweisung();
    // The table is released only after the session was ended; the other way round the run could
    // store its notes and finish. It has to be free before the queries and the second run below,
    // which would otherwise wait for it.
    sperre.zurücknehmen();

    // The limit is 60 seconds, so a run that hangs on the dead connection becomes a failure
    // instead of a test without end.
    ASSERT_TRUE(lauf.waitForFinished(60000));
    const QString aus = QString::fromUtf8(lauf.readAllStandardOutput());
    const QString fehler = QString::fromUtf8(lauf.readAllStandardError());
    const QString protokoll = protokolldateien();
    // An exit code means something only after a normal exit, so a crash is told apart first.
    EXPECT_EQ(lauf.exitStatus(), QProcess::NormalExit);
    // Code 1 stands for an import that broke off. The tests below expect 2 where the server could
    // not be reached at the start.
    EXPECT_EQ(lauf.exitCode(), 1) << aus.toStdString() << fehler.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Fehler beim Stammdatenimport:"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Service Import : Fehler beim Import der Datei ")));
    EXPECT_TRUE(aus.contains(QStringLiteral("Die Verbindung zum Datenbankserver '"))) << aus.toStdString();
    EXPECT_TRUE(protokoll.contains(QStringLiteral("Gemischt.kon"))) << protokoll.toStdString();
    // at once: the file after the break was never begun
    EXPECT_FALSE((aus + protokoll).contains(QStringLiteral("Spaeter.kon"))) << protokoll.toStdString();
    // The password was in the run's environment, so a message that repeated the connection
    // settings in full would be caught here.
    for (const QString& text : {geheim, QStringLiteral("8026917")})
        EXPECT_FALSE((aus + fehler + protokoll).contains(text)) << text.toStdString();

    // What the broken run committed: whole files with their journal records, nothing of the open group.
    EXPECT_EQ(abfrage(QStringLiteral("ImportProtokoll"), QStringLiteral("Datei")).size(), 2);
    // 40 is K1 and K2 with 20 each. The ten cost bearers of Gemischt.kon were written before the
    // first note but belonged to the open group, so they are gone with it.
    EXPECT_EQ(abfrage(QStringLiteral("Kostentraeger"), QStringLiteral("IK")).size(), 40);
    EXPECT_TRUE(abfrage(QStringLiteral("Notiz"), QStringLiteral("Text")).isEmpty());

    // Command and environment are those of the broken run. The second run has to skip what is in
    // the journal and import the rest, with nobody cleaning up in between.
    const Ergebnis zweit = starten(lieferung + QStringLiteral("/stammlader-batch"), {kommando});
    EXPECT_EQ(zweit.code, 0) << zweit.aus.toStdString() << zweit.fehler.toStdString();
    EXPECT_TRUE(zweit.aus.contains(QStringLiteral("Stammlader erfolgreich abgeschlossen")));
    VollständigPrüfen([this](const QString& k, const QString& f) { return abfrage(k, f); });
}

// The last argument makes the names part of the test names, so they may hold only letters, digits
// and underscores, and no two may be equal.
INSTANTIATE_TEST_SUITE_P(Wege, VerloreneVerbindung,
                         ::testing::Values(Weg{"Lokal", false}, Weg{"Netz", true}),
                         [](const ::testing::TestParamInfo<Weg>& i) { return std::string(i.param.name); });

// A client stopped while it holds the import lock in an open transaction: the
// server's idle_in_transaction_session_timeout ends its session, the lock
// goes with it and nothing of its transaction stays. The waiting run names
// the holder by the name its administrator gave it, then imports.
TEST_F(VerbindungTest, AStoppedHolderLosesTheLockToTheServersTimeout)
{
    // %20 is an encoded space, so the name reads "Arbeitsplatz 7", as the waiting message below
    // has to show it. The text is added with & because db already has a query part.
    PgDatenbank halter(db + QStringLiteral("&application_name=Arbeitsplatz%207"));
    // The value is in milliseconds. It is set before the transaction begins and leaves the run
    // about two seconds in which to meet the lock and report its holder.
    halter.ausführen("SET idle_in_transaction_session_timeout = 2000");
    ASSERT_TRUE(halter.importSperreVersuchen());
    halter.schreibenBeginnen();
    // This row is never committed. If it survived, VollständigPrüfen would find a fourth note.
    halter.ausführen("INSERT INTO \"k_Notiz\" (\"Nummer\", \"Text\") VALUES (999999, 'halb gespeichert')");
    // from here on the holder does nothing

    const Ergebnis e = starten(lieferung + QStringLiteral("/stammlader-batch"),
                               {QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs});
    EXPECT_EQ(e.code, 0) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_TRUE(e.fehler.contains(QStringLiteral("Warte auf laufenden Import … (gehalten von \"Arbeitsplatz 7\"")))
        << e.fehler.toStdString();
    EXPECT_TRUE(e.fehler.contains(QStringLiteral("Zustand idle in transaction seit"))) << e.fehler.toStdString();
    EXPECT_TRUE(e.aus.contains(QStringLiteral("Stammlader erfolgreich abgeschlossen"))) << e.aus.toStdString();
    VollständigPrüfen([this](const QString& k, const QString& f) { return abfrage(k, f); });
    // the server ended the holder's session
    EXPECT_ANY_THROW(halter.ausführen("SELECT 1"));
}

// The test cluster's CA and one that signed nothing there, made with the cluster.
QString TestCa(const char* name)
{
    // The certificates lie in the same folder as the file that STAMMLADER_TEST_PG_DATEI names.
    return QFileInfo(QStringLiteral(STAMMLADER_TEST_PG_DATEI)).path() + QLatin1Char('/') + QLatin1String(name);
}

// Environment variables of libpq for one block of the test, restored after it.
class Umgebungswerte {
public:
    // A null QString removes the variable, while an empty one that is not null sets it to nothing.
    // The change holds for the whole test process; programs started by the tests get their
    // variables from umgebung instead.
    void setzen(const char* name, const QString& wert)
    {
        // Only the first call for a name stores the old value. PGSSLROOTCERT is set again for each
        // case, and a later call would otherwise save a test value as the original.
        if (!m_alt.count(name))
            m_alt[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        if (wert.isNull())
            qunsetenv(name);
        else
            qputenv(name, wert.toUtf8());
    }
    ~Umgebungswerte()
    {
        // nullopt marks a variable that did not exist before, and it is removed again rather than
        // left empty. As a destructor this also runs when an ASSERT leaves the test early.
        for (const auto& [name, wert] : m_alt)
            wert ? qputenv(name.c_str(), *wert) : qunsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_alt;
};

// The cluster listens on 127.0.0.2 as another host would, with a certificate
// for that address: a server name that says nothing about TLS is checked
// against it; what the administrator chose stands.
TEST_F(VerbindungTest, AnotherHostIsReachedOnlyOverCheckedTls)
{
    const QString port = QUrlQuery(QUrl(PostgresBasis()).query()).queryItemValue(QStringLiteral("port"));
    const QString anderer = QStringLiteral("127.0.0.2:") + port;
    // This spelling in libpq's keyword form can carry sslmode and sslrootcert, while host:port in
    // anderer has no room for them and leaves TLS to the defaults.
    const QString wo = QStringLiteral("host=127.0.0.2 port=") + port;
    TempOrdner heim;   // no ~/.postgresql/root.crt
    // Declared after heim and so destroyed before it: HOME is put back before the folder it points
    // to is removed.
    Umgebungswerte werte;
    werte.setzen("HOME", heim.pfad());
    werte.setzen("PGUSER", QStringLiteral("stammlader"));
    // Values from the shell that started the tests would decide the cases below, so they are
    // removed first.
    for (const char* name : {"PGSSLMODE", "PGSSLROOTCERT", "PGSERVICE", "PGHOST", "PGHOSTADDR"})
        werte.setzen(name, QString());
    // "TLS", "ohne TLS", or the reason it failed
    auto verbinden = [](const QString& name) {
        QString art;
        const QString fehler = FehlerText([&] {
            PgDatenbank pg(stammlader::objektserver::NetzVerbindung(name));
            // The server itself is asked whether this session is encrypted, so the answer does not
            // rest on what the client asked for.
            Anweisung a = pg.anweisung(QByteArrayLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
            art = a.schritt() && a.text(0) == QLatin1String("t") ? QStringLiteral("TLS") : QStringLiteral("ohne TLS");
        });
        return fehler.isEmpty() ? art : fehler;
    };
    // An empty wurzel or modus means that the variable is not set. The last row shows the
    // difference to another host: the loopback address gets TLS without any CA to check against.
    const struct {
        const char* name;
        QString server;
        QString wurzel;        // PGSSLROOTCERT
        QString modus;         // PGSSLMODE
        const char* ergebnis;  // or a part of the reason
    } fälle[] = {
        {"the test CA", anderer, TestCa("ca.crt"), QString(), "TLS"},
        {"the test CA in the name", wo + QStringLiteral(" sslrootcert=") + TestCa("ca.crt"), QString(), QString(), "TLS"},
        {"another CA", wo + QStringLiteral(" sslrootcert=") + TestCa("fremde-ca.crt"), QString(), QString(),
         "certificate verify failed"},
        {"no CA at all", anderer, QString(), QString(), ".postgresql/root.crt\" does not exist"},
        {"the administrator's choice in the name", wo + QStringLiteral(" sslmode=disable"), QString(), QString(), "ohne TLS"},
        {"the administrator's choice in PGSSLMODE", anderer, QString(), QStringLiteral("disable"), "ohne TLS"},
        {"this machine", QStringLiteral("127.0.0.1:") + port, QString(), QString(), "TLS"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        // Both variables are written for every row, even when empty, so that no value of the row
        // before stays in force.
        werte.setzen("PGSSLROOTCERT", f.wurzel);
        werte.setzen("PGSSLMODE", f.modus);
        const QString ergebnis = verbinden(f.server);
        const QString soll = QString::fromUtf8(f.ergebnis);
        // "ohne TLS" contains "TLS", so a search would take an unencrypted connection for an
        // encrypted one. Both of these results are therefore compared whole, and only reasons are
        // searched for a part.
        if (soll.endsWith(QLatin1String("TLS")))
            EXPECT_EQ(ergebnis, soll);
        else
            EXPECT_TRUE(ergebnis.contains(soll)) << ergebnis.toStdString();
    }
    // The last row left no CA behind. Without this line the connections further down would fail on
    // the missing root certificate instead of showing what the server does.
    werte.setzen("PGSSLROOTCERT", TestCa("ca.crt"));
    werte.setzen("PGSSLMODE", QString());

    // A whole run the network way, with the CA and with another one.
    umgebung.insert(QStringLiteral("HOME"), heim.pfad());
    umgebung.insert(QStringLiteral("PGUSER"), QStringLiteral("stammlader"));
    serverNennen(ordner.datei(QStringLiteral("kein-server.db")));   // the local way finds nothing
    // Everything from options= on is taken over from db, so the run reaches the same schema, only
    // by the other address.
    const QString netz = QStringLiteral("postgresql://127.0.0.2:%1/dextrion?").arg(port)
                         + db.mid(db.indexOf(QStringLiteral("options=")));
    for (const char* ca : {"fremde-ca.crt", "ca.crt"}) {
        SCOPED_TRACE(ca);
        umgebung.insert(QStringLiteral("PGSSLROOTCERT"), TestCa(ca));
        const Ergebnis e = starten(lieferung + QStringLiteral("/stammlader-batch"),
                                   {QStringLiteral("S:") + netz + QStringLiteral(" P:IIOP L:") + logs});
        // One flag turns all three expectations: with the right CA the run imports and ends with
        // 0, with the other it ends with 2 and names the certificate as the reason.
        const bool richtig = QLatin1String(ca) == QLatin1String("ca.crt");
        EXPECT_EQ(e.code, richtig ? 0 : 2) << e.aus.toStdString() << e.fehler.toStdString();
        EXPECT_EQ(e.aus.contains(QStringLiteral("certificate verify failed")), !richtig) << e.aus.toStdString();
        EXPECT_EQ(e.aus.contains(QStringLiteral("Stammlader erfolgreich abgeschlossen")), richtig) << e.aus.toStdString();
    }

    // The same cluster without TLS: refused unless the administrator allows it.
    PgDatenbank verwaltung(PostgresBasis());
    // ALTER SYSTEM may not run inside a transaction block, so it is sent alone. It changes the
    // whole cluster, not just this test's schema, and takes effect with the reload that follows.
    verwaltung.ausführen("ALTER SYSTEM SET ssl = off");
    verwaltung.ausführen("SELECT pg_reload_conf()");
    QString ohne;
    // The reload is done in the background and connections may still get TLS for a moment, so the
    // test asks until the answer changes and keeps the last one in ohne.
    EXPECT_TRUE(WarteBis([&] { return (ohne = verbinden(anderer)) != QLatin1String("TLS"); })) << ohne.toStdString();
    EXPECT_TRUE(ohne.contains(QStringLiteral("server does not support SSL, but SSL was required"))) << ohne.toStdString();
    EXPECT_EQ(verbinden(wo + QStringLiteral(" sslmode=disable")), QStringLiteral("ohne TLS"));
    // The checks since TLS was switched off are EXPECTs, so a failed one still gets here. An
    // ASSERT would return early and leave the cluster without TLS.
    verwaltung.ausführen("ALTER SYSTEM RESET ssl");
    verwaltung.ausführen("SELECT pg_reload_conf()");
    // The test ends only when TLS is back, because later tests use the same cluster.
    EXPECT_TRUE(WarteBis([&] { return verbinden(anderer) == QLatin1String("TLS"); }));
}

// A role of its own that must give its password over the loopback port.
class PasswortTest : public VerbindungTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Roles belong to the whole cluster, so each test needs a name of its own. It is all lower
    // case, as the SQL below uses it without quotes and PostgreSQL would fold capitals, while the
    // address uses it as written.
    QString rolle = QStringLiteral("pw_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    QString passwort = QStringLiteral("Pw-%1-Geheim").arg(QRandomGenerator::global()->generate64(), 0, 36);
    QString falsch = QStringLiteral("Falsch-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    TempOrdner anderswo;   // where a password file may lie that the runs do not write
    QString mitPasswort;   // the server as the role reaches it

    void SetUp() override
    {
        // The tables must exist before the grants below, since ON ALL TABLES covers only those
        // present at that moment.
        VerbindungTest::SetUp();
        PgDatenbank pg(db);
        Anweisung s = pg.anweisung(QByteArrayLiteral("SELECT current_schema()"));
        ASSERT_TRUE(s.schritt());
        const QString schema = s.text(0);
        s = Anweisung();
        const QByteArray r = rolle.toUtf8();
        // The password consists of letters, digits and hyphens, so it can stand between the quotes
        // without escaping.
        pg.ausführen(("CREATE ROLE " + r + " LOGIN PASSWORD '" + passwort.toUtf8() + "' IN ROLE dextrion_passwort")
                          .constData());
        pg.ausführen(("GRANT USAGE ON SCHEMA " + schema.toUtf8() + " TO " + r + "; GRANT ALL ON ALL TABLES IN SCHEMA "
                       + schema.toUtf8() + " TO " + r + "; GRANT ALL ON ALL SEQUENCES IN SCHEMA " + schema.toUtf8()
                       + " TO " + r)
                          .constData());
        const QUrlQuery basis(QUrl(PostgresBasis()).query());
        // The address names the role but no password, which leaves libpq to look for one. %3D is
        // an encoded equals sign, so the option reads -csearch_path= followed by the schema of
        // this test.
        mitPasswort = QStringLiteral("postgresql://%1@127.0.0.1:%2/dextrion").arg(rolle, basis.queryItemValue(QStringLiteral("port")))
                      + QStringLiteral("?options=-csearch_path%3D") + schema;
    }
    void TearDown() override
    {
        try {
            // A role that still has privileges cannot be dropped, so DROP OWNED takes back the
            // grants first. Errors are swallowed because TearDown also runs after a failed SetUp,
            // when there may be no role yet.
            PgDatenbank(PostgresBasis()).ausführen(("DROP OWNED BY " + rolle.toUtf8() + "; DROP ROLE " + rolle.toUtf8()).constData());
        } catch (...) {
        }
    }

    // The password where libpq looks for it: the variable, a file it names, or ~/.pgpass.
    void passwortGeben(const QString& pw)
    {
        const QString quelle = QString::fromLatin1(GetParam());
        // All sources are cleared before one is filled, or the right password of an earlier run
        // could still be found when a wrong one or none is meant. HOME always points into the
        // test's folder, so the .pgpass of the user running the tests is never read.
        umgebung.remove(QStringLiteral("PGPASSWORD"));
        umgebung.remove(QStringLiteral("PGPASSFILE"));
        umgebung.insert(QStringLiteral("HOME"), ordner.datei(QStringLiteral("home")));
        QFile::remove(ordner.datei(QStringLiteral("home/.pgpass")));
        if (pw.isEmpty())
            return;
        if (quelle == QLatin1String("PGPASSWORD")) {
            umgebung.insert(QStringLiteral("PGPASSWORD"), pw);
            return;
        }
        const QString datei = quelle == QLatin1String("PGPASSFILE") ? anderswo.datei(QStringLiteral("passwoerter"))
                                                                      : ordner.datei(QStringLiteral("home/.pgpass"));
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The fields are host, port, database, user and password; the stars match any value of the
        // first three.
        f.write(QStringLiteral("*:*:*:%1:%2\n").arg(rolle, pw).toUtf8());
        f.close();
        // libpq ignores a password file that group or others may access, so only the owner keeps
        // rights.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (quelle == QLatin1String("PGPASSFILE"))
            umgebung.insert(QStringLiteral("PGPASSFILE"), datei);
    }
};

TEST_P(PasswortTest, NoFileARunWritesHoldsThePassword)
{
    struct Lauf {
        const char* name;
        bool netz;
        int passwort;   // 0 the right one, 1 a wrong one, 2 none
        int code;
        const char* zeile;
    };
    // The order matters: the first run imports, the two failing ones must leave that as it is, and
    // the last finds the delivery already done, which needs a working login to notice.
    const Lauf läufe[] = {
        {"import, the local way", false, 0, 0, "Stammlader erfolgreich abgeschlossen"},
        {"wrong password, the network way", true, 1, 2, "Fehler: Verbindung zum Objektserver nicht möglich!"},
        {"no password, the local way", false, 2, 2, "Fehler: Verbindung zum Objektserver nicht möglich!"},
        {"again, the network way", true, 0, 0, "Import wurde bereits ausgeführt am:"},
    };
    QString ausgaben;
    for (const Lauf& l : läufe) {
        SCOPED_TRACE(l.name);
        // An ASSERT inside passwortGeben leaves only that function; the macro carries the failure
        // on and stops the test.
        ASSERT_NO_FATAL_FAILURE(passwortGeben(l.passwort == 0 ? passwort : l.passwort == 1 ? falsch : QString()));
        serverNennen(l.netz ? ordner.datei(QStringLiteral("kein-server.db")) : mitPasswort);
        const QString kommando = l.netz ? QStringLiteral("S:") + mitPasswort + QStringLiteral(" P:IIOP L:") + logs
                                        : QStringLiteral("S:localhost P:NCACN_IP_TCP L:") + logs;
        const Ergebnis e = starten(lieferung + QStringLiteral("/stammlader-batch"), {kommando});
        EXPECT_EQ(e.code, l.code) << e.aus.toStdString() << e.fehler.toStdString();
        EXPECT_TRUE(e.aus.contains(QString::fromUtf8(l.zeile))) << e.aus.toStdString();
        ausgaben += e.aus + e.fehler;
    }
    // the role really had to give its password
    EXPECT_TRUE(ausgaben.contains(QStringLiteral("password authentication failed"))) << ausgaben.toStdString();
    EXPECT_TRUE(ausgaben.contains(QStringLiteral("no password supplied"))) << ausgaben.toStdString();
    // 60 is the full delivery from a single import. The query goes through db and does not depend
    // on the role's password.
    EXPECT_EQ(abfrage(QStringLiteral("Kostentraeger"), QStringLiteral("IK")).size(), 60);

    // Every file below the runs' folder: delivery, log folder, home, configuration and
    // temporary folders; not the program the test put there, which holds the technical login.
    const QString pgpass = ordner.datei(QStringLiteral("home/.pgpass"));
    const QString programm = lieferung + QStringLiteral("/stammlader-batch");
    int dateien = 0;
    // Hidden files are included because configuration and password files often begin with a dot.
    QDirIterator it(ordner.pfad(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pfad = it.next();
        if (pfad == pgpass || pfad == programm)
            continue;
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pfad.toStdString();
        const QByteArray inhalt = f.readAll();
        ++dateien;
        for (const QString& text : {passwort, falsch, QStringLiteral("8026917")}) {
            EXPECT_FALSE(inhalt.contains(text.toUtf8())) << pfad.toStdString() << " holds " << text.toStdString();
            // The same text is also searched as UTF-16, two bytes for each character, since a file
            // that stores a QString's raw data would not match the UTF-8 form.
            EXPECT_FALSE(inhalt.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
                << pfad.toStdString();
        }
    }
    // A search that found no files would pass every check above, so a minimum is required.
    EXPECT_GE(dateien, 5);   // the programs, the delivery, the protocols
    for (const QString& text : {passwort, falsch, QStringLiteral("8026917")})
        EXPECT_FALSE(ausgaben.contains(text)) << text.toStdString();
}

// passwortGeben compares with the first two values; "pgpass" matches neither and so leads to
// ~/.pgpass.
INSTANTIATE_TEST_SUITE_P(Quellen, PasswortTest, ::testing::Values("PGPASSWORD", "PGPASSFILE", "pgpass"));

} // namespace

TEST_F(VerbindungTest, AFailedNetworkWayNeverImportsIntoAnotherServer)
{
    // the local way leads to a file of its own, as on a workstation with an old embedded server
    const QString lokal = ordner.datei(QStringLiteral("lokal.db"));
    admin({QStringLiteral("anlegen"), lokal, ordner.datei(QStringLiteral("katalog.json"))});
    admin({QStringLiteral("setzen"), lokal, QStringLiteral("version"), QStringLiteral("3.24.0.1")});
    serverNennen(lokal);
    QString netz = db;
    netz.replace(QStringLiteral("postgresql:///dextrion?"), QStringLiteral("postgresql:///keine_datenbank?"));
    // replace changes nothing when the address begins differently. The run would then reach the
    // real server, so the test stops here instead.
    ASSERT_NE(netz, db);
    const QString bericht = ordner.datei(QStringLiteral("bericht.json"));

    const Ergebnis e = starten(lieferung + QStringLiteral("/stammlader-batch"),
                               {QStringLiteral("--bericht"), bericht,
                                QStringLiteral("S:") + netz + QStringLiteral(" P:IIOP L:") + logs});
    EXPECT_EQ(e.code, 2) << e.aus.toStdString() << e.fehler.toStdString();
    EXPECT_TRUE(e.aus.contains(QStringLiteral("Fehler: Der Netzweg zum Server"))) << e.aus.toStdString();
    EXPECT_TRUE(e.aus.contains(QStringLiteral("keine_datenbank"))) << e.aus.toStdString();
    EXPECT_TRUE(e.aus.contains(QStringLiteral("Der lokale Weg führt zum Server '") + lokal)) << e.aus.toStdString();
    EXPECT_TRUE(e.aus.contains(QStringLiteral("es wird nichts importiert"))) << e.aus.toStdString();
    EXPECT_FALSE(e.aus.contains(QStringLiteral("Try Login Local")));
    const Ergebnis journal = starten(QStringLiteral(DEXTRION_SERVER), {QStringLiteral("journal"), lokal});
    EXPECT_TRUE(journal.aus.trimmed().isEmpty()) << journal.aus.toStdString();
    // Both servers are checked: the local one must not have received the delivery in place of the
    // other, and the intended one must still be empty.
    EXPECT_TRUE(abfrage(QStringLiteral("ImportProtokoll"), QStringLiteral("Datei")).isEmpty());

    QFile f(bericht);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject server = QJsonDocument::fromJson(f.readAll()).object()[QLatin1String("server")].toObject();
    // isNull is false for a missing key, so the report has to contain "weg" with the value null.
    EXPECT_TRUE(server[QLatin1String("weg")].isNull());
    EXPECT_TRUE(server[QLatin1String("netzweg_fehler")].toString().contains(QStringLiteral("keine_datenbank")));

    // the network way that works names the server it reached
    const Ergebnis gut = starten(lieferung + QStringLiteral("/stammlader-batch"),
                                 {QStringLiteral("--bericht"), bericht,
                                  QStringLiteral("S:") + db + QStringLiteral(" P:IIOP L:") + logs});
    EXPECT_EQ(gut.code, 0) << gut.aus.toStdString() << gut.fehler.toStdString();
    // The second run was given the same path, so the file is opened again to read the new report.
    QFile g(bericht);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QJsonObject erreicht = QJsonDocument::fromJson(g.readAll()).object()[QLatin1String("server")].toObject();
    EXPECT_EQ(erreicht[QLatin1String("weg")].toString(), QStringLiteral("netz"));
    EXPECT_EQ(erreicht[QLatin1String("kennung")].toString().size(), 36);
    EXPECT_TRUE(erreicht[QLatin1String("netzweg_fehler")].isNull());
}
