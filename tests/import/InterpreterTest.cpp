#include "ImportUmgebung.h"

#include "Fehler.h"
#include "Interpreter.h"
#include "Speicher.h"
#include "Sqlite.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace stammlader;

namespace {

QStringList ohneKopf(const QStringList& protokoll)
{
    // Drops the four start lines and the empty line after them.
    return protokoll.mid(5);
}

} // namespace

TEST(Interpreter, FirstRunCreatesObjectsWritesJournalAndExactProtocol)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=A"),
              QStringLiteral("Name=Aachen"), QString(), QStringLiteral("  [Orte]  "), QStringLiteral("Kennung=B"),
              QStringLiteral("Name=Bonn")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.dienst.GelesenSätze, 2);
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung"), QStringLiteral("Name")}),
              (QStringList{QStringLiteral("A|Aachen"), QStringLiteral("B|Bonn")}));
    EXPECT_EQ(u.journal(), QStringList{QStringLiteral("ImportStammDaten.kon|1||2|0|2")});
    const QStringList erwartet{
        QStringLiteral("Protokoll der Import-Funktion vom 13.12.2026"),
        QStringLiteral("Einlesen der Datei ") + u.importDatei,
        QStringLiteral("Verarbeitung gestartet um 10:00:00"),
        QStringLiteral("  --- Start der Importfunktion ---"),
        QString(),
        QStringLiteral("0. Orte : neu angelegt, Kennung = A (Nummer = 1)"),
        QStringLiteral("0. Orte : neu angelegt, Kennung = B (Nummer = 2)"),
        QString(),
        QStringLiteral("  --- Ende der Importfunktion ---10:00:00"),
        QString(),
        QStringLiteral("gelesene Importsätze :2"),
        QStringLiteral("geänderte Sätze :0"),
        QStringLiteral("neu angelegte   :2"),
    };
    EXPECT_EQ(u.protokoll(), erwartet);
    EXPECT_TRUE(u.fehler().isEmpty());
}

TEST(Interpreter, ChangedRecordsAreCountedAsChangedAndAnOlderLongerProtocolLeavesNoTail)
{
    ImportUmgebung u;
    u.ordner.schreiben(QStringLiteral("Stammlader.Log"), QByteArray(100000, 'x'));
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=A"),
              QStringLiteral("Name=Alt")});
    ASSERT_TRUE(u.importieren());
    u.später();
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 2 $ )"), QStringLiteral("[Orte]"), QStringLiteral("kennung=A"),
              QStringLiteral("Name=Neu")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung"), QStringLiteral("Name")}),
              QStringList{QStringLiteral("A|Neu")});
    const QStringList p = u.protokoll();
    EXPECT_EQ(ohneKopf(p).first(), QStringLiteral("0. Orte : geändert    , Kennung = A (Nummer = 1)"));
    EXPECT_EQ(p.last(), QStringLiteral("neu angelegte   :0"));
    EXPECT_FALSE(u.ordner.lesen(QStringLiteral("Stammlader.Log")).contains("xxx"));
    EXPECT_EQ(u.journal(), QStringList{QStringLiteral("ImportStammDaten.kon|2||1|1|0")});
}

TEST(Interpreter, SecondRunIsDeclinedWithoutTouchingTheProtocol)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 3 $ )"), QStringLiteral("(#INCLUDE Fehlt.kon)"), QStringLiteral("[Orte]"),
              QStringLiteral("Kennung=A")});
    ASSERT_TRUE(u.importieren());
    const QByteArray vorher = u.ordner.lesen(QStringLiteral("Stammlader.Log"));
    u.später();
    EXPECT_FALSE(u.importieren());
    EXPECT_EQ(u.dienst.GelesenSätze, -1);
    EXPECT_EQ(u.ordner.lesen(QStringLiteral("Stammlader.Log")), vorher);
    // every reason of the check becomes a hint numbered after the main script
    EXPECT_EQ(u.hinweise(), QStringList{QStringLiteral("ImportStammDaten.kon(1)|||Datei nicht vorhanden!   Fehlt.kon")});
}

TEST(Interpreter, SmallerMainRevisionWithANewIncludeReadsNothingButWritesBothBlocks)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 5 $ )"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=A")});
    ASSERT_TRUE(u.importieren());
    u.später();
    u.skript(QStringLiteral("Neu.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=N")});
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 4 $ )"), QStringLiteral("(#INCLUDE Neu.kon)"), QStringLiteral("[Orte]"),
              QStringLiteral("Kennung=B")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.dienst.GelesenSätze, 0);
    const QStringList p = u.protokoll();
    ASSERT_EQ(p.size(), 11);
    EXPECT_EQ(p[3], QStringLiteral("  --- Start der Importfunktion ---"));
    EXPECT_EQ(p.mid(8), (QStringList{QStringLiteral("gelesene Importsätze :0"), QStringLiteral("geänderte Sätze :0"),
                                     QStringLiteral("neu angelegte   :0")}));
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}), QStringList{QStringLiteral("A")});
}

