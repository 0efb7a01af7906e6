// The preview of changes against the run that follows it, on each storage:
// a delivery that creates, changes and leaves objects as they are.
#include "Aenderungsliste.h"
#include "ImportUmgebung.h"
#include "Laufbericht.h"
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace stammlader;
using server::Satzvorschau;

namespace {

const QByteArray Katalog = QByteArrayLiteral(R"({"klassen": [
  {"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
   "felder": [{"name": "Kennung"}, {"name": "Name"}, {"name": "Einwohner", "typ": "Long"}]},
  {"name": "Kasse", "identifikation": ["IK"],
   "felder": [{"name": "IK", "typ": "Long"}, {"name": "Name"},
              {"name": "Art", "typ": "ListeLong", "werte": [[7, "Krankenhaus;KH"], [8, "Krankenkasse;KK"]]},
              {"name": "Sitz", "typ": "Ort"}],
   "teile": [{"name": "Termine", "felder": [{"name": "Tag", "typ": "Long"}]}]},
  {"name": "Notiz", "felder": [{"name": "Text"}]}]})");

QString wertText(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return QStringLiteral("-");
    return w.istText() ? QLatin1Char('\'') + w.textRef() + QLatin1Char('\'') : w.text();
}

// "Orte.kon geändert Ort Kennung='B' #2 Einwohner:200>250", "?" when not compared.
QString text(const QString& datei, const Satzvorschau& s, bool verglichen)
{
    const QString t = datei + (s.art == Satzvorschau::Art::Anlegen ? QStringLiteral(" neu ") : QStringLiteral(" geändert "))
                    + s.klasse + SatzvorschauText(s, wertText);
    return verglichen ? t : t + QStringLiteral(" ?");
}

void anmelden(ImportUmgebung& u)
{
    u.session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
}

} // namespace

