#include "AnsichtRecorder.h"
#include "Editor.h"
#include "Einstellungsregistrierung.h"
#include "Fehler.h"
#include "ServerMocks.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::app;
using namespace stammlader::server;
using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

namespace {

class KeinEditor : public Editorstart {
public:
    std::optional<qint64> Starten(const QString&) override { return std::nullopt; }
};

// The settings types of a server as far as the registration sees them, with
// every call written to a log so the order can be checked.
struct EinstellungsServer {
    int nummer = 0;         // 0: no settings type "DXImport"
    Wert einstellungen = Einstellungsregistrierung::LeereEinstellungsliste();
    Wert gefundeneNummer;   // what FeldLesen answers when set
    QStringList aufrufe;
    std::function<void(const QString&)> fehler;   // may throw for a call's name

    void prüfen(const QString& aufruf)
    {
        aufrufe << aufruf;
        if (fehler)
            fehler(aufruf.section(QLatin1Char(' '), 0, 0));
    }

    static QString liste(const Wert& w)
    {
        QStringList teile;
        for (int i = 1; i <= w.obergrenze(); ++i) {
            const Wert& e = w[i];
            teile << QStringLiteral("(%1,%2,%3,%4)").arg(e[0].istNull() ? QStringLiteral("null") : QStringLiteral("?"),
                                                        e[1].text(), e[2].text(), e[3].text());
        }
        return QStringLiteral("[%1%2]").arg(w[0].istNull() ? QStringLiteral("null") : QStringLiteral("leer"),
                                            teile.isEmpty() ? QString() : QLatin1Char(' ') + teile.join(QLatin1Char(' ')));
    }

    std::shared_ptr<KlassenObjekt> objekt()
    {
        auto o = std::make_shared<NiceMock<MockKlassenObjekt>>();
        ON_CALL(*o, FeldLesen(_, _)).WillByDefault([this](const QString& feld, const QString& klausel) {
            prüfen(QStringLiteral("FeldLesen ") + feld + QLatin1Char('|') + klausel);
            if (!gefundeneNummer.istLeer())
                return gefundeneNummer;
            return nummer ? Wert(nummer) : Wert();
        });
        ON_CALL(*o, EinstellungsTypSchreiben(_)).WillByDefault([this](EinstellungsTypSchreibenArgumente& a) {
            QString text = QStringLiteral("Schreiben %1").arg(a.Nummer);
            if (a.Kennung)
                text += QStringLiteral(" Kennung=") + *a.Kennung;
            if (a.Beschreibung)
                text += QStringLiteral(" Beschreibung=") + *a.Beschreibung;
            if (a.DatenTyp)
                text += QStringLiteral(" DatenTyp=%1").arg(*a.DatenTyp);
            if (a.Einstellungen)
                text += QLatin1Char(' ') + liste(*a.Einstellungen);
            prüfen(text);
            if (a.Kennung) {
                nummer = 7;
                a.Nummer = 7;
            }
            if (a.Einstellungen)
                einstellungen = *a.Einstellungen;
        });
        ON_CALL(*o, EinstellungsTypLesen(_)).WillByDefault([this](EinstellungsTypLesenArgumente& a) {
            prüfen(QStringLiteral("Lesen %1").arg(a.Nummer));
            a.Einstellungen = einstellungen;
        });
        ON_CALL(*o, Delete(_)).WillByDefault([this](const DeleteArgumente& a) {
            prüfen(QStringLiteral("Delete %1").arg(a.Nummer));
            nummer = 0;
        });
        return o;
    }
};

class EinstellungsregistrierungTest : public ::testing::Test {
protected:
    TempOrdner ordner;
    AnsichtRecorder ansicht;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 25, 30), Qt::UTC)};
    LeereObjektFabrik fabrik;
    KeinEditor editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.pfad(), ordner.pfad()}};
    std::shared_ptr<NiceMock<MockSession>> session = std::make_shared<NiceMock<MockSession>>();
    EinstellungsServer server;
    Einstellungsregistrierung reg{st};

    void SetUp() override
    {
        st.Zustand().Session = session;
        st.Zustand().ImportDatum = QStringLiteral("20240315");
        st.Zustand().BenutzerKennung = QStringLiteral("MUSTER");
        ON_CALL(*session, CreateObject(QStringLiteral("EinstellungsTyp"))).WillByDefault([this](const QString&) {
            return server.objekt();
        });
    }
};

