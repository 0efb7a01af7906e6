/*
 * Tests the console view and then whole unattended runs that use it. The view writes log lines to
 * standard output and status, progress and messages to standard error, here replaced by temporary
 * files whose content is compared. The run tests connect a real controller to this view and to
 * doubles for connection, registration and import. They check the exit code, the order of the
 * output and the logoff at the end.
 */
#include "Batch.h"
#include "Konsolenansicht.h"
#include "ObjektFabrik.h"
#include "SchrittDoubles.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace stammlader;
using namespace stammlader::app;
using namespace stammlader::cli;

namespace {

// A stream the test reads back.
class Strom {
public:
    Strom() : m_f(std::tmpfile()) {}
    ~Strom() { std::fclose(m_f); }
    std::FILE* f() { return m_f; }
    // Returns everything written so far and can be called repeatedly.
    QByteArray inhalt()
    {
        std::fflush(m_f);
        std::rewind(m_f);
        QByteArray b;
        char puffer[4096];
        size_t n;
        while ((n = std::fread(puffer, 1, sizeof puffer, m_f)) > 0)
            b.append(puffer, qsizetype(n));
        // Back to the end, so that later output is appended after a look at the content.
        std::fseek(m_f, 0, SEEK_END);
        return b;
    }

private:
    std::FILE* m_f;
};

TEST(Konsolenansicht, ProtokollAufDieStandardausgabe)
{
    // The streams are declared before the view that writes to them, so they are closed after it is
    // gone.
    Strom aus, fehler;
    Konsolenansicht k(aus.f(), fehler.f(), false);
    k.StatusSetzen(QStringLiteral("Stammdatenimport"));
    k.ProtokollzeileAnhängen(QStringLiteral("Stammlader wird ausgeführt ...."));
    k.InfoSetzen(QStringLiteral("Importiere: Orte.kon\r\nFortschritt: 42,0"));
    k.InfoSetzen(QStringLiteral("Importiere: Orte.kon\r\nFortschritt: 42,0"));
    // Clearing the info text writes nothing, whereas the empty log line that follows is real
    // output and gives a blank line.
    k.InfoSetzen(QString());
    k.ProtokollzeileAnhängen(QString());
    // The button text with a countdown is reported; the plain text after it is not.
    k.KnopfText(Knopf::Starten, QStringLiteral("Wiederholen (5)"));
    k.KnopfText(Knopf::Starten, QStringLiteral("Wiederholen"));
    EXPECT_EQ(aus.inhalt(), QByteArray("Stammlader wird ausgef\xc3\xbchrt ....\n\n"));
    // plain lines where standard error is no terminal, repeats left out
    EXPECT_EQ(fehler.inhalt(),
              QByteArray("Stammdatenimport\nImportiere: Orte.kon  Fortschritt: 42,0\nWiederholen (5)\n"));
    EXPECT_EQ(k.Protokollzeilen().size(), 2);
}

// Carriage return and the escape sequence for erasing to the end of the line come before each
// status, so the next one replaces it. Before a log line the status is wiped as well, since both
// streams usually share the terminal and the texts would run together.
TEST(Konsolenansicht, AufDemTerminalEineZeileDieÜberschriebenWird)
{
    Strom aus, fehler;
    Konsolenansicht k(aus.f(), fehler.f(), true);
    k.StatusSetzen(QStringLiteral("Try Login Local 1 / 5"));
    k.StatusSetzen(QStringLiteral("Try Login Local 2 / 5"));
    k.ProtokollzeileAnhängen(QStringLiteral("Zeile"));
    EXPECT_EQ(fehler.inhalt(),
              QByteArray("\r\x1b[KTry Login Local 1 / 5\r\x1b[KTry Login Local 2 / 5\r\x1b[K"));
    EXPECT_EQ(aus.inhalt(), QByteArray("Zeile\n"));
}

// Without a terminal, progress is written when it enters another range of ten. 1 is the first, 3
// and 9 are in the same range, 10 opens the next, 25 and 99 each open another, and 100 follows.
// 150 is capped to 100 by the test and counts as a repeat. 40 is lower but in another range, so it
// appears.
TEST(Konsolenansicht, ImLogFortschrittHöchstensJeZehnProzent)
{
    Strom aus, fehler;
    Konsolenansicht k(aus.f(), fehler.f(), false);
    const int prozente[] = {1, 3, 9, 10, 11, 19, 25, 26, 99, 100, 150, 40};
    for (int p : prozente)
        k.InfoSetzen(QStringLiteral("Importiere: Orte.kon\r\nFortschritt: %1,0").arg(qMin(p, 100)));
    // other info texts are not progress
    k.InfoSetzen(QStringLiteral("Importende: 18.03.2024 - Angelegt: 3"));
    EXPECT_EQ(fehler.inhalt(), QByteArray("Importiere: Orte.kon  Fortschritt: 1,0\n"
                                          "Importiere: Orte.kon  Fortschritt: 10,0\n"
                                          "Importiere: Orte.kon  Fortschritt: 25,0\n"
                                          "Importiere: Orte.kon  Fortschritt: 99,0\n"
                                          "Importiere: Orte.kon  Fortschritt: 100,0\n"
                                          "Importiere: Orte.kon  Fortschritt: 40,0\n"
                                          "Importende: 18.03.2024 - Angelegt: 3\n"));
    // Thinning out concerns the output only; the text last set can still be read back in full.
    EXPECT_EQ(k.Info(), QStringLiteral("Importende: 18.03.2024 - Angelegt: 3"));

    // on a terminal every figure, written over
    Strom aus2, fehler2;
    Konsolenansicht t(aus2.f(), fehler2.f(), true);
    t.InfoSetzen(QStringLiteral("Importiere: a\r\nFortschritt: 1,0"));
    t.InfoSetzen(QStringLiteral("Importiere: a\r\nFortschritt: 2,0"));
    EXPECT_EQ(fehler2.inhalt().count("Fortschritt"), 2);
}

// Nobody can answer in an unattended run, so the view returns the default at once and notes it in
// brackets. Line ends become plain line feeds, and standard output stays free of messages.
TEST(Konsolenansicht, MeldungNimmtDieVorgabe)
{
    Strom aus, fehler;
    Konsolenansicht k(aus.f(), fehler.f(), false);
    EXPECT_EQ(k.Meldung(QStringLiteral("Die Anwendung ist noch aktiv!\r\n\r\nSoll der Import jetzt abgebrochen werden?"),
                        Knöpfe::JaNein, Symbol::Stopp, Antwort::Nein),
              Antwort::Nein);
    EXPECT_EQ(k.Meldung(QStringLiteral("x"), Knöpfe::Ok, Symbol::Keins, Antwort::Ok), Antwort::Ok);
    EXPECT_EQ(fehler.inhalt(), QByteArray("Stammlader: Die Anwendung ist noch aktiv!\n\nSoll der Import jetzt "
                                          "abgebrochen werden?\n[Nein]\nStammlader: x\n[OK]\n"));
    EXPECT_TRUE(aus.inhalt().isEmpty());
}

// There are no input fields behind these values, so the view has to keep them itself for the
// controller to read.
TEST(Konsolenansicht, ServerfelderWerdenZurückgelesen)
{
    Strom aus, fehler;
    Konsolenansicht k(aus.f(), fehler.f(), false);
    k.ServerNameSetzen(QStringLiteral("SRV1"));
    k.ServerProtokollSetzen(QStringLiteral("NCACN_IP_TCP"));
    EXPECT_EQ(k.ServerName(), QStringLiteral("SRV1"));
    EXPECT_EQ(k.ServerProtokoll(), QStringLiteral("NCACN_IP_TCP"));
    k.WartebalkenSichtbar(true);
    EXPECT_TRUE(k.IstWartebalkenSichtbar());
}

// The whole unattended run with doubles for its steps.
struct BatchAufbau {
    // Members are built from top to bottom, and the order is needed: the view takes the streams,
    // the controller takes the view, clock and folders, and the connection double takes the
    // controller's state. Destruction runs the other way round.
    TempOrdner ordner, temp;
    Strom aus, fehler;
    Konsolenansicht ansicht{aus.f(), fehler.f(), false};
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15), Qt::UTC)};
    server::LeereObjektFabrik fabrik;
    EditorDouble editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.pfad(), temp.pfad()}};
    VerbindungDouble verbindung{st.Zustand()};
    RegistrierungDouble registrierung;
    ImportDouble import;

    BatchAufbau()
    {
        // The controller gets pointers to members of this struct, so the struct must stay where it
        // was built.
        st.SchritteSetzen(&verbindung, &registrierung, &import);
        ON_CALL(*verbindung.session, Version()).WillByDefault(testing::Return(QStringLiteral("3.24.0.1")));
        // Both files are needed for a start that finds a complete delivery.
        ordner.schreiben(QStringLiteral("ImportDaten/ImportStammDaten.kon"), "x");
        ordner.schreiben(QStringLiteral("DXImport.cfg"), "ImportName:DXImport_20240315\r\n");
    }
};