TEST(VorschauDerÄnderungen, SaysObjectByObjectWhatTheRunThenDoesAndCountsAsItCounts)
{
    TempOrdner platz;
    ServerOrt server(platz);
    ImportUmgebung u(Katalog, server.ort());
    u.skript(QStringLiteral("ImportStammDaten.kon"),
             {"( $REV: 1 $ )", "(#INCLUDE Orte.kon)", "(#INCLUDE Kassen.kon)"});
    u.skript(QStringLiteral("Orte.kon"), {"( $REV: 1 $ )", "[Orte]", "Kennung=A", "Name=Aachen", "Einwohner=100",
                                          "[Orte]", "Kennung=B", "Name=Bonn", "Einwohner=200"});
    u.skript(QStringLiteral("Kassen.kon"), {"( $REV: 1 $ )", "[Kasse]", "IK=1", "Name=Eins", "Art=KH", "Sitz=A",
                                            "<Termine>", "Tag=1", "[Kasse]", "IK=2", "Name=Zwei", "Art=KK", "Sitz=B"});
    ASSERT_TRUE(u.importieren());
    ASSERT_TRUE(u.fehler().isEmpty()) << u.fehler().join(QLatin1Char('\n')).toStdString();
    u.dienst.ErgebnislistenLeeren();
    u.später();

    // The second revision: an object the same, one changed, one new and then
    // changed again; a reference to a stored object and to a new one, a part,
    // a value given in another form, a record without identification.
    u.skript(QStringLiteral("Orte.kon"),
             {"( $REV: 2 $ )", "[Orte]", "Kennung=A", "Name=Aachen", "Einwohner=0100", "[Orte]", "Kennung=B",
              "Name=Bonn", "Einwohner=250", "[Orte]", "Kennung=C", "Name=Celle", "[Orte]", "Kennung=C",
              "Name=Celle an der Aller"});
    u.skript(QStringLiteral("Kassen.kon"),
             {"( $REV: 2 $ )", "[Kasse]", "IK=1", "Name=Eins", "Art=Krankenhaus", "Sitz=B", "<Termine>", "Tag=1",
              "[Kasse]", "IK=0002", "Name=Zwei", "Art=Krankenkasse", "Sitz=B", "[Kasse]", "IK=3", "Name=Drei",
              "Sitz=C", "[Notiz]", "Text=Neu"});
    const QStringList orteVorher = u.objekte(QStringLiteral("Ort"), {"Kennung", "Name", "Einwohner"});
    const QStringList kassenVorher = u.objekte(QStringLiteral("Kasse"), {"IK", "Name", "Art", "Sitz"});
    u.session->SessionAbmelden();
    anmelden(u);

    import::Dateiberichte vorschau;
    std::vector<import::Dateiänderungen> dateien;
    QStringList objekte;
    import::Änderungsliste änderungen([&](const import::Dateiänderungen& d) { dateien.push_back(d); },
                                      [&](const QString& datei, const Satzvorschau& s, bool verglichen) {
                                          objekte << text(datei, s, verglichen);
                                      });
    import::Beobachterliste beide;
    beide.Hinzufügen(&vorschau);
    beide.Hinzufügen(&änderungen);
    u.dienst.setzeBeobachter(&beide);
    u.dienst.VorschauDurchführen(*u.session, u.importDatei, u.ordner.datei(QStringLiteral("vorschau.log")), true);
    EXPECT_TRUE(u.fehler().isEmpty()) << u.fehler().join(QLatin1Char('\n')).toStdString();
    u.dienst.ErgebnislistenLeeren();
    u.session->SessionAbmelden();
    EXPECT_EQ(objekte, QStringList({
                           "Orte.kon geändert Ort Kennung='B' #2 Einwohner:200>250",
                           "Orte.kon neu Ort Kennung='C'",
                           // the object exists only once the run has created it
                           "Orte.kon geändert Ort Kennung='C' ?",
                           "Kassen.kon geändert Kasse IK=1 #1 Sitz:'A'>'B' <Termine>:1>1",
                           // names an object this delivery creates
                           "Kassen.kon neu Kasse IK='3' ?",
                           "Kassen.kon neu Notiz",
                       }));
    ASSERT_EQ(dateien.size(), 2u);
    EXPECT_EQ(dateien[0].importName, QStringLiteral("Orte.kon"));
    EXPECT_EQ(dateien[1].importName, QStringLiteral("Kassen.kon"));

    anmelden(u);
    import::Dateiberichte lauf;
    u.dienst.setzeBeobachter(&lauf);
    ASSERT_TRUE(u.importieren());
    EXPECT_TRUE(u.fehler().isEmpty()) << u.fehler().join(QLatin1Char('\n')).toStdString();

    // The run's counters of each file are the preview's figures.
    for (const import::Dateiergebnis& e : lauf.Ergebnisse()) {
        SCOPED_TRACE(e.importName.toStdString());
        const auto z = änderungen.Zahlen().value(e.importName.toCaseFolded());
        if (e.importName == QLatin1String("ImportStammDaten.kon"))
            continue;   // its figures are its included files'; it has no records of its own
        EXPECT_EQ(e.neu, z.angelegt);
        EXPECT_EQ(e.geändert, z.geändert + z.unverändert);
    }
    ASSERT_EQ(lauf.Ergebnisse().size(), vorschau.Ergebnisse().size());
    for (size_t i = 0; i < lauf.Ergebnisse().size(); ++i) {
        EXPECT_EQ(lauf.Ergebnisse()[i].neu, vorschau.Ergebnisse()[i].neu);
        EXPECT_EQ(lauf.Ergebnisse()[i].geändert, vorschau.Ergebnisse()[i].geändert);
    }
    // ... and the run stored what the preview said, and left what it said it would leave.
    EXPECT_EQ(u.objekte(QStringLiteral("Ort"), {"Kennung", "Name", "Einwohner"}),
              QStringList({orteVorher[0], "B|Bonn|250", "C|Celle an der Aller|"}));
    EXPECT_EQ(u.objekte(QStringLiteral("Kasse"), {"IK", "Name", "Art", "Sitz"}),
              QStringList({"1|Eins|7|2", kassenVorher[1], "3|Drei||3"}));
    EXPECT_EQ(u.objekte(QStringLiteral("Notiz"), {"Text"}), QStringList{QStringLiteral("Neu")});
}
