// A run that finds stored objects again: once a class's look-ups would have
// paid for reading it, memory knows every object's number, a found object's
// other fields are read only when asked for, and values equal to the stored
// ones are not written again.

#include "TestServer.h"

#include "Nummernkarte.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

const QByteArray kKatalog = R"({"klassen": [
  {"name": "Partner", "identifikation": ["Kennung"], "eindeutig": true,
   "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"}, {"name": "Plz", "typ": "Long"}],
   "teile": [{"name": "Termine", "felder": [{"name": "Tag", "typ": "Long"}]}]},
  {"name": "Stelle", "identifikation": ["Kreis", "Nr"],
   "felder": [{"name": "Kreis", "typ": "String"}, {"name": "Nr", "typ": "Long"}]}]})";

// More than the first look-ups that the storage answers.
constexpr int kObjekte = 2100;

QString kennung(int i) { return QStringLiteral("K%1").arg(i); }

QStringList partner(int i, const QString& name)
{
    return {"[Partner]", "Kennung=" + kennung(i), "Name=" + name, QStringLiteral("Plz=%1").arg(10000 + i)};
}

// The first column of every row of a query, as text, on a connection of its own.
std::vector<QString> Spalte(const QString& ort, const QString& sql)
{
    std::vector<QString> werte;
    Speicher sp(ort);
    Anweisung a = sp.db().anweisung(sql);
    while (a.schritt())
        werte.push_back(a.text(0));
    return werte;
}

// Where each row stands: an UPDATE moves a row even when it writes the same values.
std::vector<QString> Zeilenorte(const QString& ort)
{
    return Spalte(ort, QStringLiteral("SELECT ctid::text FROM \"k_Partner\" ORDER BY \"Nummer\""));
}

// The embedded server has no row addresses: a trigger notes every row an UPDATE touches.
void GeschriebeneZeilenZählen(const QString& ort)
{
    Speicher sp(ort);
    sp.db().ausführen("CREATE TABLE geschrieben (nummer INTEGER)");
    sp.db().ausführen("CREATE TRIGGER geschrieben_zaehlen AFTER UPDATE ON \"k_Partner\" "
                      "BEGIN INSERT INTO geschrieben VALUES (NEW.\"Nummer\"); END");
}

std::vector<QString> GeschriebeneZeilen(const QString& ort)
{
    return Spalte(ort, QStringLiteral("SELECT CAST(nummer AS TEXT) FROM geschrieben ORDER BY nummer"));
}

struct Wiedereinlesen : ::testing::Test {
    TestServer server{kKatalog};

    void SetUp() override
    {
        auto s = server.session();
        auto p = s->CreateObject(QStringLiteral("Partner"));
        auto st = s->CreateObject(QStringLiteral("Stelle"));
        for (int i = 0; i < kObjekte; ++i) {
            FindenOderAnlegen(*p, QStringLiteral("Kennung = '%1'").arg(kennung(i)), partner(i, QStringLiteral("N%1").arg(i)));
            FindenOderAnlegen(*st, QStringLiteral("Kreis = 'A' AND Nr = %1").arg(i), {"[Stelle]", "Kreis=A", QStringLiteral("Nr=%1").arg(i)});
        }
        // a second object with the same identification, which only the storage tells apart
        p->CloseObject();
        st->AddNew();
        Wert z = Zeilen({"[Stelle]", "Kreis=A", "Nr=5"});
        Wert o = Optionen();
        st->Import(z, o);
        st->Update();
        st->CloseObject();
        s->SessionAbmelden();
    }
};

} // namespace

TEST(Nummernkarte, FindsEveryNumberEnteredAndTellsAbsenceAndAmbiguity)
{
    Nummernkarte karte;
    auto abdruck = [](quint64 i) { return Nummernkarte::Abdruck{i * 0x9e3779b97f4a7c15ULL | 1, quint32(i * 7)}; };
    for (quint64 i = 1; i <= 5000; ++i) {
        ASSERT_TRUE(karte.eintragen(abdruck(i), qint64(i) + 100));
        if (i == 2500)
            karte.reservieren(100000);   // room made with entries in it
    }
    qint64 nummer = 0;
    for (quint64 i = 1; i <= 5000; ++i) {
        ASSERT_EQ(karte.suchen(abdruck(i), nummer), Nummernkarte::Treffer::Gefunden);
        ASSERT_EQ(nummer, qint64(i) + 100);
    }
    EXPECT_EQ(karte.suchen(abdruck(5001), nummer), Nummernkarte::Treffer::Fehlt);
    // the same high half alone is another fingerprint
    EXPECT_EQ(karte.suchen({abdruck(3).hoch, abdruck(3).tief + 1}, nummer), Nummernkarte::Treffer::Fehlt);

    EXPECT_TRUE(karte.eintragen(abdruck(7), 107));   // the same object again
    EXPECT_EQ(karte.suchen(abdruck(7), nummer), Nummernkarte::Treffer::Gefunden);
    EXPECT_TRUE(karte.eintragen(abdruck(8), 9999));   // a second object with these values
    EXPECT_EQ(karte.suchen(abdruck(8), nummer), Nummernkarte::Treffer::Mehrdeutig);
    EXPECT_EQ(karte.anzahl(), 5000u);

    EXPECT_FALSE(karte.eintragen(abdruck(6000), -1));
    EXPECT_FALSE(karte.eintragen(abdruck(6001), qint64(1) << 31));
    EXPECT_EQ(karte.suchen(abdruck(6001), nummer), Nummernkarte::Treffer::Fehlt);
}