TEST(Interpreter, WildcardIncludeReadsFilesInCaseInsensitiveNameOrder)
{
    ImportUmgebung u;
    for (const QString& n : {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")})
        u.skript(QStringLiteral("Kataloge/") + n + QStringLiteral(".kon"),
                 {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=") + n});
    u.skript(QStringLiteral("Kataloge/x.txt"), {QStringLiteral("[Orte]"), QStringLiteral("Kennung=x")});
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"),
                                                       QStringLiteral("(#INCLUDE Kataloge\\*.kon)")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    const QStringList p = ohneKopf(u.protokoll());
    EXPECT_TRUE(p[0].startsWith(QStringLiteral("  (Importieren der Datei ")));
    EXPECT_TRUE(p[0].endsWith(QStringLiteral("*.kon)")));
    EXPECT_EQ(p[1], QStringLiteral("0. Orte : neu angelegt, Kennung = A (Nummer = 1)"));
    EXPECT_EQ(u.dienst.GelesenSätze, 3);
    QStringList dateien = u.journal();
    dateien.sort();
    EXPECT_EQ(dateien, (QStringList{QStringLiteral("ImportStammDaten.kon|1||3|0|3"), QStringLiteral("Kataloge\\A.kon|1||1|0|1"),
                                    QStringLiteral("Kataloge\\b.kon|1||1|0|1"), QStringLiteral("Kataloge\\c.kon|1||1|0|1")}));
    // the main script's include made it a collection file, its start one second later
    EXPECT_GE(u.uhr.millisekunden(), 1000);
}

TEST(Interpreter, FileThatVanishedAfterTheCheckIsAHintOutsideGroupMode)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("K/a.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=a")});
    const QString b = u.skript(QStringLiteral("K/b.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                         QStringLiteral("Kennung=b")});
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE K\\*.kon)"), QStringLiteral("[Orte]"),
              QStringLiteral("Kennung=m")});
    u.anzeige.beiAufruf = [&](int, const QString& text) {
        if (text == QStringLiteral("K\\a.kon"))
            QFile::remove(b);
    };
    ASSERT_TRUE(u.importieren());
    const QStringList p = u.protokoll();
    const qsizetype i = p.indexOf(QStringLiteral("    K\\b.kon"));
    ASSERT_GT(i, 0);
    EXPECT_EQ(p[i - 1], QString());
    EXPECT_EQ(p[i + 1], QStringLiteral("    Hinweis: Datei nicht vorhanden!"));
    EXPECT_EQ(p[i + 2], QString());
    EXPECT_EQ(u.hinweise(), QStringList{QStringLiteral("K\\b.kon|||Datei nicht vorhanden!")});
    EXPECT_TRUE(u.fehler().isEmpty());
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
              (QStringList{QStringLiteral("a"), QStringLiteral("m")}));
}

TEST(Interpreter, FileThatVanishedAfterTheCheckIsAFaultOfTheIncludingFileInGroupMode)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("K/a.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=a")});
    const QString b = u.skript(QStringLiteral("K/b.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                         QStringLiteral("Kennung=b")});
    u.skript(QStringLiteral("Gruppe.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#GRUPPE#)"),
                                            QStringLiteral("(#INCLUDE K\\*.kon)"), QStringLiteral("[Orte]"),
                                            QStringLiteral("Kennung=g")});
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Gruppe.kon)")});
    u.anzeige.beiAufruf = [&](int, const QString& text) {
        if (text == QStringLiteral("K\\a.kon"))
            QFile::remove(b);
    };
    ASSERT_TRUE(u.importieren());
    const QStringList f = u.fehler();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0], QStringLiteral("Gruppe.kon|1|-90000|Datei nicht vorhanden!\r\nVerzeichnis: K\\b.kon\r\nQuelle: Gruppe.kon"
                                   "\r\nHinweis: Beim Import mit Abhschluss muss der Import vollständig sein!"));
    // the group file was abandoned: its own record never came
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}), QStringList{QStringLiteral("a")});
    QStringList j = u.journal();
    j.sort();
    // the figures of a.kon went to the file that included it, not to its vanished sibling
    EXPECT_EQ(j, (QStringList{QStringLiteral("Gruppe.kon|1|E|1|0|1"), QStringLiteral("ImportStammDaten.kon|1|X|0|0|0"),
                              QStringLiteral("K\\a.kon|1||1|0|1")}));
}

TEST(Interpreter, DoneRevisionStopsAtTheFirstHeaderAndWritesNoJournalForAFileThatReadNothing)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("Sub.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=S1")});
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Sub.kon)")});
    ASSERT_TRUE(u.importieren());
    const QStringList journalVorher = u.journal();
    u.später();
    // Sub.kon keeps its revision but now includes a file without revision,
    // which is always imported; Sub.kon itself stops at its first header.
    u.skript(QStringLiteral("Ohne.kon"), {QStringLiteral("(nur ein Kommentar)")});
    u.skript(QStringLiteral("Sub.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Ohne.kon)"),
                                         QStringLiteral("[Orte]"), QStringLiteral("Kennung=S2")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.dienst.GelesenSätze, 0);
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(u.journal(), journalVorher);
    EXPECT_EQ(u.hinweise(), QStringList{QStringLiteral("Ohne.kon||0|Leere Revision wird nicht gespeichert!")});
}

