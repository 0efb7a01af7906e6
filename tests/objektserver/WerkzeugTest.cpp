/*
 * Runs the server administration program as a separate process and checks its exit codes, its
 * output and what it leaves in the storage. Each test sets up a fresh server or folder, calls the
 * program through a helper that feeds standard input and collects both output streams, and in
 * several cases opens a session on the same storage within the test process to see the effect from
 * the other side. Most tests take their storage from ServerOrt and so run on either backend; those
 * about files and folders name a database file directly.
 */
#include "TempOrdner.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// The exit code and the two output streams, decoded as UTF-8, so that umlauts in messages can be
// compared.
struct Ergebnis {
    int code;
    QString aus;
    QString err;
};

// The arguments go to the program as a list without a shell, so a condition such as "Revision =
// '7'" arrives as one argument with its quotes and spaces intact.
Ergebnis Werkzeug(const QStringList& argumente, const QByteArray& eingabe = {})
{
    QProcess p;
    p.start(QStringLiteral(DEXTRION_SERVER_PROGRAMM), argumente);
    p.write(eingabe);
    // Ends the program's standard input. A call that reads its password from there would otherwise
    // keep waiting for more; calls without input meet an empty stream.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(Werkzeug, CreateSetAndQueryAServer)
{
    TempOrdner ordner;
    // Declared after the folder and so destroyed before it, which lets the schema or file location
    // go while the folder still exists.
    const ServerOrt serverOrt(ordner, QStringLiteral("s.db"));
    const QString db = serverOrt.ort();
    const QString katalog = ordner.schreiben(QStringLiteral("k.json"), TestKatalog());
    // The "-" makes the program read the password from standard input; the line break sent along
    // does not belong to it, as the logon with plain "geheim" below shows.
    ASSERT_EQ(Werkzeug({"anlegen", db, katalog, "--service-passwort", "-"}, "geheim\n").code, 0);
    // Given in lower case, read back below as "KK".
    EXPECT_EQ(Werkzeug({"setzen", db, "nutzerbereich", "kk"}).code, 0);
    EXPECT_EQ(Werkzeug({"setzen", db, "version", "3.24.0.1"}).code, 0);
    // Sets the last number used, not the next one: the Ort created below gets 42. The class is
    // found although it is written in capitals here.
    EXPECT_EQ(Werkzeug({"nummernkreis", db, "ORT", "41"}).code, 0);
    EXPECT_EQ(Werkzeug({"dauerauftrag", db, "STATUS_PRÜFEN"}).code, 0);
    // Repeating the order must succeed and add nothing; the query at the end finds a single
    // STATUS_PRÜFEN.
    EXPECT_EQ(Werkzeug({"dauerauftrag", db, "STATUS_PRÜFEN"}).code, 0);

    stammlader::objektserver::ServerSession s(db);
    // Setting a service password at creation replaces the default one, which must no longer open a
    // session.
    EXPECT_FALSE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString()));
    ASSERT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("geheim"), QString()));
    EXPECT_EQ(s.NutzerBereich(), QStringLiteral("KK"));
    EXPECT_EQ(s.Version(), QStringLiteral("3.24.0.1"));
    auto journal = s.CreateObject(QStringLiteral("ImportProtokoll"));
    journal->AddNew();
    stammlader::server::ImportProtokollSchreibenArgumente a;
    a.Datei = QStringLiteral("Kataloge\\Orte.kon");
    a.Revision = QStringLiteral("7");
    a.SammelDatei = true;
    // Days since 30 December 1899 with the time as a fraction: 45293 is 2 January 2024 and .5 is
    // noon, which the query prints as 2024-01-02 12:00:00.
    a.ZeitpunktStart = 45293.5;
    a.Angelegt = 3;
    journal->ImportProtokollSchreiben(a);
    journal->Update();
    auto ort = s.CreateObject(QStringLiteral("Ort"));
    ort->AddNew();
    stammlader::Wert z = Zeilen({"[Ort]", "Kennung=B", "Name=Berlin"});
    stammlader::Wert o = Optionen();
    ort->Import(z, o);
    ort->Update();
    s.SessionAbmelden();

    const Ergebnis j = Werkzeug({"abfrage", db, "ImportProtokoll", "Revision = '7'", "--felder",
                                 "Datei,Revision,Status,SammelDatei,ZeitpunktStart,Angelegt"});
    EXPECT_EQ(j.code, 0) << j.err.toStdString();
    // Columns are separated by tabs in the order asked for. Status was never set and yields an
    // empty column, hence the two tabs after the 7.
    EXPECT_EQ(j.aus, QStringLiteral("Kataloge\\Orte.kon\t7\t\tTrue\t2024-01-02 12:00:00\t3\n"));
    // Without --felder the number comes first, then the fields in catalogue order; the unset
    // Einwohner leaves the tab before the line end.
    EXPECT_EQ(Werkzeug({"abfrage", db, "Ort"}).aus, QStringLiteral("42\tB\tBerlin\t\n"));
    EXPECT_EQ(Werkzeug({"abfrage", db, "Dauerauftrag", "--felder", "Kennung"}).aus, QStringLiteral("STATUS_PRÜFEN\n"));
    // The journal command reads the same records as the query of ImportProtokoll above.
    EXPECT_EQ(Werkzeug({"journal", db, "--felder", "Datei"}).aus, QStringLiteral("Kataloge\\Orte.kon\n"));
}

