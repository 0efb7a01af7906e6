#include "ImportUmgebung.h"

#include "DatenbankOeffnen.h"
#include "Fehler.h"
#include "ServerMocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace stammlader;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

const QString kAufgegeben = QStringLiteral("Die Nummernkreisreparatur hat den Fehler nicht behoben;"
                                           " die Datei wird nicht noch einmal gelesen.");

// The embedded server, except that its number-range repair always claims to
// have repaired something.
class ReparierendeSitzung : public server::Session {
public:
    explicit ReparierendeSitzung(server::Session& echt) : m_echt(echt)
    {
        ON_CALL(*nummernkreis, NummernkreisReparieren()).WillByDefault(Return(true));
    }
    QString KlassenName() const override { return m_echt.KlassenName(); }
    bool SessionAnmelden(const QString& b, const QString& p, const QString& prog) override
    {
        return m_echt.SessionAnmelden(b, p, prog);
    }
    QString SessionId() override { return m_echt.SessionId(); }
    QString Version() override { return m_echt.Version(); }
    QString PatchlevelErmitteln() override { return m_echt.PatchlevelErmitteln(); }
    QString NutzerBereich() override { return m_echt.NutzerBereich(); }
    std::shared_ptr<server::KlassenObjekt> CreateObject(const QString& klasse) override
    {
        if (klasse == QStringLiteral("NummernkreisTyp"))
            return nummernkreis;
        if (ersatz && klasse == ersatzFür)
            return ersatz(m_echt.CreateObject(klasse));
        return m_echt.CreateObject(klasse);
    }
    std::shared_ptr<server::KlassenObjekt> CreateObject(const QString& klasse, bool zweites, bool& proxy) override
    {
        if (klasse == QStringLiteral("NummernkreisTyp")) {
            proxy = false;
            return nummernkreis;
        }
        return m_echt.CreateObject(klasse, zweites, proxy);
    }
    void SessionAbmelden() override { m_echt.SessionAbmelden(); }

    std::shared_ptr<NiceMock<server::MockKlassenObjekt>> nummernkreis =
        std::make_shared<NiceMock<server::MockKlassenObjekt>>();
    // Puts another object in place of the server's for one class.
    QString ersatzFür;
    std::function<std::shared_ptr<server::KlassenObjekt>(std::shared_ptr<server::KlassenObjekt>)> ersatz;

private:
    server::Session& m_echt;
};

struct Skript {
    QString name;
    QStringList zeilen;
};

struct Fall {
    const char* wo;
    std::vector<Skript> skripte;
    QString fehlerDatei;        // the file the fault is recorded for
    QStringList objekte;        // Ort and Knoten keys stored at the end
    QStringList journal;        // sorted
};

QStringList orte(std::initializer_list<const char*> zeilen)
{
    QStringList l{QStringLiteral("( $REV: 1 $ )")};
    for (const char* z : zeilen)
        l << QString::fromUtf8(z);
    return l;
}

} // namespace

