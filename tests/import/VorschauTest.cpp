#include "ImportUmgebung.h"

#include "Laufbericht.h"
#include "Sqlite.h"

#include <gtest/gtest.h>

using namespace stammlader;
using import::Entscheidung;

namespace {

// Every row of every table, as text: what the server holds, byte for byte.
QString Serverinhalt(const QString& db)
{
    objektserver::SqliteDatenbank d(db, false);
    QStringList tabellen;
    {
        objektserver::Anweisung a =
            d.anweisung(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (a.schritt())
            tabellen << a.text(0);
    }
    QString text;
    for (const QString& t : std::as_const(tabellen)) {
        text += QStringLiteral("== ") + t + QLatin1Char('\n');
        int spalten = 0;
        {
            objektserver::Anweisung n = d.anweisung(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1')").arg(t));
            n.schritt();
            spalten = int(n.ganzzahl(0));
        }
        // The fixed order makes two dumps comparable as plain text. It needs ordinary tables:
        // SQLite has no rowid in a table declared WITHOUT ROWID.
        objektserver::Anweisung a = d.anweisung(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        while (a.schritt()) {
            // NULL gets its own word, so that a change from NULL to an empty text shows.
            for (int i = 0; i < spalten; ++i)
                text += (a.istNull(i) ? QStringLiteral("<null>") : a.text(i)) + QLatin1Char('|');
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// What the report keeps of a decision: import name, decision, and the
// objects created and changed.
QStringList Entscheidungen(const import::Dateiberichte& b)
{
    QStringList l;
    // The enum goes in as its number, so renumbering Entscheidung breaks the expected lists, as
    // does another order of the files.
    for (const import::Dateiergebnis& e : b.Ergebnisse())
        l << QStringLiteral("%1 %2 neu=%3 geändert=%4").arg(e.importName).arg(int(e.entscheidung)).arg(e.neu).arg(e.geändert);
    return l;
}

struct Fall {
    const char* name;
    std::function<void(ImportUmgebung&)> vorher;   // the delivery, and runs before the preview
    QStringList erwartet;                           // the preview's decisions
    bool mitFehler;
};

const QStringList Haupt{QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Orte.kon)"),
                        QStringLiteral("(#INCLUDE Knoten.kon)")};

// Records A and B are always there; zusatz is one field line for a third record C, which is left
// out when it is empty.
QStringList orte(int revision, const QString& zusatz = QString())
{
    QStringList z{QStringLiteral("( $REV: %1 $ )").arg(revision), QStringLiteral("[Orte]"), QStringLiteral("Kennung=A"),
                  QStringLiteral("Name=Aachen"), QStringLiteral("[Orte]"), QStringLiteral("Kennung=B"),
                  QStringLiteral("Name=Bonn")};
    if (!zusatz.isEmpty())
        z << QStringLiteral("[Orte]") << QStringLiteral("Kennung=C") << zusatz;
    return z;
}

// Group mode with a reference to an object the same file creates later:
// the completion finds it; so must the preview.
const QStringList Knoten{QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#GRUPPE#)"), QStringLiteral("[Knoten]"),
                         QStringLiteral("Kennung=K1"), QStringLiteral("<Kanten>"), QStringLiteral("Ziel=K2"),
                         QStringLiteral("[Knoten]"), QStringLiteral("Kennung=K2"), QStringLiteral("Name=Zwei")};

void lieferung(ImportUmgebung& u, int orteRevision, const QString& zusatz = QString())
{
    u.skript(QStringLiteral("ImportStammDaten.kon"), Haupt);
    u.skript(QStringLiteral("Orte.kon"), orte(orteRevision, zusatz));
    u.skript(QStringLiteral("Knoten.kon"), Knoten);
}

class VorschauFälle : public ::testing::TestWithParam<Fall> {};

TEST_P(VorschauFälle, DecidesAsTheRunThenDoesAndLeavesTheServerAsItWas)
{
    const Fall& fall = GetParam();
    ImportUmgebung u;
    fall.vorher(u);
    u.später();
    // what the runs before wrote is committed as a logoff commits it
    u.session->SessionAbmelden();
    u.session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));

    import::Dateiberichte vorschau;
    u.dienst.setzeBeobachter(&vorschau);
    // Runs in vorher may have written this log; unless it goes now, the check after the preview
    // would find the old one.
    QFile::remove(u.logDatei);
    // Compared only after the logoff, so that a change committed as late as that would show too.
    const QString inhaltVorher = Serverinhalt(u.db);
    const QString vorschauLog = u.ordner.datei(QStringLiteral("vorschau.log"));
    u.dienst.VorschauDurchführen(*u.session, u.importDatei, vorschauLog, true);
    u.dienst.ErgebnislistenLeeren();
    u.session->SessionAbmelden();
    EXPECT_EQ(Serverinhalt(u.db), inhaltVorher);
    EXPECT_FALSE(QFile::exists(u.logDatei)) << "a preview writes no protocol of the run";
    EXPECT_EQ(Entscheidungen(vorschau), fall.erwartet);

    import::Dateiberichte lauf;
    u.dienst.setzeBeobachter(&lauf);
    u.session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
    // The return value isn't asserted: a run that finds only known revisions returns false, which
    // is the right outcome for "Abgelehnt".
    u.importieren();
    EXPECT_EQ(Entscheidungen(lauf), Entscheidungen(vorschau));
    EXPECT_EQ(!u.fehler().isEmpty(), fall.mitFehler);
}

// The main script's counts include those of its files: 2 and 2 give neu=4. With Orte.kon at
// revision 2, A and B count as changed and C as new. A faulty file is left out of that sum:
// Orte.kon shows neu=3, the main script only the 2 from Knoten.kon. The case names become test
// names, where GoogleTest takes only ASCII letters, digits and underscores, hence "Hoeher".
INSTANTIATE_TEST_SUITE_P(
    Lieferungen, VorschauFälle,
    ::testing::Values(
        Fall{"Neu", [](ImportUmgebung& u) { lieferung(u, 1); },
             {QStringLiteral("ImportStammDaten.kon 0 neu=4 geändert=0"), QStringLiteral("Orte.kon 0 neu=2 geändert=0"),
              QStringLiteral("Knoten.kon 0 neu=2 geändert=0")},
             false},
        Fall{"EineDateiHoeher",
             [](ImportUmgebung& u) {
                 lieferung(u, 1);
                 u.importieren();
                 u.später();
                 u.skript(QStringLiteral("Orte.kon"), orte(2, QStringLiteral("Name=Celle")));
             },
             {QStringLiteral("ImportStammDaten.kon 1 neu=1 geändert=2"), QStringLiteral("Orte.kon 0 neu=1 geändert=2"),
              QStringLiteral("Knoten.kon 1 neu=0 geändert=0")},
             false},
        Fall{"FehlerhafterSatz", [](ImportUmgebung& u) { lieferung(u, 1, QStringLiteral("Einwohner=viele")); },
             {QStringLiteral("ImportStammDaten.kon 0 neu=2 geändert=0"), QStringLiteral("Orte.kon 3 neu=3 geändert=0"),
              QStringLiteral("Knoten.kon 0 neu=2 geändert=0")},
             true},
        Fall{"Abgelehnt",
             [](ImportUmgebung& u) {
                 lieferung(u, 1);
                 u.importieren();
             },
             {QStringLiteral("ImportStammDaten.kon 1 neu=0 geändert=0"), QStringLiteral("Orte.kon 1 neu=0 geändert=0"),
              QStringLiteral("Knoten.kon 1 neu=0 geändert=0")},
             false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file saved anew keeps its sum; one whose content changed under the same
// revision gives a hint and is still not imported.
TEST(Prüfsummenhinweis, OnlyAChangedContentUnderTheSameRevisionGivesAHint)
{
    struct Fall {
        const char* name;
        QByteArray neu;   // Orte.kon after the first run; empty: unchanged
        bool ohneSummeImJournal;
        bool hinweis;
    };
    const QByteArray crlf = "( $REV: 1 $ )\r\n[Orte]\r\nKennung=A\r\nName=K\xf6ln\r\n";   // Windows-1252
    const Fall fälle[] = {
        {"unverändert", {}, false, false},
        {"Leerzeichen und Tabulatoren am Zeilenende", "( $REV: 1 $ )  \r\n[Orte]\t\r\nKennung=A \r\nName=K\xf6ln   \r\n", false, false},
        {"LF und UTF-8", "( $REV: 1 $ )\n[Orte]\nKennung=A\nName=K\xc3\xb6ln \n", false, false},
        {"anderer Wert", "( $REV: 1 $ )\r\n[Orte]\r\nKennung=A\r\nName=Kolonia\r\n", false, true},
        {"alter Journalsatz ohne Summe", "( $REV: 1 $ )\r\n[Orte]\r\nKennung=A\r\nName=Kolonia\r\n", true, false},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ImportUmgebung u;
        u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 1 $ )"), QStringLiteral("(#INCLUDE Orte.kon)")});
        u.ordner.schreiben(QStringLiteral("ImportDaten/Orte.kon"), crlf);
        ASSERT_TRUE(u.importieren());
        u.dienst.ErgebnislistenLeeren();
        const QStringList summen = u.objekte(QStringLiteral("ImportProtokoll"), {QStringLiteral("Prüfsumme")});
        ASSERT_EQ(summen.size(), 2);
        EXPECT_EQ(summen[1].size(), 64) << "a SHA-256 in hex per journal record";
        if (fall.ohneSummeImJournal) {
            u.session->SessionAbmelden();
            objektserver::SqliteDatenbank d(u.db, false);
            d.ausführen("UPDATE \"k_ImportProtokoll\" SET \"Prüfsumme\" = NULL");
            u.session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
        }
        if (!fall.neu.isEmpty())
            u.ordner.schreiben(QStringLiteral("ImportDaten/Orte.kon"), fall.neu);
        u.später();

        ASSERT_FALSE(u.importieren()) << "the revision decides, never the sum";
        const QString hinweis = QStringLiteral("Orte.kon|1|1|Datei geändert, Revision unverändert: Orte.kon");
        EXPECT_EQ(u.hinweise().contains(hinweis), fall.hinweis) << u.hinweise().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Name")}), QStringList{QStringLiteral("Köln")});
    }
}

} // namespace