TEST(Werkzeug, FaultsHaveClearTextsAndExitCodes)
{
    TempOrdner ordner;
    const ServerOrt serverOrt(ordner, QStringLiteral("s.db"));
    const QString db = serverOrt.ort();
    // No catalogue is given, yet the class Verfahren can be queried below: the cases with a bad
    // condition or field get past the class name.
    ASSERT_EQ(Werkzeug({"anlegen", db}).code, 0);
    // Code 2 answers a call that is wrong in itself, such as an unknown command, a bad value or an
    // empty password; code 1 answers one that fails on what it names, such as a class, a
    // condition, a server or a file.
    struct Fall {
        QStringList argumente;
        int code;
        const char* text;
    } fälle[] = {
        {{}, 2, "fehlen"},
        {{"unbekannt", db}, 2, "unbekannter Befehl"},
        {{"setzen", db, "nutzerbereich", "XY"}, 2, "KH oder KK"},
        {{"setzen", db, "farbe", "rot"}, 2, "setzen kennt"},
        {{"nummernkreis", db, "ORT", "abc"}, 2, "Zähler"},
        {{"abfrage", db}, 2, "Argumente"},
        {{"abfrage", db, "Gibtsnicht"}, 1, "Gibtsnicht"},
        {{"abfrage", db, "Verfahren", "Kennung = "}, 1, "Fehlerhafte Bedingung"},
        {{"abfrage", db, "Verfahren", "--felder", "Fehlt"}, 1, "Fehlt"},
        {{"abfrage", ordner.datei(QStringLiteral("fehlt.db")), "Verfahren"}, 1, "nicht eingerichtet"},
        {{"anlegen", db, ordner.datei(QStringLiteral("fehlt.json"))}, 1, "fehlt.json"},
        {{"abfrage", db, "Verfahren", "--bunt"}, 2, "--bunt"},
        // a password on the command line is in every process list
        {{"passwort", db, "geheim"}, 2, "Prozessliste"},
        {{"anlegen", db, "--service-passwort", "geheim"}, 2, "Prozessliste"},
        {{"passwort", db, "--passwort-datei", ordner.datei(QStringLiteral("fehlt"))}, 1, "Passwortdatei"},
        {{"passwort", db, "--passwort-datei", ordner.schreiben(QStringLiteral("leer"), "\n")}, 2, "nicht leer"},
    };
    for (const Fall& f : fälle) {
        const Ergebnis e = Werkzeug(f.argumente);
        EXPECT_EQ(e.code, f.code) << f.argumente.join(QLatin1Char(' ')).toStdString();
        // Only a telling part of the message is compared, so its wording around that part may
        // change.
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(f.text))) << e.err.toStdString();
    }
    const Ergebnis hilfe = Werkzeug({"--help"});
    // Help that was asked for is no fault: it goes to standard output with code 0, whereas the
    // call without arguments above ends with 2.
    EXPECT_EQ(hilfe.code, 0);
    EXPECT_TRUE(hilfe.aus.contains(QStringLiteral("abfrage DB KLASSE")));
}

