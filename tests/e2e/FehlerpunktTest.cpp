// Fault trials: a real stammlader-batch makes a first import once per write
// point k, with the storage failing at the k-th point:
// - on the embedded server the k-th xWrite, xSync or xTruncate of SQLite (a
//   VFS shim of the server, DEXTRION_SCHREIBFEHLER_NACH), either as an I/O
//   error at that one point or as a full disk from there on;
// - on the shared server the k-th row written, refused by PostgreSQL itself
//   (a trigger on every table of the server's schema counting on a
//   sequence), or the connection ended by PostgreSQL after the process's
//   k-th round trip (DEXTRION_TRENNEN_NACH).
// Each with one commit per file and with the default write groups. After the
// failing run: exit 0 means every object, journal record and the
// registration are there (a run whose registration failed says so instead
// of its success line and leaves the import done, unregistered); any other
// exit means no registration, no journal record without its objects, no
// object twice. Then a run without the fault must store exactly what a
// clean import stores, registered once.
//
// STAMMLADER_FEHLERPUNKT_SCHRITT (default 13, 26 for the round trips, which
// are about three times as many) is the distance between the points tried,
// STAMMLADER_FEHLERPUNKT_MASS (default 1) multiplies the delivery's records,
// STAMMLADER_FEHLERPUNKT_BIS (default none) is the last point tried;
// scripts/benchmarks/fehlerpunkte.sh tries every point.

#include "Lieferungsprobe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

enum class Probe { EaFehler, PlatteVoll, ZeileAbgelehnt, VerbindungBeendet };

struct Fall {
    Probe probe;
    bool jeDatei;   // one commit per file, else the default write groups
};

void PrintTo(const Fall& f, std::ostream* aus) { *aus << int(f.probe) << (f.jeDatei ? " per file" : " grouped"); }

bool fürPostgres(Probe p) { return p == Probe::ZeileAbgelehnt || p == Probe::VerbindungBeendet; }

std::string fallName(const ::testing::TestParamInfo<Fall>& info)
{
    static const std::map<Probe, std::string> namen{{Probe::EaFehler, "SqliteIoError"},
                                                    {Probe::PlatteVoll, "SqliteDiskFull"},
                                                    {Probe::ZeileAbgelehnt, "PostgresRowRefused"},
                                                    {Probe::VerbindungBeendet, "PostgresConnectionEnded"}};
    return namen.at(info.param.probe) + (info.param.jeDatei ? "_CommitPerFile" : "_DefaultGroups");
}

// Every row written to the schema's tables draws from a sequence; the row
// that draws the number in "schreibprobe" is refused as a full disk would be.
const char* const kZeilenProbe = R"(
CREATE SEQUENCE schreibpunkt;
CREATE TABLE schreibprobe (nach bigint NOT NULL);
INSERT INTO schreibprobe VALUES (0);
CREATE FUNCTION schreibprobe() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE
  n bigint := nextval('schreibpunkt');
BEGIN
  IF n = (SELECT nach FROM schreibprobe) THEN
    RAISE EXCEPTION 'Schreibprobe: Zeile % abgelehnt', n USING ERRCODE = 'disk_full';
  END IF;
  RETURN NULL;
END $f$;
DO $d$
DECLARE
  t text;
BEGIN
  FOR t IN SELECT table_name FROM information_schema.tables
           WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' AND table_name <> 'schreibprobe' LOOP
    EXECUTE format('CREATE TRIGGER schreibprobe AFTER INSERT OR UPDATE OR DELETE ON %I '
                   'FOR EACH ROW EXECUTE FUNCTION schreibprobe()', t);
  END LOOP;
END $d$;
)";

const QLatin1String kRegistrierungGescheitert("Hinweis: Einstellungstyp konnte nicht geschrieben werden");

class FehlerpunktTest : public Lieferungsprobe, public ::testing::WithParamInterface<Fall> {
protected:
    FehlerpunktTest() { dateien = lieferung(zahlAus("STAMMLADER_FEHLERPUNKT_MASS", 1)); }

    void SetUp() override
    {
        if (fürPostgres(GetParam().probe) != MitPostgres())
            GTEST_SKIP() << "a trial of the other storage";
        Lieferungsprobe::SetUp();
    }

    std::unique_ptr<ServerOrt> server(const QString& name)
    {
        auto ort = frischerServer(name);
        if (GetParam().probe == Probe::ZeileAbgelehnt)
            DatenbankÖffnen(ort->ort(), SpeicherartVon(ort->ort()), false)->ausführen(kZeilenProbe);
        return ort;
    }

