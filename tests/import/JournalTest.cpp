#include "CodePage.h"
#include "Fehler.h"
#include "ImportMeldungen.h"
#include "Journal.h"
#include "ServerMocks.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::import;
using namespace stammlader::server;
using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::Throw;

namespace {

Wert satz(const QString& datei, const QString& revision, const QString& status)
{
    return Wert::listeAb1({Wert(datei), Wert(revision), Wert(status)});
}

Wert sätze(std::vector<Wert> liste) { return Wert::listeAb1(std::move(liste)); }

// A session whose journal and number range are doubles.
struct JournalDoubles {
    NiceMock<MockSession> session;
    std::shared_ptr<NiceMock<MockKlassenObjekt>> journal = std::make_shared<NiceMock<MockKlassenObjekt>>();
    std::shared_ptr<NiceMock<MockKlassenObjekt>> nummernkreis = std::make_shared<NiceMock<MockKlassenObjekt>>();
    LeereObjektFabrik fabrik;
    ImportMeldungen meldungen;
    ImportJournal j{meldungen, fabrik};

    explicit JournalDoubles(int zähler, const QString& bereich = QStringLiteral("KH"))
    {
        ON_CALL(session, KlassenName()).WillByDefault(Return(QStringLiteral("Session")));
        ON_CALL(session, CreateObject(QStringLiteral("ImportProtokoll"))).WillByDefault(Return(journal));
        ON_CALL(session, CreateObject(QStringLiteral("NummernkreisTyp"))).WillByDefault(Return(nummernkreis));
        ON_CALL(session, NutzerBereich()).WillByDefault(Return(bereich));
        ON_CALL(*nummernkreis, FeldLesen(QStringLiteral("Zähler"), QStringLiteral("WHERE Kennung = 'IMPROT'")))
            .WillByDefault(Return(Wert(zähler)));
        ON_CALL(*journal, RecordSetLesen(_, _)).WillByDefault(Return(Wert::liste(0, 0)));
    }
};

} // namespace

TEST(Journal, LoadsInBlocksOf3000NumbersAndTheLaterRecordWins)
{
    JournalDoubles d(7001);
    {
        InSequence reihenfolge;
        EXPECT_CALL(*d.journal, RecordSetLesen(_, QStringLiteral("WHERE Nummer >= 1 AND Nummer < 3001")))
            .WillOnce(Return(sätze({satz(QStringLiteral("orte.kon"), QStringLiteral("3"), QString()),
                                    satz(QStringLiteral("Text.kon"), QStringLiteral("abc"), QString())})));
        // a gap in the numbers
        EXPECT_CALL(*d.journal, RecordSetLesen(_, QStringLiteral("WHERE Nummer >= 3001 AND Nummer < 6001")))
            .WillOnce(Return(Wert::liste(0, 0)));
        EXPECT_CALL(*d.journal, RecordSetLesen(_, QStringLiteral("WHERE Nummer >= 6001 AND Nummer < 9001")))
            .WillOnce(Return(sätze({satz(QStringLiteral("Orte.kon"), QStringLiteral("7"), QStringLiteral("E"))})));
    }
    d.j.ImportProtokollLaden(d.session);
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("ORTE.KON")).revision, 7);
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("orte.kon")).status, QStringLiteral("E"));
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("Text.kon")).revision, 0);
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("Fehlt.kon")).revision, 0);
    EXPECT_TRUE(d.j.ImportStand(QStringLiteral("Fehlt.kon")).status.isEmpty());

    // loaded once; a second load only empties the lists
    d.meldungen.HinweisHinzufügen(QStringLiteral("h"), QStringLiteral("x"), QString(), QString());
    d.j.ImportProtokollLaden(d.session);
    EXPECT_EQ(d.meldungen.ImportHinweise.Obergrenze(), 0);
}

TEST(Journal, AFailedLoadIsTriedAgainByTheNextRun)
{
    JournalDoubles d(10);
    EXPECT_CALL(*d.journal, RecordSetLesen(_, _))
        .WillOnce(Throw(Fehler(-2147217900, QStringLiteral("Verbindung unterbrochen"))))
        .WillOnce(Return(sätze({satz(QStringLiteral("A.kon"), QStringLiteral("4"), QString())})));
    EXPECT_THROW(d.j.ImportProtokollLaden(d.session), Fehler);
    EXPECT_FALSE(d.j.geladen());
    d.j.ImportProtokollLaden(d.session);
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("A.kon")).revision, 4);
}

