#include "Verbindungsangabe.h"

#include <gtest/gtest.h>

using namespace stammlader;

namespace {

struct Fall {
    const char* ein;
    const char* aus;
};

void PrintTo(const Fall& f, std::ostream* os) { *os << f.ein; }

class Verbergen : public ::testing::TestWithParam<Fall> {};

} // namespace

TEST_P(Verbergen, MasksEverySecretAndKeepsTheRest)
{
    const QString ein = QString::fromUtf8(GetParam().ein);
    const QString aus = GeheimnisseVerbergen(ein);
    EXPECT_EQ(aus, QString::fromUtf8(GetParam().aus));
    EXPECT_FALSE(aus.contains(QStringLiteral("geh"))) << aus.toStdString();
    EXPECT_EQ(GeheimnisseVerbergen(aus), aus);   // a mask is no secret of its own
}

INSTANTIATE_TEST_SUITE_P(
    Texte, Verbergen,
    ::testing::Values(
        Fall{"host=db password=geheim user=x", "host=db password=*** user=x"},
        Fall{"host=db password = 'a geheim' user=x", "host=db password = *** user=x"},
        Fall{"host=db password='a geheim'", "host=db password=***"},
        Fall{"password='a \\' geheim' dbname=x", "password=*** dbname=x"},
        Fall{"password=a\\ geheim dbname=x", "password=*** dbname=x"},
        Fall{"host=db\tpassword=\tgeheim\tuser=x", "host=db\tpassword=\t***\tuser=x"},
        Fall{"sslpassword=geheim sslkey=/k/schluessel.key", "sslpassword=*** sslkey=/k/schluessel.key"},
        Fall{"host=db password='offen geheim P:IIOP", "host=db password=***"},
        Fall{"Passwort=geheim pwd=geheim2", "Passwort=*** pwd=***"},
        Fall{"S:postgresql://stamm:geheim@db.example/dx P:IIOP L:/x", "S:postgresql://stamm:***@db.example/dx P:IIOP L:/x"},
        Fall{"postgresql://stamm:ge%40heim@db/dx", "postgresql://stamm:***@db/dx"},
        Fall{"postgres://:geheim@db", "postgres://:***@db"},
        Fall{"postgresql://stamm@db/dx?sslpassword=geheim&sslmode=verify-full",
             "postgresql://stamm@db/dx?sslpassword=***&sslmode=verify-full"},
        Fall{"postgresql://db/dx?pass%77ord=geheim", "postgresql://db/dx?pass%77ord=***"},
        Fall{"postgresql://stamm:geheim@db/dx?kaputt=1", "postgresql://***"},
        Fall{"'postgresql://a:geheim@h' und host=h password=geheim2", "'postgresql://a:***@h' und host=h password=***"},
        Fall{"Der Datenbankserver 'host=db dbname=dx' ist nicht erreichbar",
             "Der Datenbankserver 'host=db dbname=dx' ist nicht erreichbar"},
        Fall{"postgresql://stamm@db/dx", "postgresql://stamm@db/dx"},
        Fall{"L:/var/log/dx", "L:/var/log/dx"},
        Fall{"Passwort vergessen?", "Passwort vergessen?"}));

TEST(Verbindungsangabe, ArgumentsAreMaskedAsTheProgramJoinsThem)
{
    // the shell split a quoted password over two arguments
    const QStringList ein{QStringLiteral("--bericht"), QStringLiteral("b.json"), QStringLiteral("S:host=db"),
                          QStringLiteral("password='a"), QStringLiteral("geheim'"), QStringLiteral("P:IIOP")};
    EXPECT_EQ(GeheimnisseVerbergen(ein),
              (QStringList{QStringLiteral("--bericht"), QStringLiteral("b.json"), QStringLiteral("S:host=db"),
                           QStringLiteral("password=***"), QStringLiteral("***"), QStringLiteral("P:IIOP")}));
}

TEST(Verbindungsangabe, LibpqReadsTheTextAndShowsItWithoutSecrets)
{
    struct Lesen {
        const char* ein;
        const char* gezeigt;   // null: libpq refuses the text
    } fälle[] = {
        {"host=db port=5433 sslpassword='a geheim' user=u", "user=u host=db port=5433"},
        {"postgresql://u:geheim@db:5433/dx?sslmode=verify-full", "user=u dbname=dx host=db port=5433 sslmode=verify-full"},
        {"host = 'mit blank' dbname=x", "dbname=x host=mit blank"},
        {"host=db password='geheim", nullptr},
        {"host=db geheimwort", nullptr},
        {"postgresql://u:ge%zzheim@db", nullptr},
        {"postgresql://u:geheim@db/dx?geheimnis=1", nullptr},
    };
    for (const Lesen& f : fälle) {
        SCOPED_TRACE(f.ein);
        const Verbindungsangabe a = VerbindungsangabeLesen(QString::fromUtf8(f.ein));
        const QString gezeigt = VerbindungOhneGeheimnis(QString::fromUtf8(f.ein));
        EXPECT_EQ(a.gültig(), f.gezeigt != nullptr) << a.fehler.toStdString();
        EXPECT_EQ(gezeigt, f.gezeigt ? QString::fromUtf8(f.gezeigt) : QStringLiteral("(ungültige Verbindungsangabe)"));
        // libpq's reason names what is wrong, never the text it stumbled on
        EXPECT_FALSE(a.fehler.contains(QStringLiteral("geh"))) << a.fehler.toStdString();
    }
    const Verbindungsangabe a = VerbindungsangabeLesen(QStringLiteral("postgresql://u@db/dx?application_name=Platz%2012"));
    EXPECT_EQ(a.wert("application_name"), QStringLiteral("Platz 12"));
    EXPECT_TRUE(a.hat("host"));
    EXPECT_FALSE(a.hat("password"));
    EXPECT_TRUE(IstGeheimerSchlüssel("sslpassword"));
    EXPECT_FALSE(IstGeheimerSchlüssel("sslkey"));
}