    // k > 0: the run fails at the k-th point; 0: the run without the fault
    std::unique_ptr<QProcess> lauf(const QString& name, const QString& ort, int k)
    {
        std::map<QString, QString> setzen;
        if (!GetParam().jeDatei)
            setzen[QStringLiteral("DEXTRION_SCHREIBGRUPPE")] = QString();
        const QString punkt = k > 0 ? QString::number(k) : QString();
        switch (GetParam().probe) {
        case Probe::PlatteVoll:
            setzen[QStringLiteral("DEXTRION_SCHREIBFEHLER_ART")] = QStringLiteral("voll");
            [[fallthrough]];
        case Probe::EaFehler:
            setzen[QStringLiteral("DEXTRION_SCHREIBFEHLER_NACH")] = punkt;
            break;
        case Probe::VerbindungBeendet:
            setzen[QStringLiteral("DEXTRION_TRENNEN_NACH")] = punkt;
            break;
        case Probe::ZeileAbgelehnt: {
            auto db = DatenbankÖffnen(ort, SpeicherartVon(ort), false);
            db->ausführen(QByteArray("UPDATE schreibprobe SET nach = " + QByteArray::number(k)).constData());
            break;
        }
        }
        // the failing run reports what it stored
        const QStringList bericht{QStringLiteral("--bericht"), berichtDatei(name)};
        return starten(name, ort, setzen, k > 0 ? bericht : QStringList{});
    }

    QString berichtDatei(const QString& name) const { return ordner.datei(name + QStringLiteral(".bericht.json")); }

    // The files the report names as having their journal record written
    // must be exactly those the server holds a journal record of.
    QString berichtWiderspricht(const QString& name, const std::multiset<QString>& stand) const
    {
        QFile datei(berichtDatei(name));
        if (!datei.open(QIODevice::ReadOnly))
            return QStringLiteral("no report");
        std::set<QString> berichtet;
        for (const QJsonValue& d : QJsonDocument::fromJson(datei.readAll()).object().value(QLatin1String("dateien")).toArray())
            if (!d[QLatin1String("journalstatus")].isNull())
                berichtet.insert(d[QLatin1String("importname")].toString());
        std::set<QString> gespeichert;
        for (const QString& z : stand)
            if (z.startsWith(QLatin1String("Journal|")))
                gespeichert.insert(z.section(QLatin1Char('|'), 1, 1));
        if (berichtet == gespeichert)
            return {};
        QStringList b(berichtet.begin(), berichtet.end());
        QStringList g(gespeichert.begin(), gespeichert.end());
        return QStringLiteral("the report names as written: %1; the server holds: %2").arg(b.join(u','), g.join(u','));
    }

    // Whether the run met its k-th point; its output names it.
    static bool getroffen(const QString& ort, const QString& ausgabe)
    {
        if (GetParam().probe != Probe::ZeileAbgelehnt)
            return ausgabe.contains(QLatin1String("Schreibfehler-Probe: ")) || ausgabe.contains(QLatin1String("Trennprobe: "));
        auto db = DatenbankÖffnen(ort, SpeicherartVon(ort), false);
        Anweisung a = db->anweisung(QByteArrayLiteral(
            "SELECT CASE WHEN is_called THEN last_value ELSE 0 END >= (SELECT nach FROM schreibprobe) FROM schreibpunkt"));
        return a.schritt() && a.text(0) == QLatin1String("t");
    }
};

