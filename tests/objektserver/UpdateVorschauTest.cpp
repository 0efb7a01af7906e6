// The preview of Update: told what Update would write, it must say exactly
// what Update then writes, for every field type, and write nothing itself.
#include "TestServer.h"

#include "Datum.h"
#include "Satzvorschau.h"

#include <gtest/gtest.h>

using namespace stammlader;
using server::Satzvorschau;

// GoogleTest looks this overload up through the namespace of QString, the global one, so it stands
// ahead of the anonymous namespace; a failed comparison then prints the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Keeps a copy of each preview it is handed, so that two previews of the same record can be
// compared after both edits are closed.
struct Aufzeichnung final : server::Satzbeobachter {
    std::vector<Satzvorschau> sätze;
    void Vorgesehen(const Satzvorschau& satz) override { sätze.push_back(satz); }
};

// An empty value and an empty text must look different here: clearing the number Satz reads
// "1.5>-", clearing the text Name reads "'Alt'>''".
QString wertText(const Wert& w)
{
    switch (w.art()) {
    case Art::Leer:
        return QStringLiteral("-");
    case Art::Text:
        return QLatin1Char('\'') + w.textRef() + QLatin1Char('\'');
    case Art::Datum:
        // Seconds are left out, so the stored 02.01.2024 13:45:00 reads "2024-01-02 13:45", and a
        // date without a time ends in 00:00.
        return DatumZuDateTime(w.datumRoh()).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    case Art::Boolean:
        return w.boolean() ? QStringLiteral("wahr") : QStringLiteral("falsch");
    default:
        // The remaining kinds all go through double. QString::number writes a point whatever the
        // locale and six significant digits, enough for the small numbers used here: 7 reads "7",
        // 2.25 reads "2.25".
        return QString::number(w.alsDouble());
    }
}

// "Ändern IK=1 #1 Name:'A'>'B' <Termine>:1>2", fields in catalogue order.
QString text(const Satzvorschau& s)
{
    // The numeric value of s.art picks the word, so the order here must follow that enumeration.
    static const char* const arten[] = {"Anlegen", "Ändern", "Unverändert"};
    return QString::fromUtf8(arten[int(s.art)]) + SatzvorschauText(s, wertText);
}

// Every field of the object as "Feld=Wert".
QStringList inhalt(server::KlassenObjekt& kasse, int ik)
{
    // The part Termine is not among these fields. Comparisons of this list therefore say nothing
    // about its rows; those are covered only by the counts in the preview.
    static const QStringList felder{"Nummer", "IK",    "Name",  "Art",  "Status", "Stufe",
                                    "Gegruendet", "Aktiv", "Satz", "Klasse", "Sitz"};
    // Rows and the values in a row are read from index 1, in the order the fields were asked for,
    // hence felder[f - 1] below. Without a matching row the list stays empty.
    const Wert sätze = kasse.RecordSetLesen(Wert(felder.join(QLatin1Char(','))), QStringLiteral("WHERE IK = %1").arg(ik));
    QStringList werte;
    for (int i = 1; i <= sätze.obergrenze(); ++i)
        for (int f = 1; f <= sätze[i].obergrenze(); ++f)
            werte << felder[f - 1] + QLatin1Char('=') + wertText(sätze[i][f]);
    return werte;
}

// The state each case starts from: every field filled and one row in Termine. Value lists are
// given by short form or text here and stored as their key, so Art=KH becomes 7 and Status=Aktiv
// becomes 'A'.
const QStringList Gespeichert{"Name=Alt",   "Art=KH",          "Status=Aktiv", "Stufe=Eins",
                              "Gegruendet=02.01.2024 13:45:00", "Aktiv=Wahr",   "Satz=1,5",
                              "Klasse=3",   "Sitz=B",          "<Termine>",    "Tag=1"};

struct Fall {
    const char* name;
    QStringList zeilen;   // the record after its header and "IK=<n>"
    QString erwartet;     // the preview, without the identification and the number
};

