// New objects of a class that holds only the run's objects: the shared
// server streams their rows by COPY, the embedded one inserts them. Either
// way every value is stored as an INSERT stores it, what was written is seen
// by every later statement of the group, and a row the server refuses, or a
// connection lost in the middle, fails the whole group.

#include "TestServer.h"

#include "ServerFehler.h"
#include "Werte.h"

#include <gtest/gtest.h>

using namespace stammlader;
using namespace stammlader::objektserver;
using server::KlassenObjekt;

namespace {

const QByteArray kKatalog = R"({"klassen": [
  {"name": "Probe", "identifikation": ["Kennung"], "eindeutig": true,
   "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Text", "typ": "String"}, {"name": "Zahl", "typ": "Double"},
              {"name": "Tag", "typ": "Date"}, {"name": "Anzahl", "typ": "Long"}],
   "teile": [{"name": "Zeilen", "felder": [{"name": "Text", "typ": "String"}, {"name": "Zahl", "typ": "Double"}]}]}]})";

void Anlegen(KlassenObjekt& k, const QStringList& zeilen)
{
    FindenOderAnlegen(k, QStringLiteral("Kennung = '%1'").arg(zeilen.at(1).mid(8)), zeilen);
}

// Every stored row of the class and its part, each column as the storage gives it back.
QStringList Gespeichert(const QString& pfad)
{
    Speicher sp(pfad);
    QStringList zeilen;
    auto lesen = [&](const QString& sql, const std::vector<char>& arten) {
        Anweisung a = sp.db().anweisung(sql);
        while (a.schritt()) {
            QStringList spalten;
            for (size_t i = 0; i < arten.size(); ++i) {
                const int s = int(i);
                if (a.istNull(s))
                    spalten << QStringLiteral("NULL");
                else if (arten[i] == 'd')
                    spalten << QString::number(a.gleitkomma(s), 'g', 17);
                else if (arten[i] == 'i')
                    spalten << QString::number(a.ganzzahl(s));
                else
                    spalten << QLatin1Char('"') + a.text(s) + QLatin1Char('"');
            }
            zeilen << spalten.join(u'|');
        }
    };
    lesen(QStringLiteral("SELECT \"Nummer\",\"Kennung\",\"Text\",\"Zahl\",\"Tag\",\"Anzahl\" FROM \"k_Probe\" ORDER BY \"Nummer\""),
          {'i', 't', 't', 'd', 'd', 'i'});
    lesen(QStringLiteral("SELECT \"Besitzer\",\"Position\",\"Text\",\"Zahl\" FROM \"t_Probe_Zeilen\" ORDER BY \"Besitzer\",\"Position\""),
          {'i', 'i', 't', 'd'});
    return zeilen;
}

struct Wertfall {
    const char* name;
    QString text;     // of the field Text and of the part's Text
    QString zahl;     // Double
    QString tag;      // Date
    QString anzahl;   // Long
};

std::vector<Wertfall> Wertfälle()
{
    QString lang;
    for (int i = 0; lang.size() < 3 * LangerText; ++i)
        lang += QStringLiteral("Zeile %1\tmit\\Tab\nund Umbruch €\U0001D11E ").arg(i);
    return {
        {"tab and line breaks", QStringLiteral("a\tb\nc\r\nd\re"), QStringLiteral("0.1"), QStringLiteral("2026-02-28 13:45:07"),
         QStringLiteral("0")},
        {"backslashes", QStringLiteral("C:\\Pfad\\ \\N \\. \\t \\\\"), QStringLiteral("-0"), QStringLiteral("30.12.1899"),
         QStringLiteral("-2147483648")},
        {"the null marker as text", QStringLiteral("\\N"), QStringLiteral("1.7976931348623157e308"),
         QStringLiteral("0001-01-01"), QStringLiteral("2147483647")},
        {"a very long text", lang, QStringLiteral("4.9406564584124654e-324"), QStringLiteral("99991231"),
         QStringLiteral("-1")},
        {"unicode and quotes", QStringLiteral("Ä'ö\"ß€\U0001D11E;|"), QStringLiteral("123456789.98765432"),
         QStringLiteral("1900-03-01 00:00:01"), QStringLiteral("007")},
        {"nulls", QString(), QString(), QString(), QString()},
        {"digits of a double", QStringLiteral("x"), QStringLiteral("2,5"), QStringLiteral("2000-01-01T23:59:59"),
         QStringLiteral("+42")},
    };
}