const QString Suchen = QStringLiteral("FeldLesen Nummer|WHERE Kennung = 'DXImport'");

TEST_F(EinstellungsregistrierungTest, FirstRegistrationCreatesTheTypeAndWritesOneEntry)
{
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_EQ(server.aufrufe, (QStringList{
        Suchen,
        QStringLiteral("Schreiben -1 Kennung=DXImport Beschreibung=DXImport DatenTyp=8"),
        Suchen,
        QStringLiteral("Lesen 7"),
        QStringLiteral("Schreiben 7 DatenTyp=8 [null]"),
        QStringLiteral("Schreiben 7 DatenTyp=8 [leer (null,1,0,20240315|MUSTER|20240318_142530)]"),
    }));
    EXPECT_TRUE(ansicht.protokoll.isEmpty());
}

TEST_F(EinstellungsregistrierungTest, SecondRegistrationRenumbersAndAppends)
{
    server.nummer = 3;
    EXPECT_TRUE(reg.WriteEingelesenAm());
    uhr.vorstellen(60 * 1000);
    st.Zustand().ImportDatum = QStringLiteral("20240401");
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_EQ(EinstellungsServer::liste(server.einstellungen),
              QStringLiteral("[leer (null,1,1,20240315|MUSTER|20240318_142530) (null,2,0,20240401|MUSTER|20240318_142630)]"));
    EXPECT_FALSE(server.aufrufe.join(QLatin1Char(';')).contains(QStringLiteral("Kennung=")));
}

TEST_F(EinstellungsregistrierungTest, StoredSequenceNumbersAndValuesStay)
{
    server.nummer = 3;
    Wert alt = Wert::liste(0, 2);
    alt[0] = Wert::null();
    for (int i = 1; i <= 2; ++i) {
        Wert e = Wert::liste(0, 3);
        e[1] = Wert(i * 10);   // a number, taken as text
        e[2] = Wert(QStringLiteral("99"));
        e[3] = Wert(QStringLiteral("alt%1").arg(i));
        alt[i] = e;
    }
    server.einstellungen = alt;
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_EQ(EinstellungsServer::liste(server.einstellungen),
              QStringLiteral("[leer (null,10,1,alt1) (null,20,2,alt2) (null,3,0,20240315|MUSTER|20240318_142530)]"));
}

TEST_F(EinstellungsregistrierungTest, FaultsAreReportedWithTheirLines)
{
    struct Fall {
        const char* name;
        QString fehlerBei;       // call that throws
        bool ergebnis;
        QStringList protokoll;
        int schreibenAufrufe;    // successful and failed EinstellungsTypSchreiben calls
    };
    const QString beschreibung = QStringLiteral("Serverfehler 4711");
    const Fall fälle[] = {
        {"creation fails", QStringLiteral("Schreiben"), false,
         {QStringLiteral("Kann EinstellungsTypen nicht schreiben!!!"), beschreibung}, 1},
        {"reading fails silently", QStringLiteral("Lesen"), true, {}, 3},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        server = {};
        ansicht.protokoll.clear();
        server.fehler = [&](const QString& aufruf) {
            if (aufruf == fall.fehlerBei)
                throw Fehler(4711, beschreibung);
        };
        EXPECT_EQ(reg.WriteEingelesenAm(), fall.ergebnis);
        EXPECT_EQ(ansicht.protokoll, fall.protokoll);
        EXPECT_EQ(server.aufrufe.filter(QStringLiteral("Schreiben")).size(), fall.schreibenAufrufe);
    }
}

