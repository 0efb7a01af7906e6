// Crash trials: a real stammlader-batch is killed at many points of a first
// import (the server stops itself at its k-th write or commit; on the shared
// server writes queued in a batch count as they are queued), then run again.
// After the crash no journal record may exist without its records and no
// record without its file's journal record; after the second run the server
// must hold exactly what a clean import stores: every object once with its
// fields, records without identification not duplicated, the same journal.
// The suite runs once per storage; the content is read through the storage
// interface.
//
// STAMMLADER_ABSTURZ_SCHRITT (default 2, 4 on PostgreSQL) is the distance
// between kill points, STAMMLADER_ABSTURZ_MASS (default 1) multiplies the
// delivery's records, STAMMLADER_ABSTURZ_BIS (default none) is the last
// point tried; scripts/benchmarks/absturz.sh runs hundreds of points.

#include "Lieferungsprobe.h"

#include <algorithm>
#include <limits>

namespace {

class AbsturzTest : public Lieferungsprobe {
protected:
    // abbruch > 0 makes the server stop the process there
    std::unique_ptr<QProcess> starten(const QString& name, const QString& db, int abbruch)
    {
        if (abbruch <= 0)
            return Lieferungsprobe::starten(name, db);
        return Lieferungsprobe::starten(name, db, {{QStringLiteral("DEXTRION_ABBRUCH_NACH"), QString::number(abbruch)}});
    }
};

TEST_F(AbsturzTest, AKilledFirstImportRunAgainEqualsACleanImport)
{
    const auto sauber = frischerServer(QStringLiteral("sauber"));
    auto erster = starten(QStringLiteral("sauber"), sauber->ort(), 0);
    ASSERT_FALSE(getötet(*erster));
    ASSERT_EQ(erster->exitCode(), 0) << erster->readAll().toStdString();
    const std::multiset<QString> soll = inhalt(sauber->ort());
    // the delivery's objects each once, and every file in the journal
    ASSERT_EQ(liste(soll), liste(sauberesInhalt(dateien)));

    // the shared server costs more per point: fewer of them in the suite
    const int schritt = zahlAus("STAMMLADER_ABSTURZ_SCHRITT", MitPostgres() ? 4 : 2);
    const int bis = zahlAus("STAMMLADER_ABSTURZ_BIS", std::numeric_limits<int>::max());
    constexpr int kGleichzeitig = 8;   // runs mostly wait for the clock steps of their includes
    int versucht = 0;
    int mittendrin = 0;   // kills after some files were done, before the last
    int widersprüchlich = 0;
    bool ende = false;
    for (int anfang = 1; !ende && anfang <= bis; anfang += kGleichzeitig * schritt) {
        struct Lauf {
            int k;
            QString name;
            std::unique_ptr<ServerOrt> server;
            std::unique_ptr<QProcess> prozess;
        };
        std::vector<Lauf> läufe;
        for (int i = 0; i < kGleichzeitig && anfang + i * schritt <= bis; ++i) {
            Lauf l{anfang + i * schritt, {}, {}, {}};
            l.name = QStringLiteral("punkt%1").arg(l.k);
            l.server = frischerServer(l.name);
            l.prozess = starten(l.name, l.server->ort(), l.k);
            läufe.push_back(std::move(l));
        }
        std::vector<Lauf*> wiederholt;
        for (Lauf& l : läufe) {
            if (!getötet(*l.prozess)) {
                ende = true;   // the import ended before this point
                continue;
            }
            ++versucht;
            const std::multiset<QString> stand = inhalt(l.server->ort());
            const auto journale = std::count_if(stand.begin(), stand.end(),
                                                [](const QString& z) { return z.startsWith(QLatin1String("Journal|")); });
            if (journale > 0 && size_t(journale) < dateien.size())
                ++mittendrin;
            const QString w = widersprüche(stand, dateien);
            if (!w.isEmpty()) {
                ++widersprüchlich;
                ADD_FAILURE() << "killed at " << l.k << ":\n" << w.toStdString();
            }
            l.prozess = starten(l.name, l.server->ort(), 0);
            wiederholt.push_back(&l);
        }
        for (Lauf* l : wiederholt) {
            EXPECT_FALSE(getötet(*l->prozess));
            EXPECT_EQ(l->prozess->exitCode(), 0) << "run after the kill at " << l->k << ": " << l->prozess->readAll().toStdString();
            const std::multiset<QString> ist = inhalt(l->server->ort());
            if (ist != soll) {
                ++widersprüchlich;
                ADD_FAILURE() << "killed at " << l->k << ", run again:\n" << liste(ist).toStdString();
            }
        }
    }
    std::printf("kill points tried: %d (%d with some files done), inconsistent: %d\n", versucht, mittendrin, widersprüchlich);
    EXPECT_GE(versucht, 10);
    EXPECT_GT(mittendrin, versucht / 2);
    EXPECT_EQ(widersprüchlich, 0);
}

// A file far larger than one batch of queued writes: on the shared server the
// kill comes while earlier writes of the file are on their way or being
// applied, and later ones still wait in the client.
class GroßeDateiTest : public AbsturzTest {
protected:
    static constexpr int kNotizen = 2500;

