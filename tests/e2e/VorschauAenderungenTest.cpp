// stammlader-batch --vorschau --aenderungen as a data steward uses it, on
// each storage: what a delivery would change, object by object, then the
// run that does it.
#include "Berichtlesen.h"
#include "Programmlauf.h"
#include "TestServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

class VorschauÄnderungen : public ::testing::Test, protected Programmlauf {
protected:
    // db takes its value from serverOrt, so the order of these two members has to stay.
    ServerOrt serverOrt{ordner};   // a file, or a schema of the test cluster in the run against PostgreSQL
    QString db = serverOrt.ort();

    void SetUp() override
    {
        // The files write [Kostenträger], which reaches the class through its bezeichnungen. Sitz
        // has the class Ort as its type, so a record names a place by its Kennung and the places
        // must be imported first.
        serverAnlegen(db, R"({"klassen": [
            {"name": "Ort", "identifikation": ["Kennung"], "felder": [{"name": "Kennung"}, {"name": "Name"}]},
            {"name": "Kostentraeger", "bezeichnungen": ["Kostenträger"], "identifikation": ["IK"],
             "felder": [{"name": "IK", "typ": "Long"}, {"name": "Name"}, {"name": "Betten", "typ": "Long"},
                        {"name": "Sitz", "typ": "Ort"}]}]})");
    }

    Ergebnis batch(QStringList argumente)
    {
        // The options come first and the connection follows as three separate arguments. The list
        // is a copy, so the caller's stays as it was.
        argumente << QStringLiteral("S:localhost") << QStringLiteral("P:NCACN_IP_TCP") << QStringLiteral("L:") + logs;
        return starten(lieferung + QStringLiteral("/stammlader-batch"), argumente);
    }
    QString gespeichert()
    {
        // The result is kept as one text, so comparing two calls shows any difference in these
        // four fields, in a row or in the order.
        const Ergebnis e = starten(QStringLiteral(DEXTRION_SERVER),
                                   {QStringLiteral("abfrage"), db, QStringLiteral("Kostentraeger"), QStringLiteral("--felder"),
                                    QStringLiteral("IK,Name,Betten,Sitz")});
        EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
        return e.aus;
    }
    QJsonObject bericht(const QString& name) { return BerichtLesen(ordner.datei(name)); }
};

// Kassen.kon of a revision: 30 cost bearers; the second revision gives 25
// of them more beds, moves one to another place and adds three.
QString kassen(int revision)
{
    QString t = QStringLiteral("( $REV: %1 $ )\n").arg(revision);
    const int bis = revision == 1 ? 30 : 33;
    for (int i = 1; i <= bis; ++i) {
        // In revision 2 the first 25 get one bed more: number 25 goes from 250 to 251, while
        // number 26 stays at 260.
        const int betten = 10 * i + (revision == 2 && i <= 25 ? 1 : 0);
        // The one that moves is also among the 25 with more beds, so the number of changed objects
        // stays 25 and not 26.
        const char* sitz = revision == 2 && i == 1 ? "KI" : "L";
        // The number is padded to five digits: 1 becomes 00001 and the IK 101500001.
        t += QStringLiteral("[Kostenträger]\nIK=1015%1\nName=Kasse %2\nBetten=%3\nSitz=%4\n")
                 .arg(i, 5, 10, QLatin1Char('0'))
                 .arg(i)
                 .arg(betten)
                 .arg(QLatin1String(sitz));
    }
    return t;
}

