// The forwarding of File to the file component, with a double of the component.
#include "File.h"

#include "Fehler.h"
#include "ServerMocks.h"
#include "TempOrdner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::import;
using namespace stammlader::server;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

namespace {

// Holds its text in memory; positions in characters, handed out in the
// component's fixed-point form.
class DatenDateiDouble : public DatenDatei {
public:
    QStringList aufrufe;
    QString charSet;
    ZeilenendeTabelle dfa;
    QString fileName;
    QString text;
    qint64 pos = 0;
    bool fileNameScheitert = false;

    void setzeCharSet(const QString& z) override
    {
        aufrufe << QStringLiteral("CharSet");
        charSet = z;
    }
    void SetDFA(ZeilenendeTabelle& t) override
    {
        aufrufe << QStringLiteral("SetDFA");
        dfa = t;
    }
    void setzeFileName(const QString& n) override
    {
        aufrufe << QStringLiteral("FileName");
        if (fileNameScheitert)
            throw Fehler(-2147467259, QStringLiteral("Datei gesperrt"));
        fileName = n;
    }
    Währung XPosition() override { return Währung{pos}; }
    void setzeXPosition(Währung p) override
    {
        aufrufe << QStringLiteral("XPosition=%1").arg(p.zehntausendstel);
        pos = p.zehntausendstel;
    }
    Währung XLength() override { return Währung{text.size()}; }
    void setzeXLength(Währung l) override
    {
        aufrufe << QStringLiteral("XLength=%1").arg(l.zehntausendstel);
        text.truncate(l.zehntausendstel);
    }
    QString ReadChars(int anzahl) override
    {
        const QString s = text.mid(pos, anzahl);
        pos += s.size();
        return s;
    }
    int ReadToken(QString& zeile) override
    {
        const qsizetype e = text.indexOf(QStringLiteral("\r\n"), pos);
        const qsizetype bis = e < 0 ? text.size() : e;
        zeile = text.mid(pos, bis - pos);
        pos = e < 0 ? bis : e + 2;
        return 4711;
    }
    void WriteChars(QString& z) override
    {
        text.replace(pos, z.size(), z);
        pos += z.size();
    }
    void Sync() override { aufrufe << QStringLiteral("Sync"); }
};

struct Umgebung {
    ::testing::NiceMock<MockObjektFabrik> fabrik;
    std::shared_ptr<DatenDateiDouble> komponente = std::make_shared<DatenDateiDouble>();
    Umgebung()
    {
        ON_CALL(fabrik, Erzeugen(DatenDateiProgrammId)).WillByDefault(Return(komponente));
    }
};

struct PräfixFall {
    bool wr;
    std::optional<bool> geteilt;
    const char* präfix;
};

TEST(FileKomponente, OpeningHandsOverTablesAndTheNameWithItsAccessPrefix)
{
    for (const auto& fall : {PräfixFall{false, std::nullopt, "RO:"}, PräfixFall{false, false, "ro:"},
                             PräfixFall{true, std::nullopt, "rw:"}, PräfixFall{true, true, "RW:"}}) {
        Umgebung u;
        EXPECT_CALL(u.fabrik, Erzeugen(QStringLiteral("quiLOGAData.File"))).Times(1);
        File f(&u.fabrik);
        f.OpenFile(QStringLiteral("/d/x.kon"), fall.wr, std::nullopt, fall.geteilt);
        EXPECT_TRUE(f.überKomponente());
        EXPECT_EQ(u.komponente->fileName, QString::fromLatin1(fall.präfix) + QStringLiteral("/d/x.kon"));
        EXPECT_EQ(u.komponente->aufrufe, (QStringList{"CharSet", "SetDFA", "FileName"}));
        EXPECT_EQ(u.komponente->charSet, f.Zeichencode());
        EXPECT_EQ(u.komponente->dfa, f.Zeilenendetabelle());
        EXPECT_EQ(f.NameFile(), QStringLiteral("/d/x.kon"));
    }
}

TEST(FileKomponente, ReadingGoesThroughTheComponent)
{
    Umgebung u;
    u.komponente->text = QStringLiteral("eins\r\nzwei");
    File f(&u.fabrik);
    f.OpenFile(QStringLiteral("x.kon"), false);
    EXPECT_EQ(f.Länge(), 10);
    EXPECT_EQ(f.ZeileLesen(), QStringLiteral("eins"));
    EXPECT_EQ(f.Position(), 6);   // the fixed-point value times 10000
    EXPECT_FALSE(f.Eof());
    EXPECT_EQ(f.NächstesZeichen(), QStringLiteral("z"));
    EXPECT_EQ(f.Position(), 6);
    EXPECT_EQ(f.ZeichenLesen(), QStringLiteral("z"));
    f.ZeichenAkzeptieren();
    EXPECT_EQ(f.Position(), 8);
    f.setzePosition(10);
    f.ZeichenAkzeptieren();   // stops at the length
    EXPECT_EQ(f.Position(), 10);
    EXPECT_TRUE(f.Eof());
    u.komponente->aufrufe.clear();
    f.setzePosition(3);
    EXPECT_EQ(u.komponente->aufrufe, QStringList{"XPosition=3"});
}

TEST(FileKomponente, WritingGoesThroughTheComponent)
{
    Umgebung u;
    File f(&u.fabrik);
    const long vorher = u.komponente.use_count();
    f.OpenFile(QStringLiteral("x.log"), true);
    f.ZeileSchreiben(QStringLiteral("abc"));
    f.ZeichenSchreiben(QStringLiteral("de"));
    EXPECT_EQ(u.komponente->text, QStringLiteral("abc\r\nde"));
    f.setzePosition(2);
    u.komponente->aufrufe.clear();
    f.setzeEof(false);
    f.setzeEof(true);
    f.Sync();
    EXPECT_EQ(u.komponente->aufrufe, (QStringList{"XLength=2", "Sync"}));
    EXPECT_EQ(u.komponente->text, QStringLiteral("ab"));

    u.komponente->aufrufe.clear();
    f.setzeZeilenendeKennung(QStringLiteral("|"));
    f.setzeZeichencode(f.Zeichencode());
    EXPECT_EQ(u.komponente->aufrufe, (QStringList{"SetDFA", "CharSet"}));
    EXPECT_EQ(u.komponente->dfa, f.Zeilenendetabelle());

    f.CloseFile();
    EXPECT_FALSE(f.istOffen());
    EXPECT_EQ(u.komponente.use_count(), vorher);   // released
}

TEST(FileKomponente, FailedCreationFallsBackOnceForThisObject)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("x.kon"), "lokal\r\n");
    MockObjektFabrik fabrik;
    EXPECT_CALL(fabrik, Erzeugen(DatenDateiProgrammId)).Times(2).WillRepeatedly(Throw(Fehler::objektErstellung()));
    File f(&fabrik);
    f.OpenFile(pfad, false);
    EXPECT_FALSE(f.überKomponente());
    EXPECT_TRUE(f.komponenteFehlt());
    EXPECT_EQ(f.ZeileLesen(), QStringLiteral("lokal"));
    f.OpenFile(pfad, false);   // does not ask again
    EXPECT_FALSE(f.überKomponente());

    File andere(&fabrik);   // another object asks again
    andere.OpenFile(pfad, false);
    EXPECT_TRUE(andere.komponenteFehlt());
}

