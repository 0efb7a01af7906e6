#include "TestServer.h"

#include "Fehler.h"
#include "Filter.h"
#include "ServerFehler.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = server.session();
        kasse = session->CreateObject(QStringLiteral("Kasse"));
        const QStringList daten[] = {
            {"IK=1", "Name=Alpha", "Art=KH", "Gegruendet=2024-01-02 13:45:00", "Aktiv=1", "Satz=1.5"},
            {"IK=2", "Name=O'Brien", "Art=KK", "Gegruendet=2024-01-03", "Aktiv=0", "Satz=2.5"},
            {"IK=3", "Name=x' OR '1'='1", "Art=KK", "Gegruendet=2023-12-31 23:59:59", "Aktiv=1"},
        };
        for (const QStringList& d : daten) {
            kasse->AddNew();
            Wert z = Zeilen(QStringList{QStringLiteral("[Kasse]")} + d);
            Wert o = Optionen();
            kasse->Import(z, o);
            kasse->Update();
        }
    }

    QList<int> treffer(const QString& bedingung)
    {
        QList<int> ik;
        for (kasse->OpenRecordSet(bedingung); !kasse->Eof(); kasse->MoveNext())
            ik << kasse->Feld(QStringLiteral("IK")).alsLong();
        kasse->CloseRecordSet();
        return ik;
    }

    TestServer server;
    std::shared_ptr<ServerSession> session;
    std::shared_ptr<server::KlassenObjekt> kasse;
};

} // namespace

TEST_F(FilterTest, ConditionsSelectTheRightRecords)
{
    struct Fall {
        const char* bedingung;
        QList<int> ik;
    } fälle[] = {
        {"", {1, 2, 3}},
        {"WHERE IK = 2", {2}},
        {"ik=2", {2}},
        {"IK <> 2", {1, 3}},
        {"IK != 2", {1, 3}},
        {"IK >= 2 AND IK < 3", {2}},
        {"IK < 2 OR IK > 2", {1, 3}},
        {"(IK = 1 OR IK = 3) AND Art = 8", {3}},
        {"NOT IK = 1", {2, 3}},
        {"2 < IK", {3}},
        {"Name = 'O''Brien'", {2}},
        {"Name = 'x'' OR ''1''=''1'", {3}},
        {"Name = 'y'' OR ''1''=''1'", {}},
        {"Gegruendet = {ts '2024-01-02 13:45:00'}", {1}},
        {"Gegruendet >= {ts '2024-01-01 00:00:00'}", {1, 2}},
        {"Gegruendet < {d '2024-01-01'}", {3}},
        {"Aktiv = True", {1, 3}},
        {"Aktiv = False", {2}},
        {"Satz > 2", {2}},
        {"Satz IS NULL", {3}},
        {"WHERE IK > 0 ORDER BY Art DESC, IK", {2, 3, 1}},
        {"ORDER BY Name", {1, 2, 3}},
        {"IK = '2'", {2}},
        {"IK = -1", {}},
    };
    for (const Fall& f : fälle)
        EXPECT_EQ(treffer(QString::fromUtf8(f.bedingung)), f.ik) << f.bedingung;
}

TEST_F(FilterTest, MalformedConditionsAndUnknownFieldsAreServerErrors)
{
    const char* fälle[] = {
        "Gibtsnicht = 1",
        "Kennung = 'x' OR '1'='1'",
        "Name = 'x'' OR ''1''=''1",
        "IK =",
        "IK = 1 AND",
        "(IK = 1",
        "IK = 1)",
        "IK == 1",
        "IK = 'abc'",
        "Gegruendet = {ts 'morgen'}",
        "Gegruendet = {ts '2024-01-02 13:45:00'",
        "IK = 1; DROP TABLE k_Kasse",
        "1 = 1",
        "IK = Name",
        "ORDER Name",
        "WHERE IK = 1 ORDER BY Gibtsnicht",
        "Name = \"Alpha\"",
    };
    for (const char* f : fälle) {
        int nummer = 0;
        QString text;
        try {
            kasse->OpenRecordSet(QString::fromUtf8(f));
        } catch (const Fehler& e) {
            nummer = e.nummer();
            text = e.text();
        }
        EXPECT_EQ(nummer, ServerFehlernummer::Bedingung) << f;
        EXPECT_FALSE(text.isEmpty());
    }
    EXPECT_EQ(treffer(QString()).size(), 3);   // the table is still there
}

