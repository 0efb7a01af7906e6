#include "TestServer.h"

#include "Fehler.h"
#include "ServerObjektFabrik.h"
#include "Netzweg.h"
#include "PgVerbindungstext.h"
#include "Postgres.h"
#include "ServerFehler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

} // namespace

TEST(Netzweg, ServerNamesBecomeConnectionTexts)
{
    struct Fall {
        const char* name;
        const char* verbindung;   // null: refused
    } fälle[] = {
        {"dbhost", "host='dbhost'"},
        {" dbhost:5433 ", "host='dbhost' port=5433"},
        {"[::1]:5433", "host='::1' port=5433"},
        {"postgresql://dbhost/stamm", "postgresql://dbhost/stamm"},
        {"host=dbhost dbname=stamm", "host=dbhost dbname=stamm"},
        {"", nullptr},
        {"dbhost:abc", nullptr},
        {"[::1]5433", nullptr},
        {"host='offen", nullptr},
        {"postgresql://ich:geheim@dbhost/dextrion", nullptr},
        {"host=dbhost password=geheim", nullptr},
        // libpq's reason quotes what it stumbled on
        {"host=dbhost geheim", nullptr},
        {"postgresql://ich@dbhost/dextrion?geheim=1", nullptr},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        QString ergebnis;
        const QString text = FehlerText([&] { ergebnis = NetzVerbindung(QString::fromUtf8(f.name)); });
        if (f.verbindung) {
            EXPECT_EQ(ergebnis, QString::fromUtf8(f.verbindung));
            EXPECT_TRUE(text.isEmpty());
        } else {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.contains(QStringLiteral("geheim"))) << text.toStdString();
        }
    }
}

TEST(Netzweg, CorbaClientLeadsTheNetworkSessionToTheSharedServer)
{
    TempOrdner ordner;
    const ServerOrt geteilt(ordner, QString(), true);   // PostgreSQL in the runs against either storage
    const QString& ziel = geteilt.ort();
    Speicher::Anlegen(ziel, TestKatalog(), QString());

    ServerObjektFabrik fabrik(ordner.datei(QStringLiteral("lokal.db")));
    auto client = std::dynamic_pointer_cast<server::Session>(fabrik.Erzeugen(QStringLiteral("QDXProxy.CorbaClient")));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->KlassenName(), QStringLiteral("CorbaClient"));
    EXPECT_FALSE(FehlerText([&] { client->InitIP(QStringLiteral("IIOP"), QString()); }).isEmpty());
    client->InitIP(QStringLiteral("IIOP"), ziel);
    auto session = std::dynamic_pointer_cast<server::Session>(fabrik.Erzeugen(QStringLiteral("QDXProxy.Session")));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader")));
    EXPECT_FALSE(session->SessionId().isEmpty());
    EXPECT_EQ(session->Version(), QStringLiteral("3.23.1.50"));
    auto ort = session->CreateObject(QStringLiteral("Ort"));
    ort->AddNew();
    Wert z = Zeilen({"[Ort]", "Kennung=N", "Name=Über das Netz €𝄞"});
    Wert o = Optionen();
    ort->Import(z, o);
    ort->Update();
    session->SessionAbmelden();
    ServerSession direkt(ziel);
    direkt.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString());
    EXPECT_EQ(direkt.CreateObject(QStringLiteral("Ort"))->FeldLesen(QStringLiteral("Name"), QStringLiteral("Kennung = 'N'")),
              Wert(QStringLiteral("Über das Netz €𝄞")));
}

TEST(Netzweg, ANameForAnotherHostChecksItsCertificateUnlessItSaysOtherwise)
{
    struct Fall {
        const char* name;
        const char* umgebung;   // "NAME=wert" or null
        bool tls;
    } fälle[] = {
        {"dbhost", nullptr, true},
        {"dbhost:5433", nullptr, true},
        {"postgresql://ich@192.0.2.7/dx", nullptr, true},
        {"host=/var/run/postgresql,dbhost", nullptr, true},
        {"host=localhost hostaddr=192.0.2.7", nullptr, true},
        {"host=dbhost sslmode=require", nullptr, false},
        {"postgresql://dbhost/dx?sslmode=disable", nullptr, false},
        {"dbhost", "PGSSLMODE=prefer", false},
        {"dbhost", "PGSERVICE=dextrion", false},
        {"service=dextrion", nullptr, false},
        {"localhost", nullptr, false},
        {"127.0.0.1:5433", nullptr, false},
        {"[::1]:5433", nullptr, false},
        {"host=/var/run/postgresql", nullptr, false},
        {"dbname=dx", nullptr, false},
        {"dbname=dx", "PGHOST=dbhost", true},
        {"dbname=dx", "PGHOST=/tmp", false},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(std::string(f.name) + " " + (f.umgebung ? f.umgebung : ""));
        QByteArray variable;
        if (f.umgebung) {
            const QByteArray u(f.umgebung);
            variable = u.left(u.indexOf('='));
            qputenv(variable.constData(), u.mid(u.indexOf('=') + 1));
        }
        EXPECT_EQ(VerschlüsselungVorgeben(VerbindungsangabeLesen(NetzVerbindung(QString::fromUtf8(f.name)))), f.tls);
        if (f.umgebung)
            qunsetenv(variable.constData());
    }
}

TEST(Netzweg, AnUnreachableServerFailsWithItsReasonAndNoPassword)
{
    qputenv("PGPASSWORD", "streng-geheim");
    ServerObjektFabrik fabrik(QStringLiteral("/nicht/da.db"));
    auto client = std::dynamic_pointer_cast<server::Session>(fabrik.Erzeugen(QStringLiteral("QDXProxy.CorbaClient")));
    // a loopback port where nothing listens refuses at once
    client->InitIP(QStringLiteral("IIOP"), QStringLiteral("127.0.0.1:1"));
    const QString text = FehlerText([&] { fabrik.Erzeugen(QStringLiteral("QDXProxy.Session")); });
    qunsetenv("PGPASSWORD");
    EXPECT_TRUE(text.contains(QStringLiteral("nicht erreichbar"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("streng-geheim")));
}