TEST(Interpreter, NumberRangeRepairReadsTheFileAgain)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=A"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=B")});
    ASSERT_TRUE(u.importieren());
    u.session->speicher().bestätigen();   // as the run's logoff does
    {
        objektserver::Speicher sp(u.db);
        sp.db().ausführen("UPDATE \"k_NummernkreisTyp\" SET \"Zähler\" = 1 WHERE \"Kennung\" = 'ORT'");
    }
    u.später();
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 2 $ )"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=C"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=D")});
    ASSERT_TRUE(u.importieren());
    const QStringList p = u.protokoll();
    const qsizetype i = p.indexOf(QStringLiteral("    ImportStammDaten.kon   Rev: 2"));
    ASSERT_GT(i, 0);
    EXPECT_TRUE(p[i + 1].startsWith(QStringLiteral("    Fehler ")));
    EXPECT_EQ(p.mid(i + 2, 6), (QStringList{QString(), QString(), QStringLiteral("    NummernkreisReparatur wurde ausgeführt!"),
                                            QString(), QStringLiteral("0. Orte : neu angelegt, Kennung = C (Nummer = 3)"),
                                            QStringLiteral("0. Orte : neu angelegt, Kennung = D (Nummer = 4)")}));
    EXPECT_TRUE(u.fehler().isEmpty());
    EXPECT_EQ(u.dienst.GelesenSätze, 2);
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(u.journal(), QStringList{QStringLiteral("ImportStammDaten.kon|2||2|0|2")});
}

TEST(Interpreter, AFaultAbandonsTheFileMarksItEAndEveryLaterFileX)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("A.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=1"),
                                       QStringLiteral("[Orte]"), QStringLiteral("Kennung=2"), QStringLiteral("Unbekannt=x"),
                                       QStringLiteral("[Orte]"), QStringLiteral("Kennung=3"), QStringLiteral("[Orte]"),
                                       QStringLiteral("Kennung=4")});
    u.skript(QStringLiteral("B.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=5")});
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE A.kon)"),
                                                       QStringLiteral("(#INCLUDE B.kon)")});
    ASSERT_TRUE(u.importieren());
    const QStringList f = u.fehler();
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("A.kon|1|"))) << f[0].toStdString();
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("5")}));
    QStringList j = u.journal();
    j.sort();
    // A.kon failed on its second record: read 2, the first created and the second counted before it broke
    EXPECT_EQ(j, (QStringList{QStringLiteral("A.kon|1|E|2|0|2"), QStringLiteral("B.kon|1|X|1|0|1"),
                              QStringLiteral("ImportStammDaten.kon|1|X|1|0|1")}));
    const QStringList p = u.protokoll();
    const qsizetype i = p.indexOf(QStringLiteral("    A.kon   Rev: 1"));
    ASSERT_GT(i, 0);
    // the error's line break ends the interrupted record line
    EXPECT_TRUE(p[i - 1].startsWith(QStringLiteral("0. Orte : neu angelegt, Kennung = 2"))) << p[i - 1].toStdString();
    EXPECT_TRUE(p[i + 1].startsWith(QStringLiteral("    Fehler ")));
    // the next run imports the failed file again although its revision is unchanged
    u.später();
    ASSERT_TRUE(u.importieren());
}

TEST(Interpreter, GroupModeImportsTwoPhasesWithForwardReferencesAndAddIfNew)
{
    ImportUmgebung u;
    const QStringList gruppe{QStringLiteral("( $REV: 1 $ )"),
                             QStringLiteral("(#GRUPPE#)"),
                             QStringLiteral("[Knoten]"),
                             QStringLiteral("Kennung=1"),
                             QStringLiteral("Name.ADDIFNEW=Erster"),
                             QStringLiteral("<Kanten>"),
                             QStringLiteral("Ziel=2"),
                             QStringLiteral("[Knoten]"),
                             QStringLiteral("Kennung=2"),
                             QStringLiteral("Name.ADDIFNEW=Zweiter"),
                             QStringLiteral("<Kanten>"),
                             QStringLiteral("Ziel=1")};
    u.skript(QStringLiteral("ImportStammDaten.kon"), gruppe);
    ASSERT_TRUE(u.importieren());
    EXPECT_TRUE(u.fehler().isEmpty()) << u.fehler().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(u.objekte(QStringLiteral("Knoten"), {QStringLiteral("Kennung"), QStringLiteral("Name")}),
              (QStringList{QStringLiteral("1|Erster"), QStringLiteral("2|Zweiter")}));
    EXPECT_EQ(ohneKopf(u.protokoll()).mid(0, 4),
              (QStringList{QStringLiteral("0. Knoten : neu angelegt, Kennung = 1 (Nummer = 1)"),
                           QStringLiteral("1. Knoten : neu angelegt, Kennung = 2 (Nummer = 2)"),
                           QStringLiteral("Knoten (Nummer = 1) abgeschlossen"),
                           QStringLiteral("Knoten (Nummer = 2) abgeschlossen")}));
    // progress: the first phase stays in the first half, the completion takes the second
    EXPECT_TRUE(u.anzeige.aufrufe.contains(QStringLiteral("50 ImportStammDaten.kon (Abschluss)")));
    EXPECT_TRUE(u.anzeige.aufrufe.contains(QStringLiteral("75 ImportStammDaten.kon (Abschluss)")));

    // A second delivery: the marked value does not overwrite an existing object.
    u.später();
    QStringList neu = gruppe;
    neu[0] = QStringLiteral("( $REV: 2 $ )");
    neu[4] = QStringLiteral("Name.ADDIFNEW=Anders");
    u.skript(QStringLiteral("ImportStammDaten.kon"), neu);
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.objekte(QStringLiteral("Knoten"), {QStringLiteral("Kennung"), QStringLiteral("Name")}),
              (QStringList{QStringLiteral("1|Erster"), QStringLiteral("2|Zweiter")}));
}

