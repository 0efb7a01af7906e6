// What a run writes into the journal beyond revision and counters, and how
// it uses it: who imported a file where and how long it took, the file's
// size and time beside its sum, and a mark to import a file again.

#include "ImportUmgebung.h"

#include "Benutzername.h"
#include "DateiZeit.h"
#include "Journalpflege.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

// The file's modification time set to a wall-clock time of the program clock.
void zeitSetzen(const QString& pfad, const QDateTime& wand)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(wand.date(), wand.time(), Qt::LocalTime), QFileDevice::FileModificationTime));
}

const QString OrteHinweis = QStringLiteral("Orte.kon|1|1|Datei geändert, Revision unverändert: Orte.kon");

} // namespace

TEST(JournalHerkunft, EveryRecordNamesTheUserTheHostTheProgramAndHowLongTheFileTook)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Orte.kon)")});
    u.skript(QStringLiteral("Orte.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=A")});
    const qint64 vorher = u.uhr.millisekunden();
    ASSERT_TRUE(u.importieren());
    // the run's only wait is the collection file's clock step at its first include
    const qint64 dauer = u.uhr.millisekunden() - vorher;
    ASSERT_GT(dauer, 0);

    const QString wer = BetriebssystemBenutzer().value_or(QString()) + QLatin1Char('|') + Rechnername() + QLatin1Char('|')
                        + import::Programmversion();
    EXPECT_TRUE(import::Programmversion().startsWith(QStringLiteral("Stammlader ")));
    EXPECT_EQ(u.objekte(QStringLiteral("ImportProtokoll"), {QStringLiteral("Datei"), QStringLiteral("Benutzer"),
                                                           QStringLiteral("Rechner"), QStringLiteral("Programmversion"),
                                                           QStringLiteral("DauerMs")}),
              (QStringList{QStringLiteral("Orte.kon|") + wer + QStringLiteral("|0"),
                           QStringLiteral("ImportStammDaten.kon|") + wer + QLatin1Char('|') + QString::number(dauer)}));
}

// The check for a changed content under the same revision reads a file only
// when its size or modification time differs from the journal's.
TEST(Dateistempel, AFileOfTheSizeAndTimeItHadWhenImportedIsTakenAsUnchangedWithoutReadingIt)
{
    struct Fall {
        const char* name;
        QByteArray neu;          // Orte.kon after the first run; empty: unchanged
        bool zeitZurück;         // its time set back to the first run's
        bool kurzVorher;         // changed right before the first run read it
        bool hinweis;
    };
    const QByteArray alt = "( $REV: 1 $ )\r\n[Orte]\r\nKennung=A\r\nName=Koeln\r\n";
    const QByteArray gleichLang = "( $REV: 1 $ )\r\n[Orte]\r\nKennung=A\r\nName=Kolon\r\n";
    const QByteArray länger = "( $REV: 1 $ )\r\n[Orte]\r\nKennung=A\r\nName=Kolonia\r\n";
    const Fall fälle[] = {
        {"unchanged", {}, true, false, false},
        // the content differs: a read would have given the hint
        {"size and time as before", gleichLang, true, false, false},
        {"another time", gleichLang, false, false, true},
        {"another size", länger, true, false, true},
        {"changed right before the first read", gleichLang, true, true, true},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ImportUmgebung u;
        u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Orte.kon)")});
        const QString orte = u.ordner.schreiben(QStringLiteral("ImportDaten/Orte.kon"), alt);
        const QDateTime damals = fall.kurzVorher ? u.uhr.jetzt().addSecs(-1) : u.uhr.jetzt().addDays(-10);
        zeitSetzen(orte, damals);
        const std::optional<Dateistand> erst = DateistandLesen(orte);
        ASSERT_TRUE(erst);
        ASSERT_TRUE(u.importieren());
        u.dienst.ErgebnislistenLeeren();
        const QStringList stempel = u.objekte(QStringLiteral("ImportProtokoll"),
                                              {QStringLiteral("Dateigroesse"), QStringLiteral("Dateizeit")},
                                              QStringLiteral("Datei = 'Orte.kon'"));
        const QString erwartet = fall.kurzVorher ? QStringLiteral("|")
                                                 : QString::number(alt.size()) + QLatin1Char('|')
                                                       + Wert::datum(erst->geändert).text();
        EXPECT_EQ(stempel, QStringList{erwartet});

        if (!fall.neu.isEmpty())
            u.ordner.schreiben(QStringLiteral("ImportDaten/Orte.kon"), fall.neu);
        zeitSetzen(orte, fall.zeitZurück ? damals : u.uhr.jetzt().addDays(-5));
        u.später();
        ASSERT_FALSE(u.importieren()) << "the revision decides, never the sum";
        EXPECT_EQ(u.hinweise().contains(OrteHinweis), fall.hinweis) << u.hinweise().join(QLatin1Char('\n')).toStdString();
    }
}

// A file marked with dextrion-server journal --neu-einlesen is imported by
// the next run whatever its revision, which says so and clears the mark.
TEST(NeuEinlesenLauf, AMarkedFileIsImportedOnceMoreWhateverItsRevision)
{
    struct Fall {
        const char* name;
        QString revisionVorher;   // of Orte.kon in the first run
        QString revisionNachher;  // when it is marked
    };
    const Fall fälle[] = {
        {"the same revision", QStringLiteral("1"), QStringLiteral("1")},
        {"a smaller revision", QStringLiteral("2"), QStringLiteral("1")},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ImportUmgebung u;
        u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Orte.kon)")});
        auto orte = [&](const QString& revision, const QString& name) {
            u.skript(QStringLiteral("Orte.kon"), {QStringLiteral("( $REV: %1 $ )").arg(revision), QStringLiteral("[Orte]"),
                                                  QStringLiteral("Kennung=A"), QStringLiteral("Name=") + name});
        };
        orte(fall.revisionVorher, QStringLiteral("Köln"));
        ASSERT_TRUE(u.importieren());
        u.dienst.ErgebnislistenLeeren();
        orte(fall.revisionNachher, QStringLiteral("Bonn"));
        u.später();
        ASSERT_FALSE(u.importieren()) << "not marked yet";
        u.dienst.ErgebnislistenLeeren();

        EXPECT_EQ(objektserver::NeuEinlesenMarkieren(u.db, QStringLiteral("orte.KON"), QStringLiteral("anna")),
                  QStringList{QStringLiteral("Orte.kon")});
        u.später();
        ASSERT_TRUE(u.importieren());
        EXPECT_TRUE(u.hinweise().contains(QStringLiteral("Orte.kon|%1|%2|Zum erneuten Einlesen markiert: Orte.kon")
                                              .arg(fall.revisionNachher, fall.revisionVorher)))
            << u.hinweise().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Name")}), QStringList{QStringLiteral("Bonn")});
        EXPECT_EQ(u.objekte(QStringLiteral("ImportProtokoll"),
                            {QStringLiteral("Revision"), QStringLiteral("Geaendert"), QStringLiteral("NeuEinlesen"),
                             QStringLiteral("NeuEinlesenVon")},
                            QStringLiteral("Datei = 'Orte.kon'")),
                  QStringList{fall.revisionNachher + QStringLiteral("|1|Falsch|anna")});
        u.dienst.ErgebnislistenLeeren();

        u.später();
        EXPECT_FALSE(u.importieren()) << "the mark is used up";
    }
}