void WerteSchreiben(ServerSession& s, const std::vector<Wertfall>& fälle)
{
    auto k = s.CreateObject(QStringLiteral("Probe"));
    int i = 0;
    for (const Wertfall& f : fälle) {
        QStringList zeilen{QStringLiteral("[Probe]"), QStringLiteral("Kennung=K%1").arg(++i)};
        if (!f.text.isNull())
            zeilen << QStringLiteral("Text=") + f.text;
        if (!f.zahl.isNull())
            zeilen << QStringLiteral("Zahl=") + f.zahl << QStringLiteral("Tag=") + f.tag << QStringLiteral("Anzahl=") + f.anzahl;
        zeilen << QStringLiteral("<Zeilen>");
        if (!f.text.isNull())
            zeilen << QStringLiteral("Text=") + f.text << QStringLiteral("Zahl=") + f.zahl;
        zeilen << QStringLiteral("<Zeilen>") << QStringLiteral("Zahl=1");
        Anlegen(*k, zeilen);
    }
    k->CloseObject();
}

} // namespace

// The same records once under the import lock into the empty class (the
// stream) and once without it (an INSERT each): the stored rows are the
// same, and every value reads back as given.
TEST(NeueZeilen, AwkwardValuesRoundTripExactlyAndEqualWhatAnInsertStores)
{
    const std::vector<Wertfall> fälle = Wertfälle();
    TestServer strom(kKatalog);
    TestServer einzeln(kKatalog);
    {
        auto s = strom.session();
        ASSERT_TRUE(s->ImportSperren());
        EXPECT_TRUE(s->speicher().nurEigeneObjekte(*s->speicher().katalog().klasse(QStringLiteral("Probe"))));
        WerteSchreiben(*s, fälle);
        s->ImportFreigeben();
        s->SessionAbmelden();
    }
    {
        auto s = einzeln.session();
        EXPECT_FALSE(s->speicher().nurEigeneObjekte(*s->speicher().katalog().klasse(QStringLiteral("Probe"))));
        WerteSchreiben(*s, fälle);
        s->SessionAbmelden();
    }
    const QStringList gestreamt = Gespeichert(strom.pfad);
    ASSERT_EQ(gestreamt.size(), qsizetype(3 * fälle.size()));
    for (qsizetype i = 0; i < gestreamt.size(); ++i)
        EXPECT_EQ(gestreamt[i].left(300).toStdString(), Gespeichert(einzeln.pfad).value(i).left(300).toStdString());
    EXPECT_EQ(gestreamt, Gespeichert(einzeln.pfad));

    auto s = strom.session();
    auto k = s->CreateObject(QStringLiteral("Probe"));
    int i = 0;
    for (const Wertfall& f : fälle) {
        SCOPED_TRACE(f.name);
        k->OpenRecordSet(QStringLiteral("Kennung = 'K%1'").arg(++i));
        ASSERT_FALSE(k->Eof());
        const Wert text = k->Feld(QStringLiteral("Text"));
        if (f.text.isNull()) {
            EXPECT_TRUE(text.istNull() || text.istLeer() || text.text().isEmpty());
            EXPECT_TRUE(k->Feld(QStringLiteral("Zahl")).istNull() || k->Feld(QStringLiteral("Zahl")).istLeer());
        } else {
            EXPECT_EQ(text.text().toStdString(), f.text.trimmed().toStdString());
            const double zahl = k->Feld(QStringLiteral("Zahl")).alsDouble();
            const double soll = *ZahlLesen(f.zahl);
            EXPECT_EQ(zahl, soll);
        }
        k->CloseRecordSet();
    }
    Speicher sp(strom.pfad);
    Anweisung a = sp.db().anweisung(QStringLiteral("SELECT \"Tag\",\"Anzahl\" FROM \"k_Probe\" WHERE \"Kennung\" = 'K1'"));
    ASSERT_TRUE(a.schritt());
    EXPECT_EQ(a.gleitkomma(0), *DatumLesen(fälle[0].tag));
    EXPECT_EQ(a.ganzzahl(1), 0);
}

