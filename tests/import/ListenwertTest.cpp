#include "ImportUmgebung.h"
#include "TestServer.h"

#include <gtest/gtest.h>

// An identification field with a value list names its object by the long
// form, the short form or the stored value, with blanks or without; the
// server stores the one value of the list. Every form must find the object
// the first one created: on a first import (found from the fingerprints in
// memory) and on a later run (found by the storage).
TEST(Listenwert, EveryFormOfAListValueFindsTheOneStoredObject)
{
    const QByteArray katalog = QByteArrayLiteral(R"({"klassen": [
      {"name": "Versorgung", "identifikation": ["Art"],
       "felder": [{"name": "Art", "typ": "ListeString", "werte": [["A", "Ambulant;AMB"], ["S", "Stationär ;STAT"]]},
                  {"name": "Name"}]},
      {"name": "Stufe", "identifikation": ["Grad"],
       "felder": [{"name": "Grad", "typ": "ListeByte", "werte": [[1, "Leicht;L"], [2, "Schwer ;S"]]},
                  {"name": "Name"}]},
      {"name": "Bereich", "identifikation": ["Art"],
       "felder": [{"name": "Art", "typ": "ListeLong", "werte": [[7, "Krankenhaus ;KH"], [8, "Krankenkasse;KK"]]},
                  {"name": "Name"}]}]})");
    struct Fall {
        const char* klasse;
        const char* feld;
        QStringList formen;   // the first creates the object, every other changes it
        const char* gespeichert;
        const char* bedingung;   // finds the stored object
    };
    const Fall fälle[] = {
        {"Versorgung", "Art", {"Ambulant", "AMB", "amb", "A", " Ambulant", "ambulant"}, "A", "Art = 'A'"},
        {"Versorgung", "Art", {"STAT", "Stationär", "s", "  stat"}, "S", "Art = 'S'"},
        {"Stufe", "Grad", {"Leicht", "L", "1", " leicht"}, "1", "Grad = 1"},
        {"Stufe", "Grad", {"s", "Schwer", "2"}, "2", "Grad = 2"},
        {"Bereich", "Art", {"KH", "Krankenhaus", "7", " kh"}, "7", "Art = 7"},
    };
    TempOrdner platz;
    ServerOrt server(platz);
    ImportUmgebung u(katalog, server.ort());
    QStringList zeilen;
    int sätze = 0;
    for (const Fall& f : fälle)
        for (const QString& form : f.formen) {
            zeilen << QStringLiteral("[%1]").arg(QString::fromUtf8(f.klasse))
                   << QStringLiteral("%1=%2").arg(QString::fromUtf8(f.feld), form)
                   << QStringLiteral("Name=%1 als %2").arg(QString::fromUtf8(f.gespeichert), form);
            ++sätze;
        }
    const int objekte = int(std::size(fälle));
    for (int rev = 1; rev <= 2; ++rev) {
        SCOPED_TRACE(rev);
        u.skript(QStringLiteral("ImportStammDaten.kon"), QStringList{QStringLiteral("( $REV: %1 $ )").arg(rev)} + zeilen);
        ASSERT_TRUE(u.importieren());
        EXPECT_TRUE(u.fehler().isEmpty()) << u.fehler().join('\n').toStdString();
        EXPECT_EQ(u.journal().last(), QStringLiteral("ImportStammDaten.kon|%1||%2|%3|%4")
                                          .arg(rev)
                                          .arg(sätze)
                                          .arg(rev == 1 ? sätze - objekte : sätze)
                                          .arg(rev == 1 ? objekte : 0));
        for (const Fall& f : fälle) {
            SCOPED_TRACE(f.gespeichert);
            // the last form's record changed the one object
            EXPECT_EQ(u.objekte(QString::fromUtf8(f.klasse), {QString::fromUtf8(f.feld), QStringLiteral("Name")},
                                QString::fromUtf8(f.bedingung)),
                      QStringList{QStringLiteral("%1|%1 als %2").arg(QString::fromUtf8(f.gespeichert), f.formen.last())});
        }
        EXPECT_EQ(u.objekte(QStringLiteral("Versorgung"), {QStringLiteral("Art")}).size()
                      + u.objekte(QStringLiteral("Stufe"), {QStringLiteral("Grad")}).size()
                      + u.objekte(QStringLiteral("Bereich"), {QStringLiteral("Art")}).size(),
                  objekte);
        u.später();
    }
}
