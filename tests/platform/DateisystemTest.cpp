#include "Dateisystem.h"
#include "TempOrdner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace stammlader;

namespace {

class Dateisystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        ordner.schreiben(QStringLiteral("sub/eins.txt"), "1");
        ordner.schreiben(QStringLiteral("sub/.versteckt"), "v");
        ordner.schreiben(QStringLiteral("leer/.keep.TXT"), "");
        QDir(ordner.pfad()).mkpath(QStringLiteral("sub/tief.txt"));
    }
    QString p(const QString& rest) const { return ordner.pfad() + rest; }

    TempOrdner ordner;
};

TEST_F(Dateisystem, VerzeichnisExistiert)
{
    const struct {
        QString pfad;
        bool existiert;
    } fälle[] = {
        {p(u"/sub"_qs), true},
        {p(u"/sub/"_qs), true},
        {p(u"\\sub\\"_qs), true},
        {p(u"/sub//"_qs), false},
        {p(u"/sub\\\\"_qs), false},
        {p(u"/su?"_qs), false},
        {p(u"/s*"_qs), false},
        {p(u"/sub/eins.txt"_qs), false},
        {p(u"/fehlt"_qs), false},
        {p(u"/sub/."_qs), false},
        {p(u"/sub/.."_qs), false},
        {u"\\"_qs, false},
        {u""_qs, false},
        {u"   "_qs, false},
        {u"/"_qs, true},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(VerzeichnisExistiert(f.pfad), f.existiert) << f.pfad.toStdString();
}

TEST_F(Dateisystem, DateiExistiert)
{
    const struct {
        QString pfad;
        int maske;
        bool existiert;
    } fälle[] = {
        {p(u"/sub/eins.txt"_qs), 0, true},
        {p(u"\\sub\\eins.txt"_qs), 0, true},
        {p(u"/sub/EINS.txt"_qs), 0, false},   // plain names are taken as they stand
        {p(u"/sub/*.txt"_qs), 0, true},
        {p(u"/sub/*.TXT"_qs), 0, true},
        {p(u"/sub/e???.txt"_qs), 0, true},
        {p(u"/sub/*.kon"_qs), 0, false},
        {p(u"/sub"_qs), 0, false},
        {p(u"/sub/"_qs), 0, false},
        {p(u"/sub/tief.txt"_qs), 0, false},
        {p(u"/sub/tief.txt"_qs), DateiAttribut::Verzeichnis, false},
        {p(u"/sub/."_qs), 0, false},
        {p(u"/sub/.."_qs), 0, false},
        {p(u"/sub/.versteckt"_qs), 0, false},
        {p(u"/sub/.versteckt"_qs), DateiAttribut::Versteckt, true},
        {p(u"/leer/*.txt"_qs), 0, false},
        {p(u"/leer/*.txt"_qs), DateiAttribut::Versteckt, true},
        {p(u"/fehlt/eins.txt"_qs), 0, false},
        {u"eins.txt"_qs, 0, false},
        {u""_qs, 0, false},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(DateiExistiert(f.pfad, f.maske), f.existiert) << f.pfad.toStdString() << " " << f.maske;
    EXPECT_TRUE(DateiExistiert(p(u"/sub/eins.txt"_qs), Wert::nichtAngegeben()));
    EXPECT_TRUE(DateiExistiert(p(u"/sub/eins.txt"_qs), Wert(u"kein Zahlwert")));
}

TEST_F(Dateisystem, DateiExistiertFolgtDerVerzeichnisangabeNichtDemArbeitsordner)
{
    const QString vorher = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(ordner.pfad() + QStringLiteral("/sub")));
    EXPECT_FALSE(DateiExistiert(u"eins.txt"_qs));
    QDir::setCurrent(vorher);
}

TEST_F(Dateisystem, SystemeinträgeNurMitMaske)
{
    const QString sockel = p(u"/sub/sockel"_qs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const QByteArray lokal = QFile::encodeName(sockel);
    if (size_t(lokal.size()) >= sizeof adresse.sun_path) {
        ::close(fd);
        GTEST_SKIP() << "temporary path too long for a socket";
    }
    qstrcpy(adresse.sun_path, lokal.constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
    EXPECT_FALSE(DateiExistiert(sockel));
    EXPECT_TRUE(DateiExistiert(sockel, DateiAttribut::System));
    ::close(fd);
    QFile::link(p(u"/fehlt"_qs), p(u"/sub/kaputt"_qs));
    EXPECT_FALSE(DateiExistiert(p(u"/sub/kaputt"_qs)));
    EXPECT_TRUE(DateiExistiert(p(u"/sub/kaputt"_qs), DateiAttribut::System));
}

TEST_F(Dateisystem, DateiPrüfen)
{
    EXPECT_EQ(DateiPrüfen(p(u"/fehlt/eins.txt"_qs)), u"Verzeichnis nicht vorhanden!");
    EXPECT_EQ(DateiPrüfen(u"eins.txt"_qs), u"Verzeichnis nicht vorhanden!");
    EXPECT_EQ(DateiPrüfen(p(u"/sub"_qs)), u"Datei ist Verzeichnis!");
    EXPECT_EQ(DateiPrüfen(p(u"/sub/zwei.txt"_qs)), u"Datei nicht vorhanden!");
    EXPECT_EQ(DateiPrüfen(p(u"/sub/eins.txt"_qs)), QString());
}

class TempVerzeichnisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"TMPDIR", "XDG_RUNTIME_DIR"})
            alt.push_back({v, qgetenv(v), qEnvironmentVariableIsSet(v)});
    }
    void TearDown() override
    {
        for (const auto& [name, wert, gesetzt] : alt)
            gesetzt ? qputenv(name, wert) : qunsetenv(name);
    }
    struct Variable {
        const char* name;
        QByteArray wert;
        bool gesetzt;
    };
    std::vector<Variable> alt;
    TempOrdner eigener;
    TempOrdner laufzeit;
};

TEST_F(TempVerzeichnisTest, NimmtDenOrdnerDesNutzers)
{
    qputenv("TMPDIR", QFile::encodeName(eigener.pfad()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(laufzeit.pfad()));
    EXPECT_EQ(TempVerzeichnis(), eigener.pfad() + u'/');
    qunsetenv("TMPDIR");
    EXPECT_EQ(TempVerzeichnis(), laufzeit.pfad() + u'/');
    qputenv("TMPDIR", QFile::encodeName(eigener.pfad() + QStringLiteral("/fehlt")));
    EXPECT_EQ(TempVerzeichnis(), laufzeit.pfad() + u'/');
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    const QString system = TempVerzeichnis();
    EXPECT_TRUE(system.endsWith(u'/'));
    EXPECT_TRUE(VerzeichnisExistiert(system));
}

} // namespace