TEST(UpdateVorschau, SaysWhatUpdateThenWritesForEveryFieldTypeAndWritesNothing)
{
    // Each case names only the lines it delivers; a field it leaves out must not turn up in the
    // preview. In the first case every line is spelled differently or alike but means the stored
    // value: Krankenhaus is 7 again, 1,50 is 1.5 and 03 is 3, so nothing changes.
    const Fall fälle[] = {
        {"the stored values again, lists by another form", {"Name=Alt", "Art=Krankenhaus", "Status=AK", "Stufe=1",
                                                            "Gegruendet=02.01.2024 13:45", "Aktiv=wahr", "Satz=1,50",
                                                            "Klasse=03", "Sitz=B"},
         QStringLiteral("Unverändert")},
        {"a text", {"Name=Neu"}, QStringLiteral("Ändern Name:'Alt'>'Neu'")},
        {"a text cleared", {"Name="}, QStringLiteral("Ändern Name:'Alt'>''")},
        {"a number cleared", {"Satz="}, QStringLiteral("Ändern Satz:1.5>-")},
        {"value lists", {"Art=KK", "Status=Inaktiv", "Stufe=Zwei"},
         QStringLiteral("Ändern Art:7>8 Status:'A'>'I' Stufe:1>2")},
        {"date, truth value, double and byte", {"Gegruendet=03.01.2024", "Aktiv=Falsch", "Satz=2,25", "Klasse=4"},
         QStringLiteral("Ändern Gegruendet:2024-01-02 13:45>2024-01-03 00:00 Aktiv:wahr>falsch Satz:1.5>2.25 Klasse:3>4")},
        {"a reference, shown by the object it names", {"Sitz=C"}, QStringLiteral("Ändern Sitz:'B'>'C'")},
        {"a part is replaced even with the same rows", {"<Termine>", "Tag=1"},
         QStringLiteral("Ändern <Termine>:1>1")},
        {"a part with more rows and a field", {"Name=Neu", "<Termine>", "Tag=1", "<Termine>", "Tag=2"},
         QStringLiteral("Ändern Name:'Alt'>'Neu' <Termine>:1>2")},
        {"lines only for new objects", {"Name.ADDIFNEW=Neu", "<Termine.ADDIFNEW>", "Tag=9"},
         QStringLiteral("Unverändert")},
    };
    TestServer server;
    auto s = server.session();
    // Both places are stored first, so that Sitz=B and Sitz=C have an object to refer to.
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    for (const char* k : {"B", "C"})
        FindenOderAnlegen(*ort, QStringLiteral("Kennung='%1'").arg(QLatin1String(k)), {"[Ort]", QStringLiteral("Kennung=%1").arg(QLatin1String(k))});
    auto kasse = s->CreateObject(QStringLiteral("Kasse"));
    int ik = 0;
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        // A fresh IK gives every case a record of its own, untouched by the updates of the cases
        // before it.
        ++ik;
        const QString bedingung = QStringLiteral("IK = %1").arg(ik);
        const QStringList kopf{"[Kasse]", QStringLiteral("IK=%1").arg(ik)};
        const Wert nummer = FindenOderAnlegen(*kasse, bedingung, kopf + Gespeichert);
        const QStringList vorher = inhalt(*kasse, ik);

        // twice: a preview that wrote anything, parts included, would say otherwise the second time
        Aufzeichnung a;
        for (int mal = 0; mal < 2; ++mal) {
            kasse->OpenRecordSet(bedingung);
            kasse->Edit();
            Wert zeilen = Zeilen(kopf + fall.zeilen);
            Wert optionen = Optionen();
            kasse->Import(zeilen, optionen);
            // Stands where Update would. Closing the record set afterwards ends the edit without
            // an Update, so the imported lines are never stored.
            kasse->UpdateVorschauen(a);
            kasse->CloseRecordSet();
        }
        // Asserted rather than expected, because the next lines index into the vector.
        ASSERT_EQ(a.sätze.size(), 2u);
        EXPECT_EQ(text(a.sätze[1]), text(a.sätze[0]));
        const Satzvorschau& v = a.sätze.front();
        EXPECT_EQ(v.klasse, QStringLiteral("Kasse"));
        EXPECT_EQ(v.nummer, nummer.alsLong());
        QString gesagt = text(v);
        // Identification and number differ from case to case, so they are checked and then cut
        // out: " IK=2 #2" taken from "Ändern IK=2 #2 Name:'Alt'>'Neu'" leaves the expected "Ändern
        // Name:'Alt'>'Neu'".
        const QString kennung = QStringLiteral(" IK=%1 #%2").arg(ik).arg(nummer.alsLong());
        EXPECT_TRUE(gesagt.contains(kennung)) << gesagt.toStdString();
        gesagt.remove(kennung);
        EXPECT_EQ(gesagt, fall.erwartet);
        EXPECT_EQ(inhalt(*kasse, ik), vorher) << "the preview writes nothing";

        // Update then changes exactly the fields the preview named, to the values it named.
        FindenOderAnlegen(*kasse, bedingung, kopf + fall.zeilen);
        const QStringList& alt = vorher;
        const QStringList neu = inhalt(*kasse, ik);
        // Both lists hold the same fields in the same order, so equal indexes mean the same field.
        ASSERT_EQ(alt.size(), neu.size());
        for (qsizetype i = 0; i < alt.size(); ++i) {
            if (alt[i] == neu[i])
                continue;
            const QString feld = alt[i].section(QLatin1Char('='), 0, 0);
            const auto genannt = std::find_if(v.felder.begin(), v.felder.end(),
                                              [&](const server::Feldänderung& f) { return f.feld == feld; });
            // Must stop the test on failure, since genannt is dereferenced right after.
            ASSERT_NE(genannt, v.felder.end()) << "Update wrote " << feld.toStdString() << ", the preview did not say so";
            if (feld != QLatin1String("Sitz")) {   // the preview shows the object a reference names
                EXPECT_EQ(feld + QLatin1Char('=') + wertText(genannt->geliefert), neu[i]);
            }
        }
        // The opposite direction: the loop above passes over unchanged fields, so a change that
        // was announced but not written shows only here. For Satz:1.5>2.25 the old list must hold
        // "Satz=1.5" and the new one "Satz=2.25".
        for (const server::Feldänderung& f : v.felder) {
            if (f.feld == QLatin1String("Sitz"))
                continue;
            EXPECT_TRUE(alt.contains(f.feld + QLatin1Char('=') + wertText(f.gespeichert))) << f.feld.toStdString();
            EXPECT_TRUE(neu.contains(f.feld + QLatin1Char('=') + wertText(f.geliefert)))
                << "the preview named " << f.feld.toStdString() << " with a value Update did not write";
        }
    }
}