TEST(Journal, RevisionRules)
{
    JournalDoubles d(3);
    ON_CALL(*d.journal, RecordSetLesen(_, _))
        .WillByDefault(Return(sätze({satz(QStringLiteral("Orte.kon"), QStringLiteral("7"), QString()),
                                     satz(QStringLiteral("Fehler.kon"), QStringLiteral("7"), QStringLiteral("E")),
                                     satz(QStringLiteral("Folge.kon"), QStringLiteral("7"), QStringLiteral("X"))})));
    d.j.ImportProtokollLaden(d.session);
    TempOrdner t;
    struct Fall {
        const char* datei;
        const char* revision;
        bool erledigt;
        const char* hinweis;   // Datei|Rev|RevDB|Text, or empty
    };
    const Fall fälle[] = {
        {"Orte.kon", "7", true, ""},
        {"Orte.kon", "6", true,
         "Orte.kon|6|7|Import nicht ausgeführt, weil die Revision der Datei kleiner ist als in der Datenbank!"},
        {"Orte.kon", "8", false, ""},
        {"Fehler.kon", "6", false, ""},
        {"Fehler.kon", "7", false, ""},
        {"Folge.kon", "8", false, ""},
        {"Neu.kon", "", false, "Neu.kon||0|Leere Revision wird nicht gespeichert!"},
        {"Neu.kon", "0", false, "Neu.kon|0|0|Revision 0 wird nicht gespeichert!"},
        {"Neu.kon", "abc", false, "Neu.kon|abc|0|Nicht nummerische Revision wird nicht gespeichert!"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(std::string(f.datei) + " " + f.revision);
        const QString pfad = t.schreiben(QStringLiteral("ImportDaten/") + QString::fromUtf8(f.datei), "( $REV: 1 $ )\r\n");
        d.meldungen.ImportHinweise.Leeren();
        EXPECT_EQ(d.j.RevisionPrüfen(pfad, QString::fromUtf8(f.revision)), f.erledigt);
        QStringList h;
        for (const auto& m : d.meldungen.ImportHinweise)
            h << m.Datei + QLatin1Char('|') + m.Rev + QLatin1Char('|') + m.RevDB + QLatin1Char('|') + m.Text;
        if (*f.hinweis)
            EXPECT_EQ(h, QStringList{QString::fromUtf8(f.hinweis)});
        else
            EXPECT_TRUE(h.isEmpty());
    }
}

TEST(Journal, EntriesAreWrittenWithTheNameAsTextLiteral)
{
    JournalDoubles d(0);
    d.j.ImportProtokollLaden(d.session);
    TestUhr uhr(QDateTime(QDate(2026, 12, 13), QTime(11, 30, 15, 700), Qt::UTC));
    SetzeProgrammUhr(&uhr);
    TempOrdner t;
    const QString pfad = t.schreiben(QStringLiteral("ImportDaten/O'Brien.kon"), "( $REV: 4 $ )\r\n");
    ImportProtokollSchreibenArgumente geschrieben;
    {
        InSequence reihenfolge;
        EXPECT_CALL(*d.journal, OpenRecordSet(QStringLiteral("Datei = 'O''Brien.kon'")));
        EXPECT_CALL(*d.journal, Eof()).WillOnce(Return(true));
        EXPECT_CALL(*d.journal, AddNew());
        EXPECT_CALL(*d.journal, ImportProtokollSchreiben(_)).WillOnce([&](const ImportProtokollSchreibenArgumente& a) {
            geschrieben = a;
        });
        EXPECT_CALL(*d.journal, Update());
        EXPECT_CALL(*d.journal, CloseRecordSet());
    }
    d.j.ImportProtokollEintragen(pfad, QStringLiteral("4"), QStringLiteral("X"), true, 46000.5, 3, 1, 2);
    SetzeProgrammUhr(nullptr);
    EXPECT_EQ(geschrieben.Datei, QStringLiteral("O'Brien.kon"));
    EXPECT_EQ(geschrieben.Revision, QStringLiteral("4"));
    EXPECT_EQ(geschrieben.Status, QStringLiteral("X"));
    EXPECT_TRUE(geschrieben.SammelDatei);
    EXPECT_EQ(geschrieben.ZeitpunktStart, 46000.5);
    // whole seconds, as the platform's clock gives them
    EXPECT_EQ(Wert::datum(geschrieben.ZeitpunktEnde).text(), QStringLiteral("13.12.2026 11:30:15"));
    EXPECT_EQ(geschrieben.Eingelesen, 3);
    EXPECT_EQ(geschrieben.Geändert, 1);
    EXPECT_EQ(geschrieben.Angelegt, 2);
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("o'brien.kon")).revision, 4);
    EXPECT_EQ(d.j.ImportStand(QStringLiteral("o'brien.kon")).status, QStringLiteral("X"));
}