// Code 0 covers success, help and a delivery that was already imported, 1 stands for faulty
// records and 2 for a missing connection.
TEST(Batch, Exitcodes)
{
    struct Fall {
        const char* name;
        QString zeile;
        bool verbunden;
        // Return of the import step; false stands for a delivery that is not imported again.
        bool lief;
        int gelesen;
        int fehler;
        // Puts DXUpdate.exe into the program folder. Its presence makes a run with faulty records
        // go through the import a second time, but it changes neither the exit code nor the case
        // without a connection.
        bool updater;
        int code;
        int läufe;
    };
    const Fall fälle[] = {
        {"hilfe", QStringLiteral("/?"), true, true, 1, 0, false, 0, 0},
        {"importiert", QStringLiteral("S:SRV1 P:NCACN_IP_TCP L:/tmp"), true, true, 10, 0, false, 0, 1},
        {"clientform", QString(), true, true, 10, 0, false, 0, 1},
        {"andereZeile", QStringLiteral("irgendwas"), true, true, 10, 0, false, 0, 1},
        {"bereitsImportiert", QStringLiteral("S:SRV1"), true, false, -1, 0, false, 0, 1},
        {"fehlerhafteSaetze", QStringLiteral("S:SRV1"), true, true, 10, 2, false, 1, 1},
        {"fehlerhafteSaetzeMitUpdater", QStringLiteral("S:SRV1"), true, true, 10, 2, true, 1, 2},
        {"keineVerbindung", QStringLiteral("S:SRV1"), false, true, 0, 0, false, 2, 0},
        {"keineVerbindungMitUpdater", QStringLiteral("S:SRV1"), false, true, 0, 0, true, 2, 0},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        // A new setup for each row, so counters start at zero and the mock's expectation is
        // checked at the end of each pass.
        BatchAufbau b;
        b.verbindung.ergebnis = f.verbunden;
        b.import.lief = f.lief;
        b.import.gelesenNachLauf = f.gelesen;
        b.import.fehlerNachLauf = f.fehler;
        if (f.updater)
            b.ordner.schreiben(QStringLiteral("DXUpdate.exe"), "MZ");
        // Set before the run, as the mock requires. The condition covers the whole expression in
        // front of the question mark: one logoff if a connection was made and the line was not the
        // help request, otherwise none.
        EXPECT_CALL(*b.verbindung.session, SessionAbmelden()).Times(f.verbunden && f.zeile != QStringLiteral("/?") ? 1 : 0);
        EXPECT_EQ(BatchAusführen(b.st, b.ansicht, f.zeile), f.code);
        EXPECT_EQ(b.import.aufrufe, f.läufe);
    }
}

