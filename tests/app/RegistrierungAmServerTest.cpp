// Registration and login against the embedded server.
#include "AnsichtRecorder.h"
#include "Editor.h"
#include "Einstellungsregistrierung.h"
#include "ServerObjektFabrik.h"
#include "Serververbindung.h"
#include "Steuerung.h"
#include "Datum.h"
#include "TestServer.h"
#include "Uhr.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::app;

namespace {

class KeinEditor : public Editorstart {
public:
    std::optional<qint64> Starten(const QString&) override { return std::nullopt; }
};

class AmServerTest : public ::testing::Test {
protected:
    TestServer server;
    AnsichtRecorder ansicht;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 25, 30), Qt::UTC)};
    objektserver::ServerObjektFabrik fabrik{server.pfad};
    KeinEditor editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, server.ordner.pfad(), server.ordner.pfad()}};
    Einstellungsregistrierung reg{st};

    void SetUp() override
    {
        st.Zustand().Session = server.session();
        st.Zustand().ProgrammPfad = server.ordner.pfad() + QLatin1Char('/');
        st.Zustand().ImportDatum = QStringLiteral("20240315");
        st.Zustand().BenutzerKennung = QStringLiteral("MUSTER");
    }

    QStringList einträge()
    {
        const Wert liste = reg.EinstellungenLesen(reg.EinstellungsTypSuchen());
        QStringList r;
        for (int i = 1; i <= liste.obergrenze(); ++i)
            r << liste[i][1].text() + QLatin1Char(' ') + liste[i][2].text() + QLatin1Char(' ') + liste[i][3].text();
        return r;
    }
};

TEST_F(AmServerTest, RegistrationsAppendAndTheDeletionRemovesAll)
{
    EXPECT_EQ(reg.EinstellungsTypSuchen(), 0);
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_GT(reg.EinstellungsTypSuchen(), 0);
    EXPECT_EQ(einträge(), QStringList{QStringLiteral("1 0 20240315|MUSTER|20240318_142530")});

    uhr.vorstellen(3600 * 1000);
    st.Zustand().ImportDatum = QStringLiteral("20240401");
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_EQ(einträge(), (QStringList{QStringLiteral("1 1 20240315|MUSTER|20240318_142530"),
                                       QStringLiteral("2 0 20240401|MUSTER|20240318_152530")}));
    EXPECT_TRUE(ansicht.protokoll.isEmpty());

    EXPECT_TRUE(reg.EinstellungsTypKomplettLöschen());
    EXPECT_EQ(reg.EinstellungsTypSuchen(), 0);
    EXPECT_TRUE(reg.EinstellungsTypKomplettLöschen());   // nothing left to delete
    // A new registration starts a new settings type holding only its entry.
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_EQ(einträge().size(), 1);
}

TEST_F(AmServerTest, StandingOrderAndProcedures)
{
    auto session = st.Zustand().Session;
    {
        auto auftrag = session->CreateObject(QStringLiteral("Dauerauftrag"));
        auftrag->OpenRecordSet(QStringLiteral("Nummer = 0"));
        auftrag->AddNew();
        Wert zeilen = Wert::listeAb1({Wert(QStringLiteral("Kennung=STATUS_PRÜFEN"))});
        zeilen[0] = Wert(QStringLiteral("[Dauerauftrag]"));
        Wert optionen = Wert::liste(0, 0);
        auftrag->Import(zeilen, optionen);
        auftrag->Update();
        auto verfahren = session->CreateObject(QStringLiteral("Verfahren"));
        verfahren->OpenRecordSet(QStringLiteral("Nummer = 0"));
        verfahren->AddNew();
        Wert v = Wert::listeAb1({Wert(QStringLiteral("Kennung=AUFN"))});
        v[0] = Wert(QStringLiteral("[Verfahren]"));
        verfahren->Import(v, optionen);
        verfahren->Update();
    }
    reg.StatusPrüfenAktivieren();
    reg.VerfahrenÜbersetzen();
    EXPECT_TRUE(ansicht.protokoll.isEmpty()) << ansicht.protokoll.join(QLatin1Char('\n')).toStdString();

    auto auftrag = session->CreateObject(QStringLiteral("Dauerauftrag"));
    auftrag->OpenRecordSet(QStringLiteral("Kennung = 'STATUS_PRÜFEN'"));
    ASSERT_FALSE(auftrag->Eof());
    EXPECT_EQ(DatumZuDateTime(auftrag->Feld(QStringLiteral("StartZeitpunkt")).datumRoh()),
              QDateTime(QDate(2024, 3, 18), QTime(0, 0, 1), Qt::UTC));
    EXPECT_EQ(DatumZuDateTime(auftrag->Feld(QStringLiteral("LetzterZeitpunkt")).datumRoh()),
              QDateTime(QDate(2024, 3, 10), QTime(0, 0, 1), Qt::UTC));
    auto verfahren = session->CreateObject(QStringLiteral("Verfahren"));
    verfahren->OpenRecordSet(QStringLiteral("Kennung = 'AUFN'"));
    EXPECT_TRUE(verfahren->Feld(QStringLiteral("Übersetzt")).boolean());
}

TEST_F(AmServerTest, LoginWithTheTechnicalUserOrRefused)
{
    struct Fall {
        const char* name;
        QByteArray ini;
        bool angemeldet;
    };
    const Fall fälle[] = {
        {"default login", {}, true},
        {"wrong password", "[Anmeldung]\r\nPasswort=falsch\r\n", false},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ansicht.protokoll.clear();
        if (!fall.ini.isEmpty())
            server.ordner.schreiben(QStringLiteral("Stammlader.ini"), fall.ini);
        Serververbindung verbindung{st, [] { return std::unique_ptr<ClientKonfiguration>(); }};
        st.Zustand().SessionAngemeldet = false;
        EXPECT_EQ(verbindung.LocalSessionAnmelden(5), fall.angemeldet);
        EXPECT_EQ(st.Zustand().SessionAngemeldet, fall.angemeldet);
        EXPECT_EQ(!st.Zustand().Session->SessionId().isEmpty(), fall.angemeldet);
        if (!fall.angemeldet) {
            EXPECT_EQ(ansicht.protokoll, QStringList{QStringLiteral("Session Anmelden nach 5 Versuchen erfolglos")});
        }
    }
}

} // namespace