// Inside one write group: a new object changed again (found by a look-up,
// or right after its Update), its parts replaced, and reads of the class
// by other conditions see every row written before them.
TEST(NeueZeilen, WhatTheGroupWroteIsSeenByEveryLaterStatementOfTheGroup)
{
    TestServer server(kKatalog);
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto k = s->CreateObject(QStringLiteral("Probe"));
    for (int i = 0; i < 3000; ++i)   // enough for a running stream on the shared server
        Anlegen(*k, {"[Probe]", QStringLiteral("Kennung=K%1").arg(i), "Text=eins", "<Zeilen>", "Text=a", "<Zeilen>", "Text=b"});
    EXPECT_EQ(Anzahl(*k, QStringLiteral("Text = 'eins'")), 3000);

    // found again by its identification and changed, its parts replaced
    Anlegen(*k, {"[Probe]", "Kennung=K7", "Text=zwei", "<Zeilen>", "Text=c"});
    EXPECT_EQ(Anzahl(*k, QStringLiteral("Text = 'zwei'")), 1);
    EXPECT_EQ(k->FeldLesen(QStringLiteral("Text"), QStringLiteral("Kennung = 'K7'")).text(), QStringLiteral("zwei"));

    // new objects changed again through a cursor over another condition
    for (int i = 0; i < 3; ++i)
        Anlegen(*k, {"[Probe]", QStringLiteral("Kennung=N%1").arg(i), "Text=neu", "<Zeilen>", "Text=x"});
    k->OpenRecordSet(QStringLiteral("Text = 'neu'"));
    for (; !k->Eof(); k->MoveNext()) {
        k->Edit();
        Wert z = Zeilen({"[Probe]", "Text=geändert", "<Zeilen>", "Text=y", "<Zeilen>", "Text=z"});
        Wert o = Optionen();
        k->Import(z, o);
        k->Update();
    }
    k->CloseRecordSet();
    EXPECT_EQ(Anzahl(*k, QStringLiteral("Text = 'geändert'")), 3);
    EXPECT_EQ(Anzahl(*k, QStringLiteral("Text = 'neu'")), 0);
    k->CloseObject();
    s->ImportFreigeben();
    s->SessionAbmelden();

    const QStringList zeilen = Gespeichert(server.pfad);
    EXPECT_EQ(zeilen.size(), 3003 + 2999 * 2 + 1 + 3 * 2);
    EXPECT_EQ(zeilen.filter(QStringLiteral("|\"zwei\"|")).size(), 1);
    EXPECT_EQ(zeilen.filter(QStringLiteral("|\"c\"|")).size(), 1);
    EXPECT_EQ(zeilen.filter(QStringLiteral("|\"x\"|")).size(), 0);
    EXPECT_EQ(zeilen.filter(QStringLiteral("|\"z\"|")).size(), 3);
}

// A second object with the same identification, refused by the unique index
// among many streamed rows, fails the group with the server's reason: nothing
// of the group is stored, and the connection takes no more.
TEST(NeueZeilen, ARowTheServerRefusesFailsTheWholeGroup)
{
    for (const int doppeltNach : {10, 2500}) {
        SCOPED_TRACE(doppeltNach);
        TestServer server(kKatalog);
        auto s = server.session();
        ASSERT_TRUE(s->ImportSperren());
        auto k = s->CreateObject(QStringLiteral("Probe"));
        QString erster;
        auto schreiben = [&](const QStringList& zeilen) {
            const QString f = FehlerText([&] {
                k->AddNew();
                Wert z = Zeilen(zeilen);
                Wert o = Optionen();
                k->Import(z, o);
                k->Update();
                k->CloseRecordSet();
            });
            if (erster.isEmpty())
                erster = f;
        };
        for (int i = 0; i < 5000; ++i) {
            schreiben({"[Probe]", QStringLiteral("Kennung=K%1").arg(i), "<Zeilen>", "Text=t"});
            if (i == doppeltNach)
                schreiben({"[Probe]", "Kennung=K3", "Text=doppelt"});
        }
        if (erster.isEmpty())
            erster = FehlerText([&] { s->Festschreiben(); });
        EXPECT_TRUE(erster.contains(QLatin1String("gesammelter Schreibvorgang"))) << erster.toStdString();
        EXPECT_TRUE(erster.contains(QLatin1String("u_Probe")) || !MitPostgres()) << erster.toStdString();
        EXPECT_EQ(FehlerText([&] { s->SessionAbmelden(); }), erster);
        EXPECT_EQ(Gespeichert(server.pfad), QStringList());
    }
}