TEST_F(FilterTest, ConditionsOfOneFormConvertEachLiteralAnew)
{
    // one object, one question asked with other values: each answer is its own
    struct Fall {
        const char* bedingung;
        QList<int> ik;   // empty with fehler: a server error
        bool fehler;
    } fälle[] = {
        {"IK = '2'", {2}, false},
        {"IK = 'abc'", {}, true},
        {"IK = '3'", {3}, false},
        {"Name = 'O''Brien'", {2}, false},
        {"Name = 'Alpha'", {1}, false},
        // the same text before the last literal, but quotes inside it
        {"Name = 'x'' OR ''1''=''1'", {3}, false},
        {"Name = 'Alpha' OR Name = 'O''Brien'", {1, 2}, false},
        {"Name = 'Alpha' OR Name = 'Beta'", {1}, false},
        {"Name = 'Alpha' ORDER BY IK", {1}, false},
        {"Name = 'Alpha'", {1}, false},
        {"Name = ''", {}, false},
        {"Aktiv = True", {1, 3}, false},
        {"Aktiv = False", {2}, false},
        {"Gegruendet < {d '2024-01-01'}", {3}, false},
        {"Gegruendet < {d '2024-01-03'}", {1, 3}, false},
        {"Gegruendet < {d '2024-13-03'}", {}, true},
        {"IK = 1 OR IK = 3", {1, 3}, false},
        {"IK = 2 OR IK = 3", {2, 3}, false},
        {"IK = 2 OR IK = 'x'", {}, true},
    };
    for (const Fall& f : fälle) {
        int nummer = 0;
        QList<int> ik;
        try {
            ik = treffer(QString::fromUtf8(f.bedingung));
        } catch (const Fehler& e) {
            nummer = e.nummer();
        }
        EXPECT_EQ(nummer, f.fehler ? ServerFehlernummer::Bedingung : 0) << f.bedingung;
        EXPECT_EQ(ik, f.ik) << f.bedingung;
    }
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("Name"), QStringLiteral("IK = 1")), Wert("Alpha"));
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("Name"), QStringLiteral("IK = 3")), Wert("x' OR '1'='1"));
}

TEST_F(FilterTest, FeldLesenTakesTheFirstMatchInKeyOrder)
{
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("IK"), QStringLiteral("WHERE Art = 8")), Wert(2));
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("IK"), QStringLiteral("WHERE Art = 8 ORDER BY IK DESC")), Wert(3));
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("Name"), QString()), Wert("Alpha"));
}