TEST(Interpreter, ForwardReferenceOutsideGroupModeIsAFault)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Knoten]"), QStringLiteral("Kennung=1"),
              QStringLiteral("<Kanten>"), QStringLiteral("Ziel=2"), QStringLiteral("[Knoten]"), QStringLiteral("Kennung=2")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.fehler().size(), 1);
}

TEST(Interpreter, UserAreaKKSwitchesToTheVUScriptOrDeclines)
{
    ImportUmgebung u;
    {
        objektserver::Speicher sp(u.db);
        sp.setzeMeta(QStringLiteral("nutzerbereich"), QStringLiteral("KK"));
    }
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=KH")});
    EXPECT_FALSE(u.importieren());
    EXPECT_EQ(u.dienst.GelesenSätze, -2);
    EXPECT_EQ(u.hinweise(), QStringList{QStringLiteral(
                                "ImportStammDaten.kon|||Nutzerbereich(KK) Umstellung: ImportStammDatenVU.kon nicht vorhanden!")});
    u.dienst.ErgebnislistenLeeren();

    u.skript(QStringLiteral("ImportStammDatenVU.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                         QStringLiteral("Kennung=KK")});
    ASSERT_TRUE(u.importieren());
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}), QStringList{QStringLiteral("KK")});
    EXPECT_TRUE(u.hinweise().isEmpty());
    EXPECT_TRUE(u.dienst.ImportErgebnis(u.importDatei).startsWith(QStringLiteral("Importende: ")));
    EXPECT_EQ(u.hinweise(), QStringList{QStringLiteral(
                                "ImportStammDatenVU.kon|||Nutzerbereich(KK) Umstellung von ImportStammDaten.kon auf "
                                "ImportStammDatenVU.kon")});
}

TEST(Interpreter, AScriptIncludingItselfIsAFaultNamingBothFiles)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("B.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(Kommentar)"),
                                       QStringLiteral("(#INCLUDE C.kon)"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=b")});
    u.skript(QStringLiteral("C.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE B.kon)"),
                                       QStringLiteral("[Orte]"), QStringLiteral("Kennung=c")});
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE B.kon)"),
                                                       QStringLiteral("[Orte]"), QStringLiteral("Kennung=m")});
    ASSERT_TRUE(u.importieren());
    ASSERT_EQ(u.fehler().size(), 1);
    EXPECT_EQ(u.fehler()[0], QStringLiteral("C.kon|1|-90000|Zyklische Einbindung: Die Datei C.kon bindet die Datei B.kon "
                                            "ein, die in der Einbindungskette bereits geöffnet ist"));
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
              (QStringList{QStringLiteral("b"), QStringLiteral("m")}));
    // and a second run terminates as well
    u.später();
    EXPECT_TRUE(u.importieren());
    EXPECT_EQ(u.fehler().size(), 1);
}

// The protocol names files and faults: a new one is the user's alone whatever
// the umask; one that is there already keeps its mode.
TEST(Interpreter, ANewProtocolFileIsTheUsersAloneAnOldOneKeepsItsMode)
{
    const mode_t alt = ::umask(022);
    for (const int vorher : {-1, 0644}) {
        SCOPED_TRACE(vorher);
        ImportUmgebung u;
        if (vorher >= 0) {
            u.ordner.schreiben(QStringLiteral("Stammlader.Log"), "alt\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(u.logDatei).constData(), mode_t(vorher)), 0);
        }
        u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                           QStringLiteral("Kennung=a")});
        ASSERT_TRUE(u.importieren());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(u.logDatei).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode_t(vorher >= 0 ? vorher : 0600));
    }
    ::umask(alt);
}

