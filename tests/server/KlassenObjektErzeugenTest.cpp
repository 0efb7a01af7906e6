#include "Fehler.h"
#include "KlassenObjektErzeugen.h"
#include "ServerMocks.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::server;
using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgReferee;

TEST(KlassenObjektErzeugen, ServerSessionUsesTheOneArgumentForm)
{
    NiceMock<MockSession> session;
    auto objekt = std::make_shared<NiceMock<MockKlassenObjekt>>();
    MockObjektFabrik fabrik;
    ON_CALL(session, KlassenName()).WillByDefault(Return(QStringLiteral("Session")));
    EXPECT_CALL(session, CreateObject(QStringLiteral("Verfahren"))).WillOnce(Return(objekt));
    EXPECT_CALL(fabrik, Erzeugen(_)).Times(0);
    EXPECT_EQ(KlassenObjektErzeugen(session, QStringLiteral("Verfahren"), fabrik), objekt);
}

TEST(KlassenObjektErzeugen, LocalSessionWithoutProxyKeepsTheReturnedObject)
{
    NiceMock<MockSession> session;
    auto objekt = std::make_shared<NiceMock<MockKlassenObjekt>>();
    MockObjektFabrik fabrik;
    ON_CALL(session, KlassenName()).WillByDefault(Return(QStringLiteral("localsession")));
    EXPECT_CALL(session, CreateObject(QStringLiteral("Verfahren"), false, _))
        .WillOnce(DoAll(SetArgReferee<2>(false), Return(objekt)));
    EXPECT_CALL(fabrik, Erzeugen(_)).Times(0);
    EXPECT_EQ(KlassenObjektErzeugen(session, QStringLiteral("Verfahren"), fabrik), objekt);
}

TEST(KlassenObjektErzeugen, LocalSessionWithProxyHandsTheReferenceOver)
{
    NiceMock<MockSession> session;
    auto geliefert = std::make_shared<MockKlassenObjekt>();
    auto proxy = std::make_shared<MockKlassenObjekt>();
    MockObjektFabrik fabrik;
    ON_CALL(session, KlassenName()).WillByDefault(Return(QStringLiteral("LocalSession")));
    InSequence reihenfolge;
    EXPECT_CALL(session, CreateObject(QStringLiteral("Kasse"), false, _))
        .WillOnce(DoAll(SetArgReferee<2>(true), Return(geliefert)));
    EXPECT_CALL(fabrik, Erzeugen(QStringLiteral("QDXProxy.Kasse"))).WillOnce(Return(proxy));
    EXPECT_CALL(*geliefert, stringref()).WillOnce(Return(QStringLiteral("ref-17")));
    EXPECT_CALL(*proxy, setzeStringref(QStringLiteral("ref-17")));
    EXPECT_CALL(*geliefert, setzeNoDestroy(true));
    EXPECT_EQ(KlassenObjektErzeugen(session, QStringLiteral("Kasse"), fabrik), proxy);
}

TEST(KlassenObjektErzeugen, MissingMembersRaiseError438)
{
    struct Nackt : Session {
        QString KlassenName() const override { return QStringLiteral("CorbaClient"); }
    } nackt;
    try {
        (void)nackt.SessionId();
        FAIL();
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), 438);
    }
    LeereObjektFabrik leer;
    try {
        (void)leer.Erzeugen(QStringLiteral("quiLOGAData.File"));
        FAIL();
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), 429);
    }
}