TEST(Werkzeug, PasswordsComeFromStandardInputOrAFile)
{
    TempOrdner ordner;
    const QString db = ordner.datei(QStringLiteral("s.db"));
    // Only the first line of the file counts, without its line end of either kind:
    // "erstes\r\nzweites\n" gives the password "erstes".
    ASSERT_EQ(Werkzeug({"anlegen", db, "--passwort-datei", ordner.schreiben(QStringLiteral("pw"), "erstes\r\nzweites\n")}).code, 0);
    {
        // The session lives in its own block, so it is gone before the next call changes the
        // password from another process.
        stammlader::objektserver::ServerSession s(db);
        EXPECT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("erstes"), QString()));
    }
    ASSERT_EQ(Werkzeug({"passwort", db, "-"}, "über stdin\n").code, 0);
    {
        stammlader::objektserver::ServerSession s(db);
        EXPECT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("über stdin"), QString()));
    }
    // This file has no line break at all; its whole content is the password.
    ASSERT_EQ(Werkzeug({"passwort", db, "--passwort-datei", ordner.schreiben(QStringLiteral("pw2"), "aus Datei")}).code, 0);
    stammlader::objektserver::ServerSession s(db);
    // The former password must fail, which shows that the new one replaced it and was not merely
    // added.
    EXPECT_FALSE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("über stdin"), QString()));
    EXPECT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("aus Datei"), QString()));
}

TEST(Werkzeug, MalformedCatalogueIsRefusedAndChangesNothing)
{
    TempOrdner ordner;
    const ServerOrt serverOrt(ordner, QStringLiteral("s.db"));
    const QString db = serverOrt.ort();
    ASSERT_EQ(Werkzeug({"anlegen", db}).code, 0);
    // In turn: JSON that breaks off, a class name that is no plain name, a field type that names
    // no class, an identification by a field that does not exist, and a value list entry with a
    // key but no text.
    const char* kataloge[] = {
        "{",
        R"({"klassen": [{"name": "Ort; DROP TABLE x"}]})",
        R"({"klassen": [{"name": "Ort", "felder": [{"name": "A", "typ": "Fehlklasse"}]}]})",
        R"({"klassen": [{"name": "Ort", "identifikation": ["Fehlt"]}]})",
        R"({"klassen": [{"name": "Ort", "felder": [{"name": "A", "typ": "ListeLong", "werte": [[1]]}]}]})",
    };
    for (const char* k : kataloge) {
        const QString datei = ordner.schreiben(QStringLiteral("k.json"), QByteArray(k));
        const Ergebnis e = Werkzeug({"anlegen", db, datei});
        EXPECT_EQ(e.code, 1) << k;
        EXPECT_TRUE(e.err.contains(QStringLiteral("Klassenkatalog"))) << e.err.toStdString();
    }
    // Four of the refused catalogues define Ort. The query failing with 1 shows that none of them
    // left the class behind, not even in part.
    EXPECT_EQ(Werkzeug({"abfrage", db, "Ort"}).code, 1);
}

TEST(Werkzeug, AddingACatalogueKeepsStoredObjectsAndAddsFields)
{
    TempOrdner ordner;
    const ServerOrt serverOrt(ordner, QStringLiteral("s.db"));
    const QString db = serverOrt.ort();
    // Kennung has no type given and still takes the text "B" below.
    const QString erst = ordner.schreiben(QStringLiteral("a.json"),
        R"({"klassen": [{"name": "Ort", "identifikation": ["Kennung"], "felder": [{"name": "Kennung"}]}]})");
    // Mentions Ort again with a new field only. Leaving out Kennung and the identification must
    // not remove them.
    const QString dann = ordner.schreiben(QStringLiteral("b.json"),
        R"({"klassen": [{"name": "Ort", "felder": [{"name": "Plz", "typ": "Long"}]}, {"name": "Land", "bezeichnungen": ["Länder"]}]})");
    ASSERT_EQ(Werkzeug({"anlegen", db, erst}).code, 0);
    {
        // The block ends the session before the second catalogue is applied to the same storage.
        stammlader::objektserver::ServerSession s(db);
        s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString());
        auto ort = s.CreateObject(QStringLiteral("Ort"));
        ort->AddNew();
        stammlader::Wert z = Zeilen({"[Ort]", "Kennung=B"});
        stammlader::Wert o = Optionen();
        ort->Import(z, o);
        ort->Update();
    }
    ASSERT_EQ(Werkzeug({"anlegen", db, dann}).code, 0);
    // The object keeps its number 1 and its Kennung; the added Plz is its last column and empty,
    // since the object was stored before the field existed.
    EXPECT_EQ(Werkzeug({"abfrage", db, "Ort"}).aus, QStringLiteral("1\tB\t\n"));
    // ObjektTyp holds the classes themselves, so the new class Land can be found by the label its
    // catalogue gave it.
    EXPECT_EQ(Werkzeug({"abfrage", db, "ObjektTyp", "Bezeichnung = 'Länder'", "--felder", "KlassenName"}).aus,
              QStringLiteral("Land\n"));
}