// A chain of includes may reach level 256 (the main script is level 1); a
// file that would open level 257 is a fault of the file that includes it.
TEST(Interpreter, IncludeChainsEndAtTheDepthLimitAsAFaultOfTheIncludingFile)
{
    struct Fall {
        int dateien;   // files in the chain below the main script
        QStringList fehler;
    };
    const Fall fälle[] = {
        {255, {}},
        {256, {QStringLiteral("D255.kon|1|-90000|Einbindungstiefe überschritten: Die Datei D255.kon bindet die Datei "
                              "D256.kon auf Ebene 257 ein; erlaubt sind höchstens 256 Ebenen")}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.dateien);
        ImportUmgebung u;
        for (int i = 1; i <= fall.dateien; ++i) {
            QStringList zeilen{QStringLiteral("( $REV: 1 $ )")};
            if (i < fall.dateien)
                zeilen.append(QStringLiteral("(#INCLUDE D%1.kon)").arg(i + 1));
            zeilen << QStringLiteral("[Orte]") << QStringLiteral("Kennung=d%1").arg(i);
            u.skript(QStringLiteral("D%1.kon").arg(i), zeilen);
        }
        u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE D1.kon)"),
                                                           QStringLiteral("[Orte]"), QStringLiteral("Kennung=m")});
        ASSERT_TRUE(u.importieren());
        EXPECT_EQ(u.fehler(), fall.fehler);
        // every file above the fault keeps its records; the one at fault and
        // the one it wanted are not read past the include
        const int erwartet = fall.fehler.isEmpty() ? fall.dateien + 1 : fall.dateien - 1;
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}).size(), erwartet);
    }
}

// The files of a wildcard follow one another on the pattern's level: a
// folder of any size is read whole, and only a file including a file counts
// towards the depth limit. A chain of k files below the main script puts a
// wildcard in its last file on level k + 2.
TEST(Interpreter, WildcardFilesShareTheirLevelAndOnlyNestingCountsTowardsTheLimit)
{
    struct Fall {
        const char* name;
        int kette;     // files between the main script and the one with the wildcard
        int dateien;   // files in the wildcard's folder
        QStringList fehler;
    };
    const Fall fälle[] = {
        {"a large folder", 0, 3000, {}},
        {"a folder on the last level allowed", 254, 3, {}},
        {"a folder one level too deep", 255, 3,
         {QStringLiteral("D255.kon|1|-90000|Einbindungstiefe überschritten: Die Datei D255.kon bindet die Datei "
                         "W\\w1.kon auf Ebene 257 ein; erlaubt sind höchstens 256 Ebenen")}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ImportUmgebung u;
        for (int i = 1; i <= fall.dateien; ++i)
            u.skript(QStringLiteral("W/w%1.kon").arg(i),
                     {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=w%1").arg(i)});
        for (int i = 1; i <= fall.kette; ++i)
            u.skript(QStringLiteral("D%1.kon").arg(i), {QStringLiteral("( $REV: 1 $ )"),
                                                         i < fall.kette ? QStringLiteral("(#INCLUDE D%1.kon)").arg(i + 1)
                                                                        : QStringLiteral("(#INCLUDE W\\*.kon)")});
        u.skript(QStringLiteral("ImportStammDaten.kon"),
                 {QStringLiteral("( $REV: 1 $ )"),
                  fall.kette > 0 ? QStringLiteral("(#INCLUDE D1.kon)") : QStringLiteral("(#INCLUDE W\\*.kon)"),
                  QStringLiteral("[Orte]"), QStringLiteral("Kennung=m")});
        ASSERT_TRUE(u.importieren());
        EXPECT_EQ(u.fehler(), fall.fehler);
        const int gelesen = fall.fehler.isEmpty() ? fall.dateien : 0;
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}).size(), gelesen + 1);
        EXPECT_EQ(u.dienst.GelesenSätze, gelesen + 1);
        if (fall.fehler.isEmpty()) {
            EXPECT_EQ(u.journal().size(), fall.dateien + fall.kette + 1);
        }
    }
}

TEST(Interpreter, AMainScriptMatchedByItsOwnWildcardIsAFaultNotALoop)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("A.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=a")});
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE *.kon)"),
                                                       QStringLiteral("[Orte]"), QStringLiteral("Kennung=m")});
    ASSERT_TRUE(u.importieren());
    const QStringList f = u.fehler();
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f[0].startsWith(QStringLiteral("ImportStammDaten.kon|1|-90000|Zyklische Einbindung: Die Datei "
                                               "ImportStammDaten.kon bindet die Datei ImportStammDaten.kon ein")));
}