TEST(Nummernkarte, TakesNoMoreAtItsBound)
{
    Nummernkarte karte;
    for (quint64 i = 1; i <= Nummernkarte::MaxAnzahl; ++i)
        ASSERT_TRUE(karte.eintragen({i, 0}, 1));
    EXPECT_FALSE(karte.eintragen({Nummernkarte::MaxAnzahl + 1, 0}, 1));
    // grown step by step, it keeps to its bound as a map reserved at once does
    EXPECT_LE(karte.bytes(), size_t(70) << 20);
    Nummernkarte reserviert;
    reserviert.reservieren(Nummernkarte::MaxAnzahl);
    EXPECT_LE(reserviert.bytes(), size_t(70) << 20);
}

// A second run of the whole delivery, with a few values changed: every
// object is found and changed where it differs, never doubled; on a storage
// across the network the run needs almost no round trip beyond the first
// look-ups and rewrites only the rows that changed.
TEST_F(Wiedereinlesen, FindsEveryStoredObjectAndWritesOnlyWhatDiffers)
{
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    Speicher& sp = s->speicher();
    auto p = s->CreateObject(QStringLiteral("Partner"));
    std::vector<QString> vorher;
    quint64 rundreisen = 0;
    for (int durchgang = 0; durchgang < 2; ++durchgang) {
        if (durchgang == 1) {
            p->CloseObject();
            if (MitPostgres())
                vorher = Zeilenorte(server.pfad);
            else
                GeschriebeneZeilenZählen(server.pfad);
            rundreisen = sp.db().rundreisen();
        }
        for (int i = 0; i < kObjekte; ++i) {
            QString name = QStringLiteral("N%1").arg(i);
            if (durchgang == 1 && i % 500 == 3)
                name = QStringLiteral("Neu %1").arg(i);
            const Wert nummer = FindenOderAnlegen(*p, QStringLiteral("Kennung = '%1'").arg(kennung(i)), partner(i, name));
            ASSERT_EQ(nummer.alsLong(), i + 1);
        }
    }
    p->CloseObject();
    if (MitPostgres()) {
        EXPECT_LT(sp.db().rundreisen() - rundreisen, 12u);
        const std::vector<QString> nachher = Zeilenorte(server.pfad);
        ASSERT_EQ(nachher.size(), vorher.size());
        for (size_t i = 0; i < nachher.size(); ++i)
            EXPECT_EQ(nachher[i] != vorher[i], i % 500 == 3) << "row " << i;
    } else {
        std::vector<QString> geändert;
        for (int i = 3; i < kObjekte; i += 500)
            geändert.push_back(QString::number(i + 1));
        EXPECT_EQ(GeschriebeneZeilen(server.pfad), geändert);
    }

    // found from memory: the number and identification known, the rest read when asked for
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Partner"), {kennung(42)}), Auskunftsart::Gefunden);
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Partner"), {kennung(kObjekte)}), Auskunftsart::Fehlt);
    p->OpenRecordSet(QStringLiteral("Kennung = '%1'").arg(kennung(42)));
    ASSERT_FALSE(p->Eof());
    EXPECT_EQ(p->Feld(QStringLiteral("Plz")).alsLong(), 10042);
    EXPECT_EQ(p->Feld(QStringLiteral("Name")).textRef(), QStringLiteral("N42"));
    p->MoveNext();
    EXPECT_TRUE(p->Eof());

    // an empty value over one never read, parts and a change of identification
    FindenOderAnlegen(*p, QStringLiteral("Kennung = '%1'").arg(kennung(7)), {"[Partner]", "Plz=", "<Termine>", "Tag=3"});
    FindenOderAnlegen(*p, QStringLiteral("Kennung = '%1'").arg(kennung(8)), {"[Partner]", "Kennung=K8x"});
    EXPECT_EQ(Anzahl(*p, QStringLiteral("Kennung = 'K8'")), 0);
    EXPECT_EQ(Anzahl(*p, QStringLiteral("Kennung = 'K8x'")), 1);
    EXPECT_EQ(FindenOderAnlegen(*p, QStringLiteral("Kennung = 'K8'"), {"[Partner]", "Kennung=K8"}).alsLong(), kObjekte + 1);
    p->CloseObject();
    s->ImportFreigeben();
    s->SessionAbmelden();

    auto danach = server.session()->CreateObject(QStringLiteral("Partner"));
    EXPECT_EQ(Anzahl(*danach), kObjekte + 1);
    danach->OpenRecordSet(QStringLiteral("Kennung = 'K7'"));
    EXPECT_TRUE(danach->Feld(QStringLiteral("Plz")).istLeer());
    EXPECT_EQ(danach->Feld(QStringLiteral("Name")).textRef(), QStringLiteral("N7"));
    danach->OpenRecordSet(QStringLiteral("Kennung = 'K503'"));
    EXPECT_EQ(danach->Feld(QStringLiteral("Name")).textRef(), QStringLiteral("Neu 503"));
    danach->OpenRecordSet(QStringLiteral("Kennung = 'K504'"));
    EXPECT_EQ(danach->Feld(QStringLiteral("Name")).textRef(), QStringLiteral("N504"));
    Speicher sp2(server.pfad);
    Anweisung a = sp2.db().anweisung(QStringLiteral("SELECT count(*) FROM \"t_Partner_Termine\" WHERE \"Besitzer\" = 8"));
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.ganzzahl(0), 1);
}