TEST(Werkzeug, ANewServerWithABadCatalogueLeavesNoFileBehind)
{
    TempOrdner ordner;
    // A database file whatever storage the run uses, because the test is about files left in the
    // folder.
    const QString db = ordner.datei(QStringLiteral("neu.db"));
    const QString katalog = ordner.schreiben(QStringLiteral("k.json"), QByteArray(R"({"klassen": [{"name": "Ort",)"));
    const Ergebnis e = Werkzeug({"anlegen", db, katalog});
    EXPECT_EQ(e.code, 1);
    EXPECT_TRUE(e.err.contains(QStringLiteral("Klassenkatalog"))) << e.err.toStdString();
    // neither the server nor a temporary file of it
    EXPECT_EQ(QDir(ordner.pfad()).entryList(QDir::Files), QStringList{QStringLiteral("k.json")});
    // the same name then takes a good catalogue
    const QString gut = ordner.schreiben(QStringLiteral("k.json"), TestKatalog());
    ASSERT_EQ(Werkzeug({"anlegen", db, gut}).code, 0);
    stammlader::objektserver::ServerSession s(db);
    // Without a password option the new server accepts the default service password.
    ASSERT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString()));
    // a new server has no patch installed
    EXPECT_EQ(s.PatchlevelErmitteln(), QString());
}