    GroßeDateiTest()
    {
        dateien.clear();
        dateien.push_back({QStringLiteral("ImportStammDaten.kon"),
                           QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Klein.kon)\n(#INCLUDE Gross.kon)\n"), {}});
        Datei klein{QStringLiteral("Klein.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
        for (int i = 1; i <= 3; ++i)
            klein.text += kostenträger(klein.objekte, QString::number(i));
        dateien.push_back(klein);
        Datei groß{QStringLiteral("Gross.kon"), QStringLiteral("( $REV: 1 $ )\n"), {}};
        for (int i = 1; i <= kNotizen; ++i)
            groß.text += notiz(groß.objekte, QStringLiteral("Notiz %1").arg(i));
        dateien.push_back(groß);
    }

    // Rows the shared server ever inserted into the table, rolled-back ones
    // included; counted once the killed run's connection has ended.
    static qint64 eingefügt(const QString& ort, const QString& tabelle)
    {
        auto db = DatenbankÖffnen(ort, stammlader::objektserver::Speicherart::Postgres, false);
        Anweisung a = db->anweisung(QByteArrayLiteral("SELECT n_tup_ins FROM pg_stat_user_tables WHERE relid = to_regclass(?)"));
        a.binden(1, tabelle);
        return a.schritt() ? a.ganzzahl(0) : -1;
    }
};

TEST_F(GroßeDateiTest, AKillWithWritesOnTheirWayLosesTheFileWholeAndTheRerunCompletesIt)
{
    const std::multiset<QString> soll = sauberesInhalt(dateien);
    std::multiset<QString> nachKlein(dateien[1].objekte.begin(), dateien[1].objekte.end());
    nachKlein.insert(QStringLiteral("Journal|Klein.kon|1|"));
    // one batch sent and more queued; two batches sent, the second unanswered
    for (const int k : {1500, 2400}) {
        const QString name = QStringLiteral("punkt%1").arg(k);
        const auto server = frischerServer(name);
        auto lauf = starten(name, server->ort(), k);
        ASSERT_TRUE(getötet(*lauf)) << k << ": " << lauf->readAll().toStdString();
        EXPECT_EQ(liste(inhalt(server->ort())), liste(nachKlein)) << "killed at " << k;
        if (MitPostgres()) {
            // the server had received part of the file before it rolled it back
            qint64 n = 0;
            EXPECT_TRUE(WarteBis([&] { return (n = eingefügt(server->ort(), QStringLiteral("\"k_Notiz\""))) > 0; }, 30))
                << "killed at " << k;
            std::printf("killed at %d: %lld notes had reached the server and were rolled back\n", k, static_cast<long long>(n));
        }
        lauf = starten(name, server->ort(), 0);
        ASSERT_FALSE(getötet(*lauf));
        EXPECT_EQ(lauf->exitCode(), 0) << lauf->readAll().toStdString();
        EXPECT_EQ(liste(inhalt(server->ort())), liste(soll)) << "killed at " << k << ", run again";
    }
}

} // namespace