TEST_F(VorschauÄnderungen, ListsWhatTheRunThenChangesAndCountsAsTheRunCounts)
{
    lieferungSchreiben({{QStringLiteral("DXImport.cfg"), QStringLiteral("ImportName:DXImport_20261201\n")},
                        {QStringLiteral("ImportDaten/ImportStammDaten.kon"),
                         QStringLiteral("( $REV: 1 $ )\n(#INCLUDE Orte.kon)\n(#INCLUDE Kassen.kon)\n")},
                        {QStringLiteral("ImportDaten/Orte.kon"),
                         QStringLiteral("( $REV: 1 $ )\n[Ort]\nKennung=KI\nName=Kiel\n[Ort]\nKennung=L\nName=Leipzig\n")},
                        {QStringLiteral("ImportDaten/Kassen.kon"), kassen(1)}});
    ASSERT_EQ(batch({}).code, 0);
    // Only Kassen.kon is given in a new revision; Orte.kon stays as it was imported and so must
    // not appear in the preview.
    lieferungSchreiben({{QStringLiteral("ImportDaten/Kassen.kon"), kassen(2)}});
    const QString vorher = gespeichert();

    const Ergebnis v = batch({QStringLiteral("--vorschau"), QStringLiteral("--aenderungen"), QStringLiteral("--bericht"),
                              ordner.datei(QStringLiteral("vorschau.json"))});
    ASSERT_EQ(v.code, 0) << v.aus.toStdString() << v.fehler.toStdString();
    EXPECT_EQ(gespeichert(), vorher) << "a preview changes nothing";
    const QStringList zeilen = v.aus.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype block = zeilen.indexOf(QStringLiteral("Änderungen in Kassen.kon:"));
    ASSERT_GE(block, 1) << v.aus.toStdString();
    // indexOf with an expression matches whole lines, hence the .* at the end. A missing table
    // gives -1 and fails as well, because block is at least 1.
    EXPECT_LT(block, zeilen.indexOf(QRegularExpression(QStringLiteral("Datei +Revision.*")))) << "before the table";
    EXPECT_FALSE(v.aus.contains(QStringLiteral("Änderungen in Orte.kon"))) << "an imported file changes nothing";
    // The second object has no line for Sitz: only fields that differ are listed.
    const QStringList erwartet{
        QStringLiteral("  geändert  Kostentraeger IK = 101500001 (Nummer = 1)"),
        QStringLiteral("              Betten: 10 → 11"),
        QStringLiteral("              Sitz: 'L' → 'KI'"),
        QStringLiteral("  geändert  Kostentraeger IK = 101500002 (Nummer = 2)"),
        QStringLiteral("              Betten: 20 → 21"),
    };
    EXPECT_EQ(zeilen.mid(block + 1, erwartet.size()), erwartet);
    // 25 changed and 3 new make 28 objects. The output shows 20 of them, which leaves 8.
    EXPECT_TRUE(zeilen.contains(QStringLiteral("  … und 8 weitere"))) << v.aus.toStdString();
    EXPECT_TRUE(zeilen.contains(QStringLiteral("  3 neu, 25 geändert, 5 unverändert"))) << v.aus.toStdString();
    // The expression wants the word right after two spaces. This leaves out the deeper indented
    // field lines and the summary, which begins with a number.
    EXPECT_EQ(zeilen.filter(QRegularExpression(QStringLiteral("^  (neu|geändert) "))).size(), 20);

    const QJsonObject vb = bericht(QStringLiteral("vorschau.json"));
    const QJsonArray objekte = vb[QLatin1String("aenderungen")].toArray();
    ASSERT_EQ(objekte.size(), 28) << "the report holds every object";
    int neu = 0;
    for (const QJsonValue& o : objekte) {
        EXPECT_EQ(o[QLatin1String("datei")].toString(), QStringLiteral("Kassen.kon"));
        EXPECT_TRUE(o[QLatin1String("verglichen")].toBool());
        // The comparison counts as 1 or 0, so neu ends as the number of new objects.
        neu += o[QLatin1String("art")].toString() == QLatin1String("neu");
    }
    EXPECT_EQ(neu, 3);
    // The objects keep the order of the file, so the last is number 33, one of the three added.
    EXPECT_EQ(objekte.last().toObject()[QLatin1String("identifikation")][0][QLatin1String("wert")].toInt(), 101500033);
    const QJsonObject zahlen = DateiImBericht(vb, QStringLiteral("Kassen.kon"))[QLatin1String("aenderungen")].toObject();
    EXPECT_EQ(zahlen, (QJsonObject{{QStringLiteral("angelegt"), 3}, {QStringLiteral("geaendert"), 25},
                                   {QStringLiteral("unveraendert"), 5}}));

    // The run: its counters are the preview's, and it stores what the preview named.
    const Ergebnis r = batch({QStringLiteral("--bericht"), ordner.datei(QStringLiteral("lauf.json"))});
    ASSERT_EQ(r.code, 0) << r.aus.toStdString();
    const QJsonObject rb = bericht(QStringLiteral("lauf.json"));
    EXPECT_FALSE(rb.contains(QLatin1String("aenderungen"))) << "a run's report stays as it was";
    const QJsonObject kassenLauf = DateiImBericht(rb, QStringLiteral("Kassen.kon"));
    EXPECT_EQ(kassenLauf[QLatin1String("angelegt")].toInt(), zahlen[QLatin1String("angelegt")].toInt());
    // A run counts every record that met an existing object as geaendert, even one without a
    // difference: 25 + 5 = 30. The preview separates the two only in its own aenderungen block.
    EXPECT_EQ(kassenLauf[QLatin1String("geaendert")].toInt(),
              zahlen[QLatin1String("geaendert")].toInt() + zahlen[QLatin1String("unveraendert")].toInt());
    const QJsonObject kassenVorschau = DateiImBericht(vb, QStringLiteral("Kassen.kon"));
    // Outside that block the preview's counters follow the run's way of counting and can be
    // compared directly.
    EXPECT_EQ(kassenLauf[QLatin1String("angelegt")], kassenVorschau[QLatin1String("angelegt")]);
    EXPECT_EQ(kassenLauf[QLatin1String("geaendert")], kassenVorschau[QLatin1String("geaendert")]);
    const QStringList nachher = gespeichert().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList alt = vorher.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // This has to stop the test, because the loop below reads nachher at every index of the 30 old
    // rows. It compares by position and relies on the new objects standing at the end.
    ASSERT_EQ(nachher.size(), 33);
    int anders = 0;
    for (qsizetype i = 0; i < alt.size(); ++i)
        anders += alt[i] != nachher[i];
    EXPECT_EQ(anders, 25) << "exactly the objects the preview named as changed";
    // The last column is Sitz, given as the number of the place: 1 is KI, the first in Orte.kon.
    EXPECT_EQ(nachher[0], QStringLiteral("101500001\tKasse 1\t11\t1"));
}

} // namespace
