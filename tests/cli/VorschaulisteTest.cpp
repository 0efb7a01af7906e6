#include "Vorschauliste.h"

#include "Datum.h"

#include <gtest/gtest.h>

using namespace stammlader;
using server::Satzvorschau;

namespace {

Satzvorschau satz(Satzvorschau::Art art, const QString& ik, qint64 nummer = 0)
{
    Satzvorschau s;
    s.art = art;
    s.klasse = QStringLiteral("Kasse");
    s.kennung = {{QStringLiteral("IK"), Wert(ik)}};
    s.nummer = nummer;
    return s;
}

TEST(Änderungsblock, NamesEachObjectWithItsFieldsThenHowManyMoreAndTheFigures)
{
    import::Dateiänderungen d;
    d.importName = QStringLiteral("Kataloge\\Kassen.kon");
    Satzvorschau geändert = satz(Satzvorschau::Art::Ändern, QStringLiteral("102"), 7);
    geändert.felder = {{QStringLiteral("Name"), Wert(QStringLiteral("Alt")), Wert(QString())},
                       {QStringLiteral("Betten"), Wert(), Wert(12)},
                       {QStringLiteral("Aktiv"), Wert(true), Wert(false)},
                       {QStringLiteral("Seit"), Wert::datum(DatumAus(2024, 1, 2)), Wert::datum(DatumAus(2024, 1, 2, 13, 45))},
                       {QStringLiteral("Text"), Wert(QString(70, u'x')), Wert(QStringLiteral("kurz"))}};
    geändert.teile = {{QStringLiteral("Termine"), 1, 3}};
    d.erste = {{satz(Satzvorschau::Art::Anlegen, QStringLiteral("101")), true},
               {geändert, true},
               {satz(Satzvorschau::Art::Ändern, QStringLiteral("103")), false}};
    d.zahlen = {25, 3, 4};
    const QStringList erwartet{
        QStringLiteral("Änderungen in Kataloge\\Kassen.kon:"),
        QStringLiteral("  neu       Kasse IK = 101"),
        QStringLiteral("  geändert  Kasse IK = 102 (Nummer = 7)"),
        QStringLiteral("              Name: 'Alt' → ''"),
        QStringLiteral("              Betten: (leer) → 12"),
        QStringLiteral("              Aktiv: Wahr → Falsch"),
        QStringLiteral("              Seit: 02.01.2024 → 02.01.2024 13:45:00"),
        QStringLiteral("              Text: '") + QString(60, u'x') + QStringLiteral("…' → 'kurz'"),
        QStringLiteral("              <Termine>: 1 Zeile → 3 Zeilen"),
        QStringLiteral("  geändert  Kasse IK = 103 (Felder nicht verglichen: hängt von einem früheren Satz dieser Lieferung ab)"),
        QStringLiteral("  … und 25 weitere"),
        QStringLiteral("  25 neu, 3 geändert, 4 unverändert"),
    };
    EXPECT_EQ(cli::Änderungsblock(d), erwartet);

    // All objects shown: no line for more.
    d.zahlen = {1, 2, 0};
    const QStringList alle = cli::Änderungsblock(d);
    EXPECT_FALSE(alle.join(QLatin1Char('\n')).contains(QStringLiteral("weitere")));
    EXPECT_EQ(alle.last(), QStringLiteral("  1 neu, 2 geändert, 0 unverändert"));
}

} // namespace
