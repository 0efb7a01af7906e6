#include "Fehler.h"
#include "PrivatDatei.h"
#include "TempOrdner.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace stammlader;

namespace {

struct LaufzeitUmgebung {
    TempOrdner ordner;
    QByteArray alt = qgetenv("XDG_RUNTIME_DIR");
    LaufzeitUmgebung() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ordner.pfad())); }
    ~LaufzeitUmgebung() { qputenv("XDG_RUNTIME_DIR", alt); }
};

mode_t modus(const QString& pfad)
{
    struct stat st {};
    ::lstat(QFile::encodeName(pfad).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST(PrivatDatei, WritesReadsAndRemovesInAFolderOfOurOwn)
{
    LaufzeitUmgebung umgebung;
    const QString ordner = PrivaterLaufzeitOrdner(QStringLiteral("dextrion"));
    EXPECT_EQ(ordner, umgebung.ordner.datei(QStringLiteral("dextrion")));
    EXPECT_EQ(modus(ordner), 0700u);

    const QString datei = ordner + QStringLiteral("/sitzung");
    PrivatDateiSchreiben(datei, "benutzer=MUSTER\n");
    EXPECT_EQ(modus(datei), 0600u);
    EXPECT_EQ(PrivatDateiLesen(datei).value_or("fehlt"), QByteArray("benutzer=MUSTER\n"));
    PrivatDateiSchreiben(datei, "kurz");   // replaced whole, no tail of the longer text
    EXPECT_EQ(PrivatDateiLesen(datei).value_or("fehlt"), QByteArray("kurz"));
    EXPECT_TRUE(PrivatDateiEntfernen(datei));
    EXPECT_FALSE(PrivatDateiLesen(datei).has_value());
    EXPECT_FALSE(PrivatDateiEntfernen(datei));
}

TEST(PrivatDatei, RefusesLinksAndFilesOthersMayWrite)
{
    LaufzeitUmgebung umgebung;
    const QString ordner = PrivaterLaufzeitOrdner(QStringLiteral("dextrion"));
    const QString fremd = umgebung.ordner.schreiben(QStringLiteral("fremd"), "benutzer=EINDRINGLING\n");
    QFile::link(fremd, ordner + QStringLiteral("/link"));
    EXPECT_FALSE(PrivatDateiLesen(ordner + QStringLiteral("/link")).has_value());

    const QString offen = umgebung.ordner.schreiben(QStringLiteral("dextrion/offen"), "x");
    ::chmod(QFile::encodeName(offen).constData(), 0666);
    EXPECT_FALSE(PrivatDateiLesen(offen).has_value());
}

TEST(PrivatDatei, RefusesAFolderOpenToOthers)
{
    LaufzeitUmgebung umgebung;
    const QString ordner = umgebung.ordner.datei(QStringLiteral("offen"));
    ::mkdir(QFile::encodeName(ordner).constData(), 0777);
    ::chmod(QFile::encodeName(ordner).constData(), 0777);
    EXPECT_THROW(PrivaterLaufzeitOrdner(QStringLiteral("offen")), Fehler);
}

TEST(PrivatDatei, OverwritesInPlaceInAFolderOfOurOwn)
{
    TempOrdner temp;
    const QString ordner = temp.datei(QStringLiteral("eigen"));
    EigenenOrdnerAnlegen(ordner);
    EigenenOrdnerAnlegen(ordner);   // an existing folder of ours is taken as it is
    EXPECT_EQ(modus(ordner), 0700u);

    const QString datei = ordner + QStringLiteral("/text.txt");
    PrivatDateiÜberschreiben(datei, "ein langer alter Text");
    EXPECT_EQ(modus(datei), 0600u);
    PrivatDateiÜberschreiben(datei, "kurz");   // cut to the new length
    EXPECT_EQ(temp.lesen(QStringLiteral("eigen/text.txt")), QByteArray("kurz"));
}

TEST(PrivatDatei, OverwritingRefusesLinksAndWhatIsNoFolder)
{
    TempOrdner temp;
    const QString fremd = temp.schreiben(QStringLiteral("fremd"), "unberührt");
    const QString ordner = temp.datei(QStringLiteral("eigen"));
    EigenenOrdnerAnlegen(ordner);
    ASSERT_TRUE(QFile::link(fremd, ordner + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(ordner, temp.datei(QStringLiteral("ordnerlink"))));

    EXPECT_THROW(PrivatDateiÜberschreiben(ordner + QStringLiteral("/link"), "neu"), Fehler);
    EXPECT_EQ(temp.lesen(QStringLiteral("fremd")), QByteArray("unberührt"));
    EXPECT_THROW(EigenenOrdnerAnlegen(temp.datei(QStringLiteral("ordnerlink"))), Fehler);
    EXPECT_THROW(EigenenOrdnerAnlegen(fremd), Fehler);
}