TEST(Interpreter, BadInputEndsInHintsAndFaultsWithoutLosingStoredObjects)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=Alt")});
    ASSERT_TRUE(u.importieren());
    u.später();

    QByteArray müll;
    for (int i = 0; i < 4096; ++i)
        müll.append(char((i * 7919) % 256));
    u.ordner.schreiben(QStringLiteral("ImportDaten/Muell.kon"), QByteArray("( $REV: 1 $ )\r\n") + müll);
    u.skript(QStringLiteral("Leer.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("Feld=vor jedem Kopf"),
                                          QStringLiteral("[]"), QStringLiteral("Kennung=x")});
    u.skript(QStringLiteral("Lang.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=L"),
                                          QStringLiteral("Name=") + QString(3 * 1024 * 1024, QLatin1Char('n'))});
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 2 $ )"), QStringLiteral("(#INCLUDE Muell.kon)"), QStringLiteral("(#INCLUDE Leer.kon)"),
              QStringLiteral("(#INCLUDE Lang.kon)"), QStringLiteral("(#INCLUDE \"Anf\"\"uehrung\".kon)"),
              QStringLiteral("(#INCLUDE ..\\..\\nirgends\\x.kon)"), QStringLiteral("(#INCLUDE #GV:#)"),
              QStringLiteral("[Orte]"), QStringLiteral("Kennung=Neu")});
    ASSERT_TRUE(u.importieren());
    const QStringList orte = u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")});
    EXPECT_TRUE(orte.contains(QStringLiteral("Alt")));
    EXPECT_TRUE(orte.contains(QStringLiteral("Neu")));
    EXPECT_TRUE(orte.contains(QStringLiteral("L")));
    for (const QString& f : u.fehler())
        EXPECT_FALSE(f.section(QLatin1Char('|'), 3).isEmpty()) << f.toStdString();
    EXPECT_EQ(u.protokoll().last().left(15), QStringLiteral("neu angelegte  "));
}

TEST(Interpreter, JournalSummaryAndDetailsAfterACollectionRun)
{
    ImportUmgebung u;
    for (const QString& n : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("O'Brien")})
        u.skript(n + QStringLiteral(".kon"), {QStringLiteral("( $REV: 2 $ )"), QStringLiteral("[Orte]"),
                                              QStringLiteral("Kennung=") + n});
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 9 $ )"), QStringLiteral("(#INCLUDE A.kon)"), QStringLiteral("(#INCLUDE B.kon)"),
              QStringLiteral("(#INCLUDE C.kon)"), QStringLiteral("(#INCLUDE O'Brien.kon)")});
    u.anzeige.beiAufruf = [&](int, const QString& text) {
        if (text == QStringLiteral("C.kon"))
            u.uhr.vorstellen((3600 + 2 * 60 + 3) * 1000);
    };
    ASSERT_TRUE(u.importieren());
    const QString ergebnis = u.dienst.ImportErgebnis(u.importDatei);
    EXPECT_TRUE(ergebnis.startsWith(QStringLiteral("Importende: 13.12.2026 11:02:")));
    EXPECT_TRUE(ergebnis.contains(QStringLiteral(" - Dauer: 01:02:04")));
    EXPECT_TRUE(ergebnis.endsWith(QStringLiteral(" - Dateien: 4 - Angelegt: 4 - Geändert: 0"))) << ergebnis.toStdString();

    const QStringList d = u.dienst.ImportDetails(u.importDatei);
    ASSERT_EQ(d.size(), 8);
    EXPECT_EQ(d[0], QString());
    EXPECT_TRUE(d[1].startsWith(QStringLiteral("Dauer: 01:02:04   AnzahlEinträge: 4   Am: 13.12.2026 10:00:00 - ")));
    EXPECT_EQ(d[2], QString());
    // ordered by start: the collection file began first, one second before its includes
    EXPECT_EQ(d[3], QStringLiteral("9\t  ImportStammDaten.kon\t  GeändertSumme: 0\t  AngelegtSumme: 4"));
    EXPECT_EQ(d[4], QStringLiteral("2\t  A.kon\t  Geändert: 0\t  Angelegt: 1"));
    EXPECT_EQ(d[7], QStringLiteral("2\t  O'Brien.kon\t  Geändert: 0\t  Angelegt: 1"));

    // The file with an apostrophe is found in the journal: the next run is declined.
    u.dienst.ErgebnislistenLeeren();
    u.später();
    EXPECT_FALSE(u.importieren());
}

TEST(Interpreter, WithoutFullImportNoJournalIsWritten)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"),
                                                       QStringLiteral("Kennung=A")});
    ASSERT_TRUE(u.importieren(false));
    EXPECT_TRUE(u.journal().isEmpty());
    EXPECT_EQ(u.dienst.GelesenSätze, 1);
}

// Deliveries written on Windows or on Linux.
namespace {

QByteArray kodiert(const QStringList& zeilen, bool crlf, bool utf8)
{
    QString text = zeilen.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    text += crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return utf8 ? text.toUtf8() : InCodePage(text);
}

} // namespace