TEST(UpdateVorschau, ANewObjectIsNamedByItsDeliveredIdentificationAndDrawsNoNumber)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    // Takes number 1, which makes 2 the next free number for the check at the end.
    FindenOderAnlegen(*ort, QStringLiteral("Kennung='A'"), {"[Ort]", "Kennung=A"});

    Aufzeichnung a;
    ort->OpenRecordSet(QStringLiteral("Kennung = 'B'"));
    ASSERT_TRUE(ort->Eof());
    ort->AddNew();
    Wert zeilen = Zeilen({"[Ort]", "Kennung=B", "Name=Bonn"});
    Wert optionen = Optionen();
    ort->Import(zeilen, optionen);
    ort->UpdateVorschauen(a);
    ort->CloseRecordSet();
    ASSERT_EQ(a.sätze.size(), 1u);
    // SatzvorschauText writes "#n" only for a number above 0, so its absence shows that none was
    // drawn. The delivered Name=Bonn is not listed either: for a new object the preview gives the
    // identification alone.
    EXPECT_EQ(text(a.sätze.front()), QStringLiteral("Anlegen Kennung='B'"));
    EXPECT_EQ(Anzahl(*ort), 1);
    EXPECT_EQ(FindenOderAnlegen(*ort, QStringLiteral("Kennung='B'"), {"[Ort]", "Kennung=B"}), Wert(2))
        << "the next object gets the number the preview did not draw";

    // Without AddNew or Edit there is nothing to preview, as there is nothing to update.
    EXPECT_FALSE(FehlerText([&] { ort->UpdateVorschauen(a); }).isEmpty());
}

} // namespace