// The log appears while the run is going on and the details follow after a blank line, so the
// import result is expected twice.
TEST(Batch, ProtokollDannDetails)
{
    BatchAufbau b;
    EXPECT_EQ(BatchAusführen(b.st, b.ansicht, QStringLiteral("S:SRV1 P:X L:/nirgends")), 0);
    const QByteArray aus = b.aus.inhalt();
    // Adjacent literals are joined before the plus signs apply, which leaves a byte array on one
    // side of each addition.
    const QByteArray erwartet = "Aufruf: S:SRV1 P:X L:/nirgends\n"
                                "Stammlader wird ausgef\xc3\xbchrt ....\n"
                                + b.import.ergebnis.toUtf8() + "\n"
                                "Stammlader erfolgreich abgeschlossen\n"
                                "\n"
                                + b.import.ergebnis.toUtf8() + "\n\n+ + + + + + + + + + + + + + + + + + + + + +\n\n"
                                + b.import.details.join(QLatin1Char('\n')).toUtf8() + "\n";
    EXPECT_EQ(aus, erwartet);
    // The closing status goes to standard error and is worded differently from the closing log
    // line above.
    EXPECT_TRUE(b.fehler.inhalt().contains("Stammdatenimport erfolgreich abgeschlossen\n"));
}

// If the folder given with L: does not exist, the log ends up beside the program, and the console
// must say where. The run still counts as a success with code 0. Without L: there was no other
// wish, so no hint is expected.
TEST(Batch, OhneLogordnerSagtDieKonsoleWoDasProtokollIst)
{
    struct Fall {
        const char* name;
        QString zeile;
        bool hinweis;
    };
    // (the connection double leaves the protocol beside the program)
    const Fall fälle[] = {
        {"fehlender Logordner", QStringLiteral("S:SRV1 P:X L:/nirgends"), true},
        {"ohne L:", QStringLiteral("S:SRV1"), false},
        {"Clientform", QString(), false},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        BatchAufbau b;
        EXPECT_EQ(BatchAusführen(b.st, b.ansicht, f.zeile), 0);
        // The path is taken from the state because the temporary folder has a different name in
        // each run.
        EXPECT_EQ(b.fehler.inhalt().contains("Protokoll in: " + b.st.Zustand().ProgrammPfad.toUtf8() + "Stammlader.Log\n"),
                  f.hinweis)
            << b.fehler.inhalt().toStdString();
    }
}

// Standard output is compared in full, so details or a success line after the two fault lines
// would be noticed. The empty command line leaves no "Aufruf:" entry either.
TEST(Batch, OhneVerbindungKeineDetails)
{
    BatchAufbau b;
    b.verbindung.ergebnis = false;
    EXPECT_EQ(BatchAusführen(b.st, b.ansicht, QString()), 2);
    EXPECT_EQ(b.aus.inhalt(), QByteArray("Fehler: Verbindung zum Objektserver nicht m\xc3\xb6glich!\n"
                                         "Hinweis: Stammlader.exe 'Als Administrator ausf\xc3\xbchren'!?\n"));
    EXPECT_TRUE(b.fehler.inhalt().contains("Keine Verbindung zum Objektserver\n"));
}

} // namespace