TEST_P(FehlerpunktTest, EveryFailingWritePointLeavesAWholeStateAndTheRerunCompletesIt)
{
    const auto sauber = server(QStringLiteral("sauber"));
    auto erster = lauf(QStringLiteral("sauber"), sauber->ort(), 0);
    ASSERT_FALSE(getötet(*erster));
    ASSERT_EQ(erster->exitCode(), 0) << erster->readAll().toStdString();
    const std::multiset<QString> soll = sauberesInhalt(dateien);
    ASSERT_EQ(liste(inhalt(sauber->ort())), liste(soll));
    ASSERT_EQ(registrierungen(sauber->ort()), 1);

    const int schritt = zahlAus("STAMMLADER_FEHLERPUNKT_SCHRITT", GetParam().probe == Probe::VerbindungBeendet ? 26 : 13);
    const int bis = zahlAus("STAMMLADER_FEHLERPUNKT_BIS", std::numeric_limits<int>::max());
    constexpr int kGleichzeitig = 8;   // runs mostly wait for the clock steps of their includes
    int versucht = 0;
    int erfolg = 0;            // runs that said success in spite of their fault
    int erfolgOhneAlles = 0;   // ... without having stored everything
    int ohneRegistrierung = 0;   // runs that stored everything but their registration, and said so
    int widersprüchlich = 0;
    bool ende = false;
    for (int anfang = 1; !ende && anfang <= bis; anfang += kGleichzeitig * schritt) {
        struct Lauf {
            int k;
            QString name;
            std::unique_ptr<ServerOrt> server;
            std::unique_ptr<QProcess> prozess;
            bool ohneRegistrierung = false;
        };
        std::vector<Lauf> läufe;
        for (int i = 0; i < kGleichzeitig && anfang + i * schritt <= bis; ++i) {
            Lauf l{anfang + i * schritt, {}, {}, {}};
            l.name = QStringLiteral("punkt%1").arg(l.k);
            l.server = server(l.name);
            l.prozess = lauf(l.name, l.server->ort(), l.k);
            läufe.push_back(std::move(l));
        }
        std::vector<Lauf*> wiederholt;
        for (Lauf& l : läufe) {
            EXPECT_FALSE(getötet(*l.prozess)) << "failing at " << l.k;
            const QString ausgabe = QString::fromUtf8(l.prozess->readAll());
            if (!getroffen(l.server->ort(), ausgabe)) {
                ende = true;   // the import ended before this point
                continue;
            }
            ++versucht;
            EXPECT_FALSE(ausgabe.contains(QStringLiteral("Trennprobe: Verbindung nach Rundreise Nr. %1 nicht beendet").arg(l.k)))
                << "the connection outlived its end at " << l.k;
            const int code = l.prozess->exitCode();
            const std::multiset<QString> stand = inhalt(l.server->ort());
            const int registriert = registrierungen(l.server->ort());
            // A failed registration leaves the import done, says so instead
            // of the success line and ends with exit 1; no later run registers it.
            l.ohneRegistrierung = code == 1 && stand == soll && ausgabe.contains(kRegistrierungGescheitert);
            ohneRegistrierung += l.ohneRegistrierung ? 1 : 0;
            QString w;
            if (code == 0) {
                ++erfolg;
                if (stand != soll || registriert != 1) {
                    ++erfolgOhneAlles;
                    w = QStringLiteral("exit 0, registered %1 times, stored:\n").arg(registriert) + liste(stand);
                }
            } else {
                w = widersprüche(stand, dateien);
                if (registriert != 0)
                    w += QStringLiteral("\nexit %1 and registered %2 times").arg(code).arg(registriert);
            }
            if (const QString b = berichtWiderspricht(l.name, stand); !b.isEmpty())
                w += QLatin1Char('\n') + b;
            if (!w.trimmed().isEmpty()) {
                ++widersprüchlich;
                ADD_FAILURE() << "failing at " << l.k << ":\n" << w.toStdString() << "\noutput:\n" << ausgabe.toStdString();
            }
            l.prozess = lauf(l.name, l.server->ort(), 0);
            wiederholt.push_back(&l);
        }
        for (Lauf* l : wiederholt) {
            EXPECT_FALSE(getötet(*l->prozess));
            EXPECT_EQ(l->prozess->exitCode(), 0) << "run after the fault at " << l->k << ": " << l->prozess->readAll().toStdString();
            const std::multiset<QString> ist = inhalt(l->server->ort());
            const int registriert = registrierungen(l->server->ort());
            if (ist != soll || registriert != (l->ohneRegistrierung ? 0 : 1)) {
                ++widersprüchlich;
                ADD_FAILURE() << "failing at " << l->k << ", run again: registered " << registriert << " times, stored:\n"
                              << liste(ist).toStdString();
            }
        }
    }
    std::printf("write points tried: %d, runs that said success: %d (%d without having stored everything, "
                "%d more stored everything but their registration and said so), inconsistent: %d\n",
                versucht, erfolg, erfolgOhneAlles, ohneRegistrierung, widersprüchlich);
    if (bis == std::numeric_limits<int>::max()) {
        EXPECT_GE(versucht, 4);
    }
    EXPECT_EQ(erfolgOhneAlles, 0);
    EXPECT_EQ(widersprüchlich, 0);
}

INSTANTIATE_TEST_SUITE_P(Proben, FehlerpunktTest,
                         ::testing::Values(Fall{Probe::EaFehler, true}, Fall{Probe::EaFehler, false},
                                           Fall{Probe::PlatteVoll, true}, Fall{Probe::PlatteVoll, false},
                                           Fall{Probe::ZeileAbgelehnt, true}, Fall{Probe::ZeileAbgelehnt, false},
                                           Fall{Probe::VerbindungBeendet, true}, Fall{Probe::VerbindungBeendet, false}),
                         fallName);

} // namespace