TEST(Werkzeug, HelpNamesEveryOptionAndVersionAnswers)
{
    const Ergebnis hilfe = Werkzeug({"-h"});
    EXPECT_EQ(hilfe.code, 0);
    for (const char* teil : {"journal DB [--felder", "--service-passwort", "--version", "--help", "SQLite", "postgresql://"})
        EXPECT_TRUE(hilfe.aus.contains(QString::fromUtf8(teil))) << teil;
    const Ergebnis version = Werkzeug({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version goes to standard output, and the check on the error stream below keeps it free
    // of additional messages.
    EXPECT_TRUE(version.aus.startsWith(QStringLiteral("dextrion-server "))) << version.aus.toStdString();
    EXPECT_TRUE(version.err.isEmpty());
}

TEST(Werkzeug, ANewServerGetsItsMissingFoldersAndFaultsStayGerman)
{
    TempOrdner ordner;
    const QString katalog = ordner.schreiben(QStringLiteral("k.json"), TestKatalog());
    // None of the folders on this path exists yet; creating the server has to make all of them.
    const QString db = ordner.datei(QStringLiteral("home/.local/share/dextrion/server.db"));
    const Ergebnis neu = Werkzeug({"anlegen", db, katalog});
    EXPECT_EQ(neu.code, 0) << neu.err.toStdString();
    EXPECT_TRUE(QFileInfo(db).isFile());

    // a folder that cannot be written: the reason in German, never the system's English
    const QString gesperrt = ordner.datei(QStringLiteral("gesperrt"));
    QDir().mkpath(gesperrt);
    // Reading and entering stay allowed, so looking into the folder works and only creating
    // something in it fails.
    QFile::setPermissions(gesperrt, QFile::ReadOwner | QFile::ExeOwner);
    // Permission bits do not hold root back. Still being able to write after they were taken away
    // means that no failure can be expected, and the checks below are skipped.
    const bool root = QFileInfo(gesperrt).isWritable();
    // The first target fails on the database file itself, the second already on the folder that
    // would have to be made for it.
    for (const QString& ziel : {gesperrt + QStringLiteral("/server.db"), gesperrt + QStringLiteral("/neu/server.db")}) {
        const Ergebnis e = Werkzeug({"anlegen", ziel, katalog});
        if (root)
            break;
        EXPECT_EQ(e.code, 1) << ziel.toStdString();
        EXPECT_TRUE(e.err.contains(QStringLiteral("kann nicht angelegt werden"))) << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(QStringLiteral("keine Berechtigung"))) << e.err.toStdString();
        EXPECT_FALSE(e.err.contains(QStringLiteral("denied")) || e.err.contains(QStringLiteral("No such")))
            << e.err.toStdString();
    }
    // Gives the write permission back, since without it an ordinary user cannot delete entries
    // from the folder.
    QFile::setPermissions(gesperrt, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The server exists by now, so the missing password file is the only thing that can be
    // reported.
    const Ergebnis passwort = Werkzeug({"passwort", db, "--passwort-datei", ordner.datei(QStringLiteral("fehlt"))});
    EXPECT_TRUE(passwort.err.contains(QStringLiteral("Datei oder Ordner nicht gefunden"))) << passwort.err.toStdString();
}

TEST(Werkzeug, HelpNamesTheDefaultServerOfThisUser)
{
    TempOrdner ordner;
    // Started directly, because the helper above has no way to pass an environment.
    QProcess p;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // A server set in the surrounding environment could take the place of the default that is to
    // be shown.
    umgebung.remove(QStringLiteral("DEXTRION_SERVER_DB"));
    // Moves the data folder to a known place, so the exact path in the help text can be predicted
    // on any machine.
    umgebung.insert(QStringLiteral("XDG_DATA_HOME"), ordner.datei(QStringLiteral("daten")));
    p.setProcessEnvironment(umgebung);
    p.start(QStringLiteral(DEXTRION_SERVER_PROGRAMM), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString hilfe = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(hilfe.contains(QStringLiteral("$XDG_DATA_HOME/dextrion/server.db")));
    // The help gives the rule with the variable's name and also the path it resolves to; the two
    // spaces and the line break make sure that path is complete and ends its line.
    EXPECT_TRUE(hilfe.contains(QStringLiteral("  ") + ordner.datei(QStringLiteral("daten/dextrion/server.db")) + QLatin1Char('\n')))
        << hilfe.toStdString();
}

// A measuring aid: every logoff of a session and every walk of the admin tool
// appends its storage's round trips to the file; only PostgreSQL counts them.
TEST(Werkzeug, LogoffAndWalkAppendTheirRoundTripsToTheNamedFile)
{
    TestServer server;
    // The file starts with a line of its own, so overwriting instead of appending would show.
    const QString datei = server.ordner.schreiben(QStringLiteral("rundreisen"), "rundreisen 7\n");
    // Set in the test process, it reaches the session opened here and is inherited by the program
    // started below.
    qputenv("DEXTRION_RUNDREISEN", datei.toLocal8Bit());
    // The destructor removes the variable even when a failed ASSERT leaves the test early, so
    // later tests do not write to the file.
    struct Zurück {
        ~Zurück() { qunsetenv("DEXTRION_RUNDREISEN"); }
    } zurück;

    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    FindenOderAnlegen(*ort, QStringLiteral("Kennung = 'B'"), {"[Ort]", "Kennung=B", "Name=Berlin"});
    // The logoff appends the first new line, the query after it the second.
    s->SessionAbmelden();
    const Ergebnis walk = Werkzeug({"abfrage", server.pfad, "Ort", "--felder", "Name"});
    EXPECT_EQ(walk.aus, QStringLiteral("Berlin\n")) << walk.err.toStdString();

    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList zeilen = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // One line from the start and two appended ones, plus the empty piece that split yields after
    // the last line break.
    ASSERT_EQ(zeilen.size(), 4) << zeilen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(zeilen[0], QStringLiteral("rundreisen 7"));
    EXPECT_EQ(zeilen[3], QString());
    for (int i : {1, 2}) {
        ASSERT_TRUE(zeilen[i].startsWith(QStringLiteral("rundreisen "))) << zeilen[i].toStdString();
        bool zahl = false;
        // Skips the 11 characters of "rundreisen " and takes the rest as the count; zahl turns
        // false if anything but a number follows.
        const qulonglong n = zeilen[i].mid(11).toULongLong(&zahl);
        EXPECT_TRUE(zahl) << zeilen[i].toStdString();
        // Works both ways: above 0 with PostgreSQL, exactly 0 with a database file.
        EXPECT_EQ(n > 0, MitPostgres()) << zeilen[i].toStdString();
    }
}