// A fault the repair cannot mend comes back at the same place on every
// reading: the file is read once more, then given up with a fault.
TEST(Interpreter, NumberRangeRepairThatAlwaysAnswersTrueIsTriedOncePerPlace)
{
    const std::vector<Fall> fälle{
        {"main script",
         {{QStringLiteral("ImportStammDaten.kon"),
           orte({"[Orte]", "Kennung=1", "[Orte]", "Kennung=2", "Unbekannt=x", "[Orte]", "Kennung=3"})}},
         QStringLiteral("ImportStammDaten.kon"),
         {QStringLiteral("Ort 1")},
         {QStringLiteral("ImportStammDaten.kon|1|E|2|1|1")}},
        {"included file, the main script goes on",
         {{QStringLiteral("A.kon"), orte({"[Orte]", "Kennung=1", "[Orte]", "Kennung=2", "Unbekannt=x"})},
          {QStringLiteral("B.kon"), orte({"[Orte]", "Kennung=5"})},
          {QStringLiteral("ImportStammDaten.kon"), orte({"(#INCLUDE A.kon)", "(#INCLUDE B.kon)"})}},
         QStringLiteral("A.kon"),
         {QStringLiteral("Ort 1"), QStringLiteral("Ort 5")},
         {QStringLiteral("A.kon|1|E|2|1|1"), QStringLiteral("B.kon|1|X|1|0|1"),
          QStringLiteral("ImportStammDaten.kon|1|X|1|0|1")}},
        {"group file, read again as a whole",
         {{QStringLiteral("Gruppe.kon"),
           orte({"(#GRUPPE#)", "[Knoten]", "Kennung=1", "<Kanten>", "Ziel=2", "[Knoten]", "Kennung=2",
                 "Unbekannt=x"})},
          {QStringLiteral("ImportStammDaten.kon"), orte({"(#INCLUDE Gruppe.kon)"})}},
         QStringLiteral("Gruppe.kon"),
         {QStringLiteral("Knoten 1")},
         {QStringLiteral("Gruppe.kon|1|E|2|1|1"), QStringLiteral("ImportStammDaten.kon|1|X|0|0|0")}},
        {"group file of a wildcard, the including file read again, the files after it once",
         {{QStringLiteral("K/Gruppe.kon"),
           orte({"(#GRUPPE#)", "[Knoten]", "Kennung=1", "<Kanten>", "Ziel=2", "[Knoten]", "Kennung=2",
                 "Unbekannt=x"})},
          {QStringLiteral("K/Z.kon"), orte({"[Orte]", "Kennung=5"})},
          {QStringLiteral("ImportStammDaten.kon"), orte({"(#INCLUDE K\\*.kon)"})}},
         QStringLiteral("K\\Gruppe.kon"),
         {QStringLiteral("Ort 5"), QStringLiteral("Knoten 1")},
         {QStringLiteral("ImportStammDaten.kon|1|X|1|0|1"), QStringLiteral("K\\Gruppe.kon|1|E|2|1|1"),
          QStringLiteral("K\\Z.kon|1|X|1|0|1")}},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.wo);
        ImportUmgebung u;
        for (const Skript& s : f.skripte)
            u.skript(s.name, s.zeilen);
        ReparierendeSitzung sitzung(*u.session);
        EXPECT_CALL(*sitzung.nummernkreis, NummernkreisReparieren()).Times(1);

        u.dienst.GelesenSätze = 0;
        const bool voll = true;
        ASSERT_TRUE(u.dienst.ImportDurchführen(sitzung, u.importDatei, u.logDatei, Wert::nichtAngegeben(), true,
                                               Wert::nichtAngegeben(), voll));

        const QStringList fehler = u.fehler();
        ASSERT_EQ(fehler.size(), 1) << fehler.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(fehler[0].startsWith(f.fehlerDatei + QStringLiteral("|1|"))) << fehler[0].toStdString();
        EXPECT_TRUE(fehler[0].endsWith(QStringLiteral("\r\n") + kAufgegeben)) << fehler[0].toStdString();

        const QStringList p = u.protokoll();
        EXPECT_EQ(p.count(QStringLiteral("    NummernkreisReparatur wurde ausgeführt!")), 1);
        EXPECT_EQ(p.count(kAufgegeben), 1);
        EXPECT_TRUE(p.last().startsWith(QStringLiteral("neu angelegte   :"))) << p.last().toStdString();

        QStringList gespeichert;
        for (const QString& k : u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}))
            gespeichert << QStringLiteral("Ort ") + k;
        for (const QString& k : u.objekte(QStringLiteral("Knoten"), {QStringLiteral("Kennung")}))
            gespeichert << QStringLiteral("Knoten ") + k;
        EXPECT_EQ(gespeichert, f.objekte);
        QStringList j = u.journal();
        j.sort();
        EXPECT_EQ(j, f.journal);
    }
}

