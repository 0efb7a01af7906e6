#include "AnsichtRecorder.h"
#include "Editor.h"
#include "ObjektFabrik.h"
#include "Steuerung.h"
#include "TempOrdner.h"
#include "Uhr.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::app;

namespace {

class KeinEditor : public Editorstart {
public:
    std::optional<qint64> Starten(const QString& datei) override
    {
        gestartet << datei;
        return 4711;
    }
    QStringList gestartet;
};

struct Aufbau {
    TempOrdner ordner;
    AnsichtRecorder ansicht;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15), Qt::UTC)};
    server::LeereObjektFabrik fabrik;
    KeinEditor editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.pfad(), ordner.pfad()}};
};

TEST(Steuerung, HilfeBeendetDasProgramm)
{
    Aufbau a;
    EXPECT_THROW(a.st.Laden(QStringLiteral("/?")), ProgrammBeendet);
    ASSERT_EQ(a.ansicht.meldungen.size(), 1);
    EXPECT_EQ(a.ansicht.meldungen[0].text.split(QStringLiteral("\r\n")).size(), 12);
    EXPECT_EQ(a.ansicht.protokoll, QStringList{QStringLiteral("Aufruf: /?")});
}

} // namespace