TEST(Lieferung, TheSameDeliveryWrittenFourWays)
{
    const QStringList haupt{QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Orte.kon)"),
                            QStringLiteral("(Lieferung)")};
    const QStringList orte{QStringLiteral("( $REV: 4 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=MÜ"),
                           QStringLiteral("Name=München €"), 
                           QStringLiteral("[Orte]"), QStringLiteral("Kennung=KÖ"), QStringLiteral("Name=Köln")};
    struct Art {
        const char* name;
        bool crlf, utf8;
    };
    const Art arten[] = {{"CR LF, Windows-1252", true, false},
                         {"LF, Windows-1252", false, false},
                         {"CR LF, UTF-8", true, true},
                         {"LF, UTF-8", false, true}};
    QStringList ersteProtokoll;
    for (const Art& a : arten) {
        SCOPED_TRACE(a.name);
        ImportUmgebung u;
        u.ordner.schreiben(QStringLiteral("ImportDaten/ImportStammDaten.kon"), kodiert(haupt, a.crlf, a.utf8));
        u.ordner.schreiben(QStringLiteral("ImportDaten/Orte.kon"), kodiert(orte, a.crlf, a.utf8));
        ASSERT_TRUE(u.importieren());
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung"), QStringLiteral("Name")}),
                  (QStringList{QStringLiteral("MÜ|München €"), QStringLiteral("KÖ|Köln")}));
        EXPECT_EQ(u.journal(), (QStringList{QStringLiteral("Orte.kon|4||2|0|2"),
                                            QStringLiteral("ImportStammDaten.kon|1||2|0|2")}));
        EXPECT_TRUE(u.fehler().isEmpty()) << u.fehler().join('\n').toStdString();
        EXPECT_TRUE(u.hinweise().isEmpty()) << u.hinweise().join('\n').toStdString();
        QStringList p = ohneKopf(u.protokoll());
        p.replaceInStrings(u.ordner.pfad(), QStringLiteral("<Lieferung>"));
        if (ersteProtokoll.isEmpty())
            ersteProtokoll = p;
        EXPECT_EQ(p, ersteProtokoll);
    }
}

TEST(Lieferung, NamesThatDifferOnlyInCase)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE kataloge\\*.kon)"),
              QStringLiteral("(#INCLUDE orte.KON)"), QStringLiteral("(Lieferung)")});
    u.skript(QStringLiteral("Kataloge/a.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=klein")});
    u.skript(QStringLiteral("Kataloge/A.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=GROSS")});
    u.skript(QStringLiteral("Orte.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=O")});
    for (int lauf = 1; lauf <= 2; ++lauf) {
        SCOPED_TRACE(lauf);
        // the later run is not declined: the ambiguous file is a fault each time
        ASSERT_TRUE(u.importieren());
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
                  (QStringList{QStringLiteral("GROSS"), QStringLiteral("O")}));
        const QStringList f = u.fehler();
        ASSERT_EQ(f.size(), 1);
        EXPECT_TRUE(f[0].startsWith(QStringLiteral("Kataloge\\a.kon|1|-90000|Name nicht eindeutig: "))) << f[0].toStdString();
        EXPECT_TRUE(f[0].contains(QStringLiteral("A.kon und a.kon nur in der Groß-/Kleinschreibung")));
        EXPECT_TRUE(u.journal().contains(QStringLiteral("Kataloge\\a.kon|1|E|0|0|0"))) << u.journal().join(' ').toStdString();
        u.später();
    }
}

// Names that differ only in case stand together in a wildcard's order
// (A, a, B, Z): the later twin is a fault of its own, in the run and in the
// already-imported check. A sort that regards case would put a.kon last,
// beside no twin.
TEST(Lieferung, TwinsInAWildcardFolderAreFaultsInTheRunAndInTheCheck)
{
    auto katalogDatei = [](ImportUmgebung& u, const QString& name) {
        u.skript(QStringLiteral("Kataloge/") + name + QStringLiteral(".kon"),
                 {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=") + name});
    };
    auto haupt = [](ImportUmgebung& u) {
        u.skript(QStringLiteral("ImportStammDaten.kon"),
                 {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Kataloge\\*.kon)"), QStringLiteral("(Lieferung)")});
    };
    auto zwillingsfehler = [](const ImportUmgebung& u) {
        const QStringList f = u.fehler();
        ASSERT_EQ(f.size(), 1) << f.join('\n').toStdString();
        EXPECT_TRUE(f[0].startsWith(QStringLiteral("Kataloge\\a.kon|1|-90000|Name nicht eindeutig: "))) << f[0].toStdString();
        EXPECT_TRUE(f[0].contains(QStringLiteral("A.kon und a.kon nur in der Groß-/Kleinschreibung")));
    };
    {
        SCOPED_TRACE("run");
        ImportUmgebung u;
        for (const char* n : {"a", "B", "A", "Z"})
            katalogDatei(u, QString::fromLatin1(n));
        haupt(u);
        ASSERT_TRUE(u.importieren());
        zwillingsfehler(u);
        // journal records in the order the files were read
        EXPECT_EQ(u.journal(), (QStringList{QStringLiteral("Kataloge\\A.kon|1||1|0|1"), QStringLiteral("Kataloge\\a.kon|1|E|0|0|0"),
                                            QStringLiteral("Kataloge\\B.kon|1|X|1|0|1"), QStringLiteral("Kataloge\\Z.kon|1|X|1|0|1"),
                                            QStringLiteral("ImportStammDaten.kon|1|X|3|0|3")}));
    }
    {
        SCOPED_TRACE("check");
        ImportUmgebung u;
        for (const char* n : {"a", "B", "Z"})
            katalogDatei(u, QString::fromLatin1(n));
        haupt(u);
        ASSERT_TRUE(u.importieren());
        EXPECT_TRUE(u.fehler().isEmpty());
        u.später();
        // A.kon comes beside a.kon, which the journal (names without regard
        // to case) knows as imported: only the twin keeps the run from being declined
        katalogDatei(u, QStringLiteral("A"));
        ASSERT_TRUE(u.importieren());
        zwillingsfehler(u);
        EXPECT_TRUE(u.journal().contains(QStringLiteral("Kataloge\\a.kon|1|E|0|0|0"))) << u.journal().join(' ').toStdString();
    }
}

TEST(Lieferung, AnAmbiguousIncludeNameIsAFaultOfItsOwn)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE orte.kon)"), QStringLiteral("[Orte]"),
              QStringLiteral("Kennung=H")});
    u.skript(QStringLiteral("Orte.kon"), {QStringLiteral("( $REV: 1 $ )")});
    u.skript(QStringLiteral("ORTE.kon"), {QStringLiteral("( $REV: 1 $ )")});
    ASSERT_TRUE(u.importieren());
    const QStringList f = u.fehler();
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f[0].contains(QStringLiteral("ORTE.kon und Orte.kon"))) << f[0].toStdString();
    // the including file goes on
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}), QStringList{QStringLiteral("H")});
}