// Two objects with one identification: memory cannot tell them apart, the
// storage answers with both.
TEST_F(Wiedereinlesen, ValuesTwoObjectsShareAreAskedOfTheStorage)
{
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto st = s->CreateObject(QStringLiteral("Stelle"));
    for (int i = 0; i < kObjekte; ++i)
        FindenOderAnlegen(*st, QStringLiteral("Kreis = 'A' AND Nr = %1").arg(i + 100), {"[Stelle]", "Kreis=A"});
    Speicher& sp = s->speicher();
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Stelle"), {QStringLiteral("A"), qint64(5)}), Auskunftsart::Fragen);
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Stelle"), {QStringLiteral("A"), qint64(6)}), Auskunftsart::Gefunden);
    EXPECT_EQ(Anzahl(*st, QStringLiteral("Kreis = 'A' AND Nr = 5")), 2);
    EXPECT_EQ(Anzahl(*st, QStringLiteral("Kreis = 'A' AND Nr = 6")), 1);
    st->CloseObject();
    s->ImportFreigeben();
}

// An object the number map cannot hold (here a number beyond its range, as
// the map's bound would): memory keeps the fingerprints alone, so values no
// object has are still answered without the storage, and every stored
// object is asked of it. Its high number says nothing of the class's size.
TEST_F(Wiedereinlesen, BeyondWhatTheNumberMapHoldsFingerprintsStillProveAbsence)
{
    {
        Speicher sp(server.pfad);
        sp.db().ausführen("INSERT INTO \"k_Partner\" (\"Nummer\", \"Kennung\", \"Name\") VALUES (3000000000, 'Gross', 'G')");
        // the statistics tell the class's size where its numbers do not
        if (MitPostgres())
            sp.db().ausführen("ANALYZE \"k_Partner\"");
    }
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    Speicher& sp = s->speicher();
    auto p = s->CreateObject(QStringLiteral("Partner"));
    for (int i = 0; i < kObjekte; ++i)
        FindenOderAnlegen(*p, QStringLiteral("Kennung = '%1'").arg(kennung(i)), partner(i, QStringLiteral("N%1").arg(i)));
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Partner"), {kennung(42)}), Auskunftsart::Fragen);
    // without statistics the embedded server takes the high number for the size: it is asked
    EXPECT_EQ(Auskunft(sp, QStringLiteral("Partner"), {QStringLiteral("nie")}),
              MitPostgres() ? Auskunftsart::Fehlt : Auskunftsart::Fragen);
    EXPECT_EQ(Anzahl(*p, QStringLiteral("Kennung = 'Gross'")), 1);
    FindenOderAnlegen(*p, QStringLiteral("Kennung = 'Neu'"), {"[Partner]", "Kennung=Neu"});
    FindenOderAnlegen(*p, QStringLiteral("Kennung = 'Neu'"), {"[Partner]", "Kennung=Neu", "Name=Wieder"});
    EXPECT_EQ(Anzahl(*p, QStringLiteral("Kennung = 'Neu'")), 1);
    EXPECT_EQ(Anzahl(*p), kObjekte + 2);
    p->CloseObject();
    s->ImportFreigeben();
}