// The server ends the connection while rows stream: the run learns it, and
// none of the group's rows is stored.
TEST(NeueZeilen, AConnectionLostInTheMiddleOfAStreamStoresNothingOfTheGroup)
{
    if (!MitPostgres())
        GTEST_SKIP() << "a connection of the shared server";
    TestServer server(kKatalog);
    auto s = server.session();
    ASSERT_TRUE(s->ImportSperren());
    auto k = s->CreateObject(QStringLiteral("Probe"));
    Anlegen(*k, {"[Probe]", "Kennung=K0"});
    Anweisung pid = s->speicher().db().anweisung(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid.schritt());
    const qint64 prozess = pid.ganzzahl(0);
    pid = Anweisung();
    for (int i = 1; i < 2000; ++i)
        Anlegen(*k, {"[Probe]", QStringLiteral("Kennung=K%1").arg(i), "Text=vor dem Ende"});
    PgDatenbank(server.pfad).ausführen(
        QByteArray("SELECT pg_terminate_backend(" + QByteArray::number(prozess) + ", 10000)").constData());
    QString fehler;
    for (int i = 2000; i < 6000 && fehler.isEmpty(); ++i)
        fehler = FehlerText([&] { Anlegen(*k, {"[Probe]", QStringLiteral("Kennung=K%1").arg(i), "Text=nach dem Ende"}); });
    if (fehler.isEmpty())
        fehler = FehlerText([&] { s->Festschreiben(); });
    EXPECT_TRUE(fehler.contains(QLatin1String("Verbindung"))) << fehler.toStdString();
    EXPECT_FALSE(FehlerText([&] { s->SessionAbmelden(); }).isEmpty());
    EXPECT_EQ(Gespeichert(server.pfad), QStringList());
}

// Rows of earlier objects are never undone by a rollback to a later
// savepoint: they stay and are committed, or, when a statement inside the
// savepoint had to write them, the whole group fails instead of losing them.
TEST(NeueZeilen, ARollbackToALaterSavepointNeverLosesEarlierObjectsRows)
{
    struct Fall {
        const char* name;
        bool liestImPunkt;   // a read of the class inside the savepoint
    } fälle[] = {{"nothing names the class inside", false}, {"a read of the class inside", true}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        TestServer server(kKatalog);
        Speicher sp(server.pfad);
        Datenbank& db = sp.db();
        db.schreibenBeginnen();
        auto platz = db.platz(QByteArrayLiteral("INSERT INTO \"k_Probe\" (\"Nummer\",\"Kennung\") VALUES (?,?)"));
        for (qint64 n = 1; n <= 3; ++n) {
            const SqlWert nummer(n);
            const SqlWert kennung(QStringLiteral("K%1").arg(n));
            db.neueZeilen({NeueZeile{platz.get(), {&nummer, &kennung}, false}});
        }
        QString fehler = FehlerText([&] {
            Sicherungspunkt punkt(db);
            if (fall.liestImPunkt) {
                Anweisung a = db.anweisung(QStringLiteral("SELECT count(*) FROM \"k_Probe\""));
                ASSERT_TRUE(a.schritt());
                EXPECT_EQ(a.ganzzahl(0), 3);
            }
            // left without release: rolled back to
        });
        if (fehler.isEmpty())
            fehler = FehlerText([&] { db.bestätigen(); });
        const bool verloren = MitPostgres() && fall.liestImPunkt;
        EXPECT_EQ(fehler.isEmpty(), !verloren) << fehler.toStdString();
        EXPECT_EQ(Gespeichert(server.pfad).size(), verloren ? 0 : 3);
    }
}
