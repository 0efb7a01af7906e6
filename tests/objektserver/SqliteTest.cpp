#include "Sqlite.h"
#include "TempOrdner.h"
#include "Werte.h"

#include <gtest/gtest.h>

using namespace stammlader;

// Bound texts reach the database as the same UTF-8 whatever mix of ASCII and
// other characters they hold, wherever the first non-ASCII one stands.
TEST(SqliteBinden, TextsArriveAsTheirUtf8)
{
    const QString lang = QString(objektserver::LangerText, u'x');
    const QString texte[] = {
        QString(),
        QStringLiteral("Kennung=O17"),
        QStringLiteral("Ä"),
        QStringLiteral("Müller"),
        QStringLiteral("Straße 5 €"),
        QStringLiteral("ÄÖÜ am Anfang, dann ASCII"),
        QString::fromUtf8("Zeichen außerhalb der Ebene: \xF0\x9F\x98\x80 Ende"),
        QString(17, u'a') + QChar(0x00E9) + QString(17, u'b'),
        lang,
        lang + QStringLiteral("ß"),
        QStringLiteral("€") + lang,
    };
    TempOrdner ordner;
    objektserver::SqliteDatenbank db(ordner.datei(QStringLiteral("t.db")), true);
    for (const QString& text : texte) {
        SCOPED_TRACE(text.left(40).toStdString());
        objektserver::Anweisung a = db.anweisung(QByteArrayLiteral("SELECT hex(?1), ?1"));
        a.binden(1, text);
        ASSERT_TRUE(a.schritt());
        EXPECT_EQ(a.text(0).toLatin1(), text.toUtf8().toHex().toUpper());
        EXPECT_EQ(a.text(1), text);
    }
}
