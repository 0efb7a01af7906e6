#include "Postgres.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

int Rechte(const QString& ort, const QString& rolle, QString* fehler = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(DEXTRION_SERVER_PROGRAMM), {QStringLiteral("rechte"), ort, rolle});
    p.waitForFinished(60000);
    if (fehler)
        *fehler = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

// A login role of the test cluster, dropped with what it was given.
class Rolle {
public:
    Rolle() : m_name(QStringLiteral("import_%1").arg(QRandomGenerator::global()->generate64(), 0, 36))
    {
        PgDatenbank(PostgresBasis()).ausführen(("CREATE ROLE " + m_name.toUtf8() + " LOGIN").constData());
    }
    ~Rolle()
    {
        try {
            PgDatenbank admin(PostgresBasis());
            admin.ausführen(("DROP OWNED BY " + m_name.toUtf8()).constData());
            admin.ausführen(("DROP ROLE " + m_name.toUtf8()).constData());
        } catch (...) {
        }
    }
    Rolle(const Rolle&) = delete;
    Rolle& operator=(const Rolle&) = delete;
    const QString& name() const { return m_name; }
    // The server's place as this role reaches it.
    QString ort(const QString& ort) const
    {
        QString o = ort;
        o.replace(QStringLiteral("user=stammlader"), QStringLiteral("user=") + m_name);
        return o;
    }

private:
    QString m_name;
};

} // namespace

TEST(Rechte, AnImportRoleImportsButChangesNoTableNorMeta)
{
    if (!MitPostgres())
        GTEST_SKIP() << "roles are PostgreSQL's";
    TestServer server;
    Rolle rolle;
    ASSERT_NE(rolle.ort(server.pfad), server.pfad);
    for (int mal = 0; mal < 2; ++mal) {   // a second grant changes nothing
        QString fehler;
        ASSERT_EQ(Rechte(server.pfad, rolle.name(), &fehler), 0) << fehler.toStdString();
    }
    const QString ort = rolle.ort(server.pfad);
    {
        ServerSession s(ort);
        ASSERT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader")));
        EXPECT_FALSE(s.ServerKennung().isEmpty());
        ASSERT_TRUE(s.ImportSperren());
        auto kasse = s.CreateObject(QStringLiteral("Kasse"));
        FindenOderAnlegen(*kasse, QStringLiteral("IK = 5"),
                          {"[Kasse]", "IK=5", "Name=Erste", "<Termine>", "Tag=1", "<Termine>", "Tag=2"});
        FindenOderAnlegen(*kasse, QStringLiteral("IK = 5"), {"[Kasse]", "IK=5", "<Termine>", "Tag=3"});
        JournalEintragen(s, QStringLiteral("Kassen.kon"), QStringLiteral("1"));
        s.ImportFreigeben();
        s.SessionAbmelden();
    }
    EXPECT_EQ(server.session()->CreateObject(QStringLiteral("Kasse"))->FeldLesen(QStringLiteral("Name"),
                                                                                  QStringLiteral("WHERE IK = 5")),
              Wert("Erste"));

    PgDatenbank als(ort);
    const char* verboten[] = {
        "UPDATE meta SET wert = 'x' WHERE schluessel = 'version'",
        "INSERT INTO katalog (json) VALUES ('{}')",
        "DROP TABLE \"k_Kasse\"",
        "ALTER TABLE \"k_Kasse\" ADD COLUMN x TEXT",
        "CREATE TABLE fremd (x INTEGER)",
        "TRUNCATE \"k_Kasse\"",
    };
    for (const char* sql : verboten) {
        SCOPED_TRACE(sql);
        const QString text = FehlerText([&] { als.ausführen(sql); });
        EXPECT_TRUE(text.contains(QStringLiteral("42501"))) << text.toStdString();
    }
    EXPECT_EQ(server.session()->Version(), QStringLiteral("3.23.1.50"));
}

TEST(Rechte, AnUpgradeTheRoleMayNotMakeTellsToRunItAsTheOwner)
{
    if (!MitPostgres())
        GTEST_SKIP() << "roles are PostgreSQL's";
    TestServer server;
    Rolle rolle;
    ASSERT_EQ(Rechte(server.pfad, rolle.name()), 0);
    {
        Speicher sp(server.pfad);
        sp.setzeMeta(QStringLiteral("schema"), QStringLiteral("2"));   // as a server of an older program
    }
    const QString text = FehlerText([&] { ServerSession s(rolle.ort(server.pfad)); });
    EXPECT_TRUE(text.contains(QStringLiteral("42501"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("als Eigentümer"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dextrion-server anlegen"))) << text.toStdString();

    Speicher::Anlegen(server.pfad, {}, QString());   // the owner's upgrade
    EXPECT_NO_THROW(ServerSession s(rolle.ort(server.pfad)));
}

TEST(Rechte, OnlyOnPostgres)
{
    TempOrdner ordner;
    const ServerOrt ort(ordner, QStringLiteral("s.db"), false);
    Speicher::Anlegen(ort.ort(), {}, QString());
    QString fehler;
    EXPECT_EQ(Rechte(ort.ort(), QStringLiteral("jemand"), &fehler), 1);
    EXPECT_TRUE(fehler.contains(QStringLiteral("nur auf einem Server in PostgreSQL"))) << fehler.toStdString();
}