TEST_F(EinstellungsregistrierungTest, AClearingFaultStillWritesTheFullList)
{
    server.nummer = 3;
    int schreiben = 0;
    server.fehler = [&](const QString& aufruf) {
        if (aufruf == QLatin1String("Schreiben") && ++schreiben == 1)
            throw Fehler(5, QStringLiteral("gesperrt"));
    };
    EXPECT_TRUE(reg.WriteEingelesenAm());
    EXPECT_EQ(ansicht.protokoll,
              (QStringList{QStringLiteral("Laufzeitfehler beim Löschen der Einstellungen!"), QStringLiteral("gesperrt")}));
    EXPECT_EQ(server.einstellungen.obergrenze(), 1);
}

TEST_F(EinstellungsregistrierungTest, AWriteFaultFailsTheRegistration)
{
    server.nummer = 3;
    int schreiben = 0;
    server.fehler = [&](const QString& aufruf) {
        if (aufruf == QLatin1String("Schreiben") && ++schreiben == 2)
            throw Fehler(5, QStringLiteral("voll"));
    };
    EXPECT_FALSE(reg.WriteEingelesenAm());
    EXPECT_EQ(ansicht.protokoll,
              (QStringList{QStringLiteral("Laufzeitfehler im Modul WriteNewValues"), QStringLiteral("voll")}));
}

TEST_F(EinstellungsregistrierungTest, ADamagedStoredEntryFailsWithItsLine)
{
    server.nummer = 3;
    Wert alt = Wert::liste(0, 1);
    alt[1] = Wert::liste(0, 3);
    alt[1][1] = Wert::null();   // has no text form
    server.einstellungen = alt;
    EXPECT_FALSE(reg.WriteEingelesenAm());
    ASSERT_EQ(ansicht.protokoll.size(), 2);
    EXPECT_EQ(ansicht.protokoll[0], QStringLiteral("LaufzeitFehler in der Function WriteEingelesenAm"));
}

TEST_F(EinstellungsregistrierungTest, LookUpAnswers)
{
    struct Fall {
        const char* name;
        Wert antwort;
        int erwartet;
        bool protokolliert;
    };
    const Fall fälle[] = {
        {"found", Wert(12), 12, false},
        {"found as text", Wert(QStringLiteral("12")), 12, false},
        {"not found", Wert(), 0, false},
        {"negative counts as not found", Wert(-4), 0, false},
        {"too large for 16 bits", Wert(40000), -1, true},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        ansicht.protokoll.clear();
        server.gefundeneNummer = fall.antwort.istLeer() ? Wert(0) : fall.antwort;
        EXPECT_EQ(reg.EinstellungsTypSuchen(), fall.erwartet);
        EXPECT_EQ(!ansicht.protokoll.isEmpty(), fall.protokolliert);
        if (fall.protokolliert) {
            EXPECT_EQ(ansicht.protokoll[0], QStringLiteral("Laufzeitfehler beim Suchen nach dem Einstellunstypen"));
        }
    }
}