TEST_F(FilterTest, LongChainsAndDeepNestingRunOrAreRefusedNamingTheLimit)
{
    auto kette = [](const QString& glied, const char* op, int n) {
        QStringList t;
        for (int i = 0; i < n; ++i)
            t << glied;
        return t.join(QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' '));
    };
    auto nots = [](int n) { return QStringLiteral("NOT ").repeated(n) + QStringLiteral("IK = 1"); };
    auto klammern = [](int n) { return QStringLiteral("(").repeated(n) + QStringLiteral("IK = 1") + QStringLiteral(")").repeated(n); };
    // alternating AND/OR groups, each a level deeper
    auto geschachtelt = [](int n) {
        QString t = QStringLiteral("IK = 3");
        for (int i = 0; i < n; ++i)
            t = QStringLiteral("(IK = %1 %2 %3)").arg(i % 2 ? 1 : 2).arg(i % 2 ? QStringLiteral("OR") : QStringLiteral("AND"), t);
        return t;
    };
    struct Fall {
        QString bedingung;
        QList<int> ik;
        const char* grenze;   // a condition error naming it
    } fälle[] = {
        {kette(QStringLiteral("IK = 1"), "OR", 5000) + QStringLiteral(" OR IK = 2"), {1, 2}, nullptr},
        {kette(QStringLiteral("IK > 0"), "AND", 3000), {1, 2, 3}, nullptr},
        {kette(QStringLiteral("(IK > 1 AND Aktiv = True)"), "OR", 200), {3}, nullptr},
        {nots(46), {1}, nullptr},
        {nots(47), {2, 3}, nullptr},
        {QStringLiteral("NOT (NOT (NOT (IK = 1 OR IK = 2)))"), {3}, nullptr},
        {klammern(16), {1}, nullptr},
        {klammern(17), {}, "16 Klammerebenen"},
        {geschachtelt(16), {1}, nullptr},
        {geschachtelt(15), {}, nullptr},
        {QStringLiteral("NOT (IK = 2 AND NOT (IK = 1 OR NOT (IK > 0)))"), {1, 3}, nullptr},
        {kette(QStringLiteral("IK = 1"), "OR", 10001), {}, "10000 Vergleiche"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.bedingung.left(60).toStdString());
        int nummer = 0;
        QString text;
        QList<int> ik;
        try {
            ik = treffer(f.bedingung);
        } catch (const Fehler& e) {
            nummer = e.nummer();
            text = e.text();
        }
        EXPECT_EQ(nummer, f.grenze ? ServerFehlernummer::Bedingung : 0) << text.left(200).toStdString();
        if (f.grenze) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(f.grenze))) << text.left(200).toStdString();
        }
        EXPECT_EQ(ik, f.ik);
    }
}

// A long text literal leaves the clause as one UTF-8 copy, however the
// reader came to it (a new form, the form read last, a doubled quote), so
// that neither a cursor nor a later reading needs the clause's text.
TEST_F(FilterTest, LongTextLiteralsBecomeOneUtf8CopyThatOutlivesTheClause)
{
    const KlassenDef& klasse = *session->speicher().katalog().klasse(QStringLiteral("Kasse"));
    FilterLeser leser(klasse);
    const QString a = QString(LangerText, QChar(u'a')) + QStringLiteral("ä😀");
    const QString b = QString(LangerText + 7, QChar(u'b'));
    const QString kurz = QStringLiteral("kurz");
    struct Fall {
        QString bedingung;
        std::vector<SqlWert> parameter;
    } fälle[] = {
        {QStringLiteral("Name = '%1'").arg(a), {Utf8Text{a.toUtf8()}}},
        // the form read last: its closing literal is read in place
        {QStringLiteral("Name = '%1'").arg(b), {Utf8Text{b.toUtf8()}}},
        {QStringLiteral("Name = '%1'").arg(kurz), {kurz}},
        {QStringLiteral("Name = '%1'").arg(a), {Utf8Text{a.toUtf8()}}},
        {QStringLiteral("Name = '%1''%2'").arg(a, b), {Utf8Text{(a + QLatin1Char('\'') + b).toUtf8()}}},
        {QStringLiteral("IK = 1 AND Name = '%1'").arg(b), {qint64(1), Utf8Text{b.toUtf8()}}},
        {QStringLiteral("IK = 2 AND Name = '%1'").arg(a), {qint64(2), Utf8Text{a.toUtf8()}}},
        {QStringLiteral("Name = '%1' OR Name = '%2'").arg(a, kurz), {Utf8Text{a.toUtf8()}, kurz}},
    };
    for (const Fall& f : fälle) {
        std::vector<SqlWert> parameter;
        {
            const QString klausel(f.bedingung.constData(), f.bedingung.size());   // the call's own text
            leser.lesen(klausel, parameter);
        }
        EXPECT_EQ(parameter, f.parameter) << f.bedingung.left(40).toStdString();
    }
    // a long literal read in place that does not fit its field is the condition error
    std::vector<SqlWert> p;
    leser.lesen(QStringLiteral("IK = '2'"), p);
    int nummer = 0;
    try {
        leser.lesen(QStringLiteral("IK = '%1'").arg(a), p);
    } catch (const Fehler& e) {
        nummer = e.nummer();
    }
    EXPECT_EQ(nummer, ServerFehlernummer::Bedingung);
}