// A fault that moves one record further with every reading: each place is
// new, so only the bound per file ends the reading again.
TEST(Interpreter, NumberRangeRepairsOfOneFileAreBounded)
{
    ImportUmgebung u;
    QStringList zeilen{QStringLiteral("( $REV: 1 $ )")};
    for (int i = 1; i <= 15; ++i)
        zeilen << QStringLiteral("[Orte]") << QStringLiteral("Kennung=%1").arg(i);
    u.skript(QStringLiteral("ImportStammDaten.kon"), zeilen);

    ReparierendeSitzung sitzung(*u.session);
    EXPECT_CALL(*sitzung.nummernkreis, NummernkreisReparieren()).Times(10);
    // The server's class object, except that Update fails on the k-th
    // record of the k-th reading (calls 1, 3, 6, 10, ...).
    int aufrufe = 0;
    int nächsterFehler = 1;
    int schritt = 1;
    std::shared_ptr<server::KlassenObjekt> echt;
    sitzung.ersatzFür = QStringLiteral("Ort");
    sitzung.ersatz = [&](std::shared_ptr<server::KlassenObjekt> o) {
        echt = o;
        auto m = std::make_shared<NiceMock<server::MockKlassenObjekt>>();
        ON_CALL(*m, KlassenName()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::KlassenName));
        ON_CALL(*m, Klasse()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::Klasse));
        ON_CALL(*m, OpenRecordSet(_)).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::OpenRecordSet));
        ON_CALL(*m, Eof()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::Eof));
        ON_CALL(*m, Feld(_)).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::Feld));
        ON_CALL(*m, AddNew()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::AddNew));
        ON_CALL(*m, Edit()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::Edit));
        ON_CALL(*m, CloseRecordSet()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::CloseRecordSet));
        ON_CALL(*m, Import(_, _)).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::Import));
        ON_CALL(*m, ObjektIdentifikationsFelder())
            .WillByDefault(Invoke(o.get(), &server::KlassenObjekt::ObjektIdentifikationsFelder));
        ON_CALL(*m, ObjektKennung()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::ObjektKennung));
        ON_CALL(*m, ObjektKriterien()).WillByDefault(Invoke(o.get(), &server::KlassenObjekt::ObjektKriterien));
        ON_CALL(*m, Update()).WillByDefault([&, o] {
            if (++aufrufe == nächsterFehler) {
                nächsterFehler += ++schritt;
                o->CloseRecordSet();
                throw Fehler::allgemein(QStringLiteral("Nummer bereits vergeben"));
            }
            o->Update();
        });
        return std::shared_ptr<server::KlassenObjekt>(m);
    };

    u.dienst.GelesenSätze = 0;
    const bool voll = true;
    ASSERT_TRUE(u.dienst.ImportDurchführen(sitzung, u.importDatei, u.logDatei, Wert::nichtAngegeben(), true,
                                           Wert::nichtAngegeben(), voll));
    const QStringList fehler = u.fehler();
    ASSERT_EQ(fehler.size(), 1) << fehler.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fehler[0].startsWith(QStringLiteral("ImportStammDaten.kon|1|"))) << fehler[0].toStdString();
    EXPECT_TRUE(fehler[0].endsWith(QStringLiteral("Nummer bereits vergeben\r\n") + kAufgegeben)) << fehler[0].toStdString();
    // the eleventh reading broke at record 11; the ten before it are stored
    QStringList erwartet;
    for (int i = 1; i <= 10; ++i)
        erwartet << QString::number(i);
    QStringList gespeichert = u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")});
    std::sort(gespeichert.begin(), gespeichert.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(gespeichert, erwartet);
}

// The repair runs inside the open write group: a file's records are never
// committed without its journal record, so a crash right after a repair
// cannot keep part of a unit whose journal records are still to come.
TEST(Interpreter, ARepairInTheMiddleOfAUnitCommitsNothingOfIt)
{
    ImportUmgebung u;
    u.skript(QStringLiteral("ImportStammDaten.kon"), orte({"[Orte]", "Kennung=A", "[Orte]", "Kennung=B"}));
    ASSERT_TRUE(u.importieren());
    u.session->speicher().bestätigen();   // as the run's logoff does
    u.session->speicher().db().ausführen("UPDATE \"k_NummernkreisTyp\" SET \"Zähler\" = 1 WHERE \"Kennung\" = 'ORT'");
    u.später();
    // a record of the main script's own, then a file whose first record meets the lagging range
    u.skript(QStringLiteral("ImportStammDaten.kon"), {QStringLiteral("( $REV: 2 $ )"), QStringLiteral("[Notiz]"),
                                                       QStringLiteral("Text=eigen"), QStringLiteral("(#INCLUDE Neu.kon)")});
    u.skript(QStringLiteral("Neu.kon"), orte({"[Orte]", "Kennung=C"}));

    // What another connection sees at every step: no record without its journal record.
    int geprüft = 0;
    QStringList ohneJournal;
    u.anzeige.beiAufruf = [&](int, const QString& text) {
        const auto db = objektserver::DatenbankÖffnen(u.db, objektserver::Speicherart::Sqlite, false);
        auto zahl = [&](const char* sql) {
            objektserver::Anweisung a = db->anweisung(QByteArray(sql));
            a.schritt();
            return a.ganzzahl(0);
        };
        ++geprüft;
        if (zahl("SELECT count(*) FROM \"k_Notiz\"") > zahl("SELECT count(*) FROM \"k_ImportProtokoll\" WHERE \"Revision\" = '2'"))
            ohneJournal << text;
        if (zahl("SELECT count(*) FROM \"k_Ort\"") > 2 + zahl("SELECT count(*) FROM \"k_ImportProtokoll\" WHERE \"Datei\" = 'Neu.kon'"))
            ohneJournal << text;
    };
    ASSERT_TRUE(u.importieren());
    u.anzeige.beiAufruf = nullptr;
    EXPECT_TRUE(u.protokoll().contains(QStringLiteral("    NummernkreisReparatur wurde ausgeführt!")))
        << u.protokoll().join('\n').toStdString();
    EXPECT_GT(geprüft, 1);
    EXPECT_TRUE(ohneJournal.isEmpty()) << ohneJournal.join(' ').toStdString();
    EXPECT_TRUE(u.fehler().isEmpty()) << u.fehler().join('\n').toStdString();
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {QStringLiteral("Kennung")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(u.objekte(QStringLiteral("Notiz"), {QStringLiteral("Text")}), QStringList{QStringLiteral("eigen")});
}