TEST_F(EinstellungsregistrierungTest, CompleteDeletion)
{
    // Missing: nothing is written and the answer is yes.
    EXPECT_TRUE(reg.EinstellungsTypKomplettLöschen());
    EXPECT_EQ(server.aufrufe, (QStringList{Suchen, Suchen}));

    server.aufrufe.clear();
    server.nummer = 3;
    EXPECT_TRUE(reg.EinstellungsTypKomplettLöschen());
    EXPECT_EQ(server.aufrufe, (QStringList{Suchen, QStringLiteral("Schreiben 3 DatenTyp=8 [null]"),
                                           QStringLiteral("Delete 3"), Suchen}));

    // A look-up that faults proves nothing: no success.
    server.nummer = 3;
    server.fehler = [](const QString& aufruf) {
        if (aufruf == QLatin1String("FeldLesen"))
            throw Fehler(1, QStringLiteral("weg"));
    };
    EXPECT_FALSE(reg.EinstellungsTypKomplettLöschen());

    // A faulting deletion is reported and answers no.
    ansicht.protokoll.clear();
    server.fehler = [](const QString& aufruf) {
        if (aufruf == QLatin1String("Delete"))
            throw Fehler(1, QStringLiteral("verweigert"));
    };
    EXPECT_FALSE(reg.EinstellungsTypKomplettLöschen());
    EXPECT_EQ(ansicht.protokoll.value(1), QStringLiteral("verweigert"));
    EXPECT_EQ(server.nummer, 3);
}

TEST_F(EinstellungsregistrierungTest, StatusPrüfenIsMadeDue)
{
    auto dauerauftrag = std::make_shared<StrictMock<MockKlassenObjekt>>();
    EXPECT_CALL(*session, CreateObject(QStringLiteral("Dauerauftrag"))).WillOnce(Return(dauerauftrag));
    {
        InSequence reihenfolge;
        EXPECT_CALL(*dauerauftrag, OpenRecordSet(QStringLiteral("Kennung = 'STATUS_PRÜFEN'")));
        EXPECT_CALL(*dauerauftrag, Eof()).WillOnce(Return(false));
        EXPECT_CALL(*dauerauftrag, Edit());
        EXPECT_CALL(*dauerauftrag, DauerauftragSchreiben(_)).WillOnce([](const DauerauftragSchreibenArgumente& a) {
            EXPECT_EQ(a.LetzterZeitpunkt, QStringLiteral("10.03.2024 00:00:01"));
            EXPECT_EQ(a.StartZeitpunkt, QStringLiteral("18.03.2024 00:00:01"));
        });
        EXPECT_CALL(*dauerauftrag, Update());
        EXPECT_CALL(*dauerauftrag, CloseObject());
    }
    reg.StatusPrüfenAktivieren();
    EXPECT_TRUE(ansicht.protokoll.isEmpty());
}

TEST_F(EinstellungsregistrierungTest, WithoutTheStandingOrderNothingChanges)
{
    auto dauerauftrag = std::make_shared<StrictMock<MockKlassenObjekt>>();
    EXPECT_CALL(*session, CreateObject(QStringLiteral("Dauerauftrag"))).WillOnce(Return(dauerauftrag));
    InSequence reihenfolge;
    EXPECT_CALL(*dauerauftrag, OpenRecordSet(_));
    EXPECT_CALL(*dauerauftrag, Eof()).WillOnce(Return(true));
    EXPECT_CALL(*dauerauftrag, CloseObject());
    reg.StatusPrüfenAktivieren();
}

TEST_F(EinstellungsregistrierungTest, ProceduresAreTranslatedAndFaultsStayInside)
{
    auto verfahren = std::make_shared<StrictMock<MockKlassenObjekt>>();
    EXPECT_CALL(*session, CreateObject(QStringLiteral("Verfahren"))).Times(2).WillRepeatedly(Return(verfahren));
    {
        InSequence reihenfolge;
        EXPECT_CALL(*verfahren, VerfahrenAlleÜbersetzen());
        EXPECT_CALL(*verfahren, CloseObject());
        EXPECT_CALL(*verfahren, VerfahrenAlleÜbersetzen()).WillOnce([] { throw Fehler(3, QStringLiteral("kaputt")); });
    }
    reg.VerfahrenÜbersetzen();
    EXPECT_TRUE(ansicht.protokoll.isEmpty());
    EXPECT_NO_THROW(reg.VerfahrenÜbersetzen());
    EXPECT_EQ(ansicht.protokoll.value(1), QStringLiteral("kaputt"));
}

} // namespace