TEST(Lieferung, NachrichtIsTestedWithTheRecordsOwnDesignation)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#GRUPPE#)"), QStringLiteral("[nachricht]"),
              QStringLiteral("Text=eins"), QStringLiteral("[Nachricht]"), QStringLiteral("Text=zwei")});
    ASSERT_TRUE(u.importieren());
    const QStringList p = ohneKopf(u.protokoll());
    // the second is imported whole and as new, and never kept for the completion
    EXPECT_TRUE(p.contains(QStringLiteral("1. Nachricht : neu angelegt,  (Nummer = 2)"))) << p.join('\n').toStdString();
    EXPECT_EQ(p.filter(QStringLiteral("abgeschlossen")), QStringList{QStringLiteral("nachricht (Nummer = 1) abgeschlossen")});
}

TEST(Lieferung, SpacingBesideTheEqualsSignFindsTheStoredObject)
{
    ImportUmgebung u;
    const char* kennungen[] = {"Kennung= 80331", "Kennung =80331\t", "\tKennung = 80331 "};
    for (int rev = 1; rev <= 3; ++rev) {
        SCOPED_TRACE(rev);
        u.skript(QStringLiteral("ImportStammDaten.kon"),
                 {QStringLiteral("( $REV: %1 $ )").arg(rev), QStringLiteral("[Orte]"),
                  QString::fromUtf8(kennungen[rev - 1]), QStringLiteral("Name=München %1").arg(rev)});
        ASSERT_TRUE(u.importieren());
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung"), QStringLiteral("Name")}),
                  QStringList{QStringLiteral("80331|München %1").arg(rev)});
        u.später();
    }
}

TEST(Interpreter, ARunWaitsForTheImportLockAndGivesUpWithoutWritingAnything)
{
    struct Fall {
        int freiNachSekunden;   // -1: the other run never ends
        bool importiert;
    } fälle[] = {{3, true}, {-1, false}};
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.freiNachSekunden);
        ImportUmgebung u;
        u.skript(QStringLiteral("ImportStammDaten.kon"),
                 {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=A")});
        objektserver::ServerSession andere(u.db);
        andere.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString());
        ASSERT_TRUE(andere.ImportSperren());
        int gewartet = 0;
        u.anzeige.beiAufruf = [&](int, const QString& text) {
            if (!text.startsWith(QStringLiteral("Warte auf laufenden Import …")))
                return;
            if (++gewartet == f.freiNachSekunden)
                andere.ImportFreigeben();
        };
        int nummer = 0;
        try {
            u.importieren();
        } catch (const Fehler& e) {
            nummer = e.nummer();
        }
        if (f.importiert) {
            EXPECT_EQ(nummer, 0);
            EXPECT_EQ(gewartet, f.freiNachSekunden);
            EXPECT_EQ(u.journal(), QStringList{QStringLiteral("ImportStammDaten.kon|1||1|0|1")});
            // the lock went back at the end of the run
            EXPECT_TRUE(andere.ImportSperren());
        } else {
            EXPECT_EQ(nummer, Fehlernummer::ImportGesperrt);
            EXPECT_EQ(gewartet, import::ImportLauf::SperreWartenSekunden);
            EXPECT_TRUE(u.journal().isEmpty());
            EXPECT_TRUE(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}).isEmpty());
            EXPECT_FALSE(QFile::exists(u.logDatei));
            // the reason is the run's fault, for the details and the report
            const auto& fehler = u.dienst.Meldungen().ImportFehler;
            ASSERT_EQ(fehler.Obergrenze(), 1);
            EXPECT_EQ(fehler[1].Nummer, Fehlernummer::ImportGesperrt);
            EXPECT_EQ(fehler[1].Datei, QStringLiteral("ImportStammDaten.kon"));
            EXPECT_TRUE(fehler[1].Text.startsWith(QStringLiteral("Auf dem Server läuft ein anderer Import, auch nach 10 Minuten")))
                << fehler[1].Text.toStdString();
        }
    }
}