TEST(FileKomponente, WithoutFactoryOrWithTheWrongObjectTheLocalWayServes)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("x.kon"), "a");
    File ohne;
    ohne.OpenFile(pfad, false);
    EXPECT_TRUE(ohne.komponenteFehlt());

    MockObjektFabrik fabrik;
    EXPECT_CALL(fabrik, Erzeugen(_)).WillOnce(Return(std::make_shared<::testing::NiceMock<MockKlassenObjekt>>()));
    File falsch(&fabrik);
    falsch.OpenFile(pfad, false);
    EXPECT_FALSE(falsch.überKomponente());
    EXPECT_TRUE(falsch.komponenteFehlt());
}

TEST(FileKomponente, AComponentThatCannotOpenTheFileLeavesTheFlagUnset)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("x.kon"), "a");
    Umgebung u;
    u.komponente->fileNameScheitert = true;
    EXPECT_CALL(u.fabrik, Erzeugen(DatenDateiProgrammId)).Times(2);
    File f(&u.fabrik);
    f.OpenFile(pfad, false);
    EXPECT_FALSE(f.überKomponente());
    EXPECT_FALSE(f.komponenteFehlt());
    EXPECT_EQ(f.ZeileLesen(), QStringLiteral("a"));
    f.OpenFile(pfad, false);   // tries again
}

TEST(FileKomponente, NotUsedWhenTheCallerSaysSo)
{
    TempOrdner ordner;
    const QString pfad = ordner.schreiben(QStringLiteral("x.kon"), "a");
    Umgebung u;
    EXPECT_CALL(u.fabrik, Erzeugen(_)).Times(0);
    File f(&u.fabrik);
    f.OpenFile(pfad, false, true);
    EXPECT_FALSE(f.überKomponente());
    EXPECT_FALSE(f.komponenteFehlt());
}

} // namespace
