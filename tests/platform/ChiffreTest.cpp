#include "Chiffre.h"
#include "Fehler.h"
#include "XdgHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

using namespace stammlader;

namespace {
unsigned modus(const QString& pfad)
{
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}
} // namespace

namespace {

class ChiffreTest : public ::testing::Test {
protected:
    XdgHome m_home;
};

TEST_F(ChiffreTest, RoundTripsAndNeverShowsTheText)
{
    const QString texte[] = {QString(), QStringLiteral("geheim"), QStringLiteral("Kennwort; mit Semikolon"),
                             QStringLiteral("Zeile\r\nZeile"), QStringLiteral("äöüß€Ω"), QString(5000, u'x')};
    for (const QString& t : texte) {
        SCOPED_TRACE(t.left(30).toStdString());
        const QString g = Verschlüsseln(t);
        EXPECT_FALSE(g.contains(u';'));
        EXPECT_FALSE(g.contains(u'\n'));
        EXPECT_FALSE(g.contains(u'\r'));
        if (!t.isEmpty()) {
            EXPECT_FALSE(g.contains(t));
        }
        EXPECT_NE(Verschlüsseln(t), g);   // fresh nonce each time
        EXPECT_EQ(Entschlüsseln(g), t);
    }
}

TEST_F(ChiffreTest, KeyIsCreatedOnFirstUseForTheUserOnly)
{
    const QString pfad = SchlüsselDateiPfad();
    EXPECT_TRUE(pfad.startsWith(m_home.konfig()));
    EXPECT_FALSE(QFileInfo::exists(pfad));
    const QString g = Verschlüsseln(QStringLiteral("x"));
    ASSERT_TRUE(QFileInfo::exists(pfad));
    EXPECT_EQ(modus(pfad), 0600);
    EXPECT_EQ(QFileInfo(pfad).size(), 32);
    // the same key on later calls
    EXPECT_EQ(Entschlüsseln(g), QStringLiteral("x"));
}

void erwarteFehler(const QString& text, const char* teil)
{
    try {
        Entschlüsseln(text);
        ADD_FAILURE() << "kein Fehler für " << text.toStdString();
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), -90000);
        EXPECT_TRUE(f.text().contains(QString::fromUtf8(teil))) << f.what();
    }
}

TEST_F(ChiffreTest, TextsThatDoNotDecipherAreErrors)
{
    const QString g = Verschlüsseln(QStringLiteral("geheim"));
    QString gekippt = g;
    gekippt[10] = gekippt[10] == u'A' ? u'B' : u'A';
    const QString fälle[] = {gekippt, g.left(g.size() - 4), QStringLiteral("kein base64!"), QString(),
                              QStringLiteral("geheim")};
    for (const QString& f : fälle)
        erwarteFehler(f, "kann nicht entschlüsselt werden");

    // another user's key: the value does not decipher
    QFile::remove(SchlüsselDateiPfad());
    Verschlüsseln(QStringLiteral("neuer Schlüssel"));
    erwarteFehler(g, "kann nicht entschlüsselt werden");
}

TEST_F(ChiffreTest, RefusesAKeyOthersCanRead)
{
    const QString g = Verschlüsseln(QStringLiteral("geheim"));
    QFile::setPermissions(SchlüsselDateiPfad(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    erwarteFehler(g, "ist für andere Benutzer zugänglich");
    QFile::setPermissions(SchlüsselDateiPfad(), QFile::ReadOwner | QFile::WriteOwner);
    QFile f(SchlüsselDateiPfad());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    erwarteFehler(g, "ist beschädigt");
}

} // namespace