TEST(Journal, RevisionsThatAreNotStoredWriteNothing)
{
    JournalDoubles d(0);
    d.j.ImportProtokollLaden(d.session);
    EXPECT_CALL(*d.journal, OpenRecordSet(_)).Times(0);
    EXPECT_CALL(*d.journal, ImportProtokollSchreiben(_)).Times(0);
    for (const char* r : {"", "0", "abc"})
        d.j.ImportProtokollEintragen(QStringLiteral("/x/ImportDaten/A.kon"), QString::fromUtf8(r), QString(), false, 0, 1, 0, 1);
}

TEST(Journal, AlreadyImportedCheckOfFilesAndTheirHeaderPart)
{
    JournalDoubles d(1);
    ON_CALL(*d.journal, RecordSetLesen(_, _))
        .WillByDefault(Return(sätze({satz(QStringLiteral("A.kon"), QStringLiteral("1"), QString()),
                                     satz(QStringLiteral("K\\B.kon"), QStringLiteral("1"), QString()),
                                     satz(QStringLiteral("Haupt.kon"), QStringLiteral("2"), QString())})));
    d.j.ImportProtokollLaden(d.session);
    TempOrdner t;
    auto skript = [&](const QString& name, const QString& text) {
        return t.schreiben(QStringLiteral("ImportDaten/") + name, InCodePage(text));
    };
    const QString a = skript(QStringLiteral("A.kon"), QStringLiteral("( $REV: 1 $ )\r\n[Orte]\r\n"));
    skript(QStringLiteral("K/B.kon"), QStringLiteral("\r\n  ( $REV: 1 $ )  \r\n"));
    const QString leer = skript(QStringLiteral("Leer.kon"), QString());
    const QString ohne = skript(QStringLiteral("Ohne.kon"), QStringLiteral("[Orte]\r\n( $REV: 1 $ )\r\n"));
    const QString haupt = skript(QStringLiteral("Haupt.kon"),
                                 QStringLiteral("( $REV: 2 $ )\r\n( $URL: x $ )\r\n(#INCLUDE A.kon)\r\n"
                                                "(#IMPORT K\\*.kon)\r\n(#INCLUDE Fehlt.kon)\r\n(#INCLUDE Leer\\*.kon)\r\n"
                                                "(Kommentar)\r\n(#INCLUDE Ohne.kon)\r\n"));
    EXPECT_TRUE(d.j.DateiBereitsImportiert(a));
    EXPECT_TRUE(d.j.DateiBereitsImportiert(leer));
    EXPECT_FALSE(d.j.DateiBereitsImportiert(ohne));
    QString revision;
    QStringList details;
    // the include below the comment is not part of the header
    EXPECT_TRUE(d.j.DateiBereitsImportiert(haupt, &revision, &details));
    EXPECT_EQ(revision, QStringLiteral("2"));
    EXPECT_EQ(details, (QStringList{QStringLiteral("Datei nicht vorhanden!   Fehlt.kon"),
                                    QStringLiteral("Verzeichnis nicht vorhanden!   Leer\\*.kon")}));

    // a header include of a file with a new revision makes the whole file new
    skript(QStringLiteral("K/C.kon"), QStringLiteral("( $REV: 1 $ )\r\n"));
    EXPECT_FALSE(d.j.DateiBereitsImportiert(haupt));
}

TEST(Journal, CheckErrorsAreWrappedOnceAndSelfIncludesDoNotRecurse)
{
    JournalDoubles d(2);
    ON_CALL(*d.journal, RecordSetLesen(_, _))
        .WillByDefault(Return(sätze({satz(QStringLiteral("A.kon"), QStringLiteral("1"), QString()),
                                     satz(QStringLiteral("B.kon"), QStringLiteral("1"), QString())})));
    d.j.ImportProtokollLaden(d.session);
    TempOrdner t;
    const QString a = t.schreiben(QStringLiteral("ImportDaten/A.kon"), "( $REV: 1 $ )\r\n(#INCLUDE B.kon)\r\n");
    t.schreiben(QStringLiteral("ImportDaten/B.kon"), "( $REV: 1 $ )\r\n(#INCLUDE A.kon)\r\n");
    // both revisions are stored, but the cycle ends the walk and asks for the import
    EXPECT_FALSE(d.j.DateiBereitsImportiert(a));

    // a revision beyond 32 bits overflows inside the nested check
    t.schreiben(QStringLiteral("ImportDaten/B.kon"), "( $REV: 99999999999 $ )\r\n");
    try {
        d.j.DateiBereitsImportiert(a);
        ADD_FAILURE() << "no error";
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), -90000);
        EXPECT_TRUE(f.text().startsWith(QStringLiteral("Prüfung 'Datei bereits importiert': Fehler bei der Datei ")));
        EXPECT_EQ(f.text().count(QStringLiteral("Prüfung 'Datei bereits importiert'")), 1);
        EXPECT_TRUE(f.text().contains(QStringLiteral("B.kon")));
    }
}
