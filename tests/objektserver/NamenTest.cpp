#include "Katalog.h"
#include "Speicher.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

const QString Gemeinsam61 = QStringLiteral("Krankenhausabrechnungsstammdatenvereinbarungsklasseabcdefghij");
const QString Lang64 = QStringLiteral("Feldname") + QString(56, QChar(u'Ä'));   // 64 characters, 120 bytes

QByteArray LangeNamenKatalog()
{
    const QString json = QStringLiteral(R"({"klassen": [
  {"name": "KrankenhausFachabteilungsVertragsdaten", "identifikation": ["Kennung"],
   "felder": [{"name": "Kennung"}, {"name": "%1"}],
   "teile": [{"name": "AbrechnungsvereinbarungenTeilA", "felder": [{"name": "Wert"}]},
             {"name": "AbrechnungsvereinbarungenTeilB", "felder": [{"name": "Wert"}, {"name": "%1"}]}]},
  {"name": "%2Eins", "identifikation": ["Kennung"], "eindeutig": true,
   "felder": [{"name": "Kennung"}, {"name": "%1"}, {"name": "%3"}],
   "teile": [{"name": "%2Teil", "felder": [{"name": "%1"}]}]},
  {"name": "%2Zwei", "identifikation": ["Kennung"], "eindeutig": true,
   "felder": [{"name": "Kennung"}, {"name": "%1"}],
   "teile": [{"name": "%2Teil", "felder": [{"name": "%1"}]}]}
]})")
                             .arg(Lang64, Gemeinsam61.left(60), Lang64.left(61) + QStringLiteral("ÖÖÖ"));
    return json.toUtf8();
}

// The rows of a part in their order, each as its field values joined by "/".
QStringList TeilZeilen(Speicher& sp, const QString& klasse, const QString& teil)
{
    const KlassenDef* k = sp.katalog().klasse(klasse);
    const TeilDef* t = k->teil(teil);
    QStringList spalten;
    for (const FeldDef& f : t->felder)
        spalten << bezeichner(f.spalte());
    Anweisung a = sp.db().anweisung(QStringLiteral("SELECT %1 FROM %2 ORDER BY \"Besitzer\", \"Position\"")
                                        .arg(spalten.join(QLatin1Char(',')), bezeichner(k->teilTabelle(*t))));
    QStringList zeilen;
    while (a.schritt()) {
        QStringList werte;
        for (int i = 0; i < spalten.size(); ++i)
            werte << a.text(i);
        zeilen << werte.join(QLatin1Char('/'));
    }
    return zeilen;
}

} // namespace

TEST(Namen, FitTheStoragesDeterministically)
{
    struct Fall {
        QString name;
        bool bleibt;
    };
    const Fall fälle[] = {
        {QStringLiteral("k_Ort"), true},
        {QString(63, QLatin1Char('a')), true},
        {QString(31, QChar(u'ß')) + QLatin1Char('x'), true},    // 63 bytes
        {QString(64, QLatin1Char('a')), false},
        {QString(32, QChar(u'ß')), false},                      // 64 bytes in 32 characters
        {QStringLiteral("t_") + QString(40, QChar(u'€')), false},   // three bytes each: cut between characters
        {QStringLiteral("k_") + Gemeinsam61 + QStringLiteral("Eins"), false},
    };
    const QRegularExpression streuwert(QStringLiteral("_[0-9a-f]{8}$"));
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name.toStdString());
        const QString n = speichername(f.name);
        EXPECT_LE(n.toUtf8().size(), MaxNamenBytes);
        EXPECT_EQ(n, speichername(f.name));
        if (f.bleibt) {
            EXPECT_EQ(n, f.name);
            continue;
        }
        EXPECT_TRUE(streuwert.match(n).hasMatch()) << n.toStdString();
        const QString kopf = n.left(n.size() - 9);
        EXPECT_TRUE(f.name.startsWith(kopf));
        EXPECT_GE(kopf.toUtf8().size(), MaxNamenBytes - 9 - 2);   // only a whole character is left off
    }
    // names alike in their first 61 characters stay apart
    EXPECT_NE(speichername(QStringLiteral("k_") + Gemeinsam61 + QStringLiteral("Eins")),
              speichername(QStringLiteral("k_") + Gemeinsam61 + QStringLiteral("Zwei")));
}

TEST(Namen, LongClassesPartsAndFieldsKeepEveryRow)
{
    TestServer server(LangeNamenKatalog());
    auto s = server.session();
    const QString vertrag = QStringLiteral("KrankenhausFachabteilungsVertragsdaten");
    const QString eins = Gemeinsam61.left(60) + QStringLiteral("Eins");
    const QString zwei = Gemeinsam61.left(60) + QStringLiteral("Zwei");
    const QString teil = Gemeinsam61.left(60) + QStringLiteral("Teil");
    const QString ähnlich = Lang64.left(61) + QStringLiteral("ÖÖÖ");

    auto v = s->CreateObject(vertrag);
    FindenOderAnlegen(*v, QStringLiteral("Kennung = 'V1'"),
                      {QStringLiteral("[") + vertrag + QLatin1Char(']'), QStringLiteral("Kennung=V1"),
                       Lang64 + QStringLiteral("=lang"), QStringLiteral("<AbrechnungsvereinbarungenTeilA>"),
                       QStringLiteral("Wert=a1"), QStringLiteral("<AbrechnungsvereinbarungenTeilA>"),
                       QStringLiteral("Wert=a2"), QStringLiteral("<AbrechnungsvereinbarungenTeilB>"),
                       QStringLiteral("Wert=b1"), Lang64 + QStringLiteral("=b1lang")});
    for (const QString& klasse : {eins, zwei}) {
        auto k = s->CreateObject(klasse);
        QStringList zeilen{QStringLiteral("[") + klasse + QLatin1Char(']'), QStringLiteral("Kennung=") + klasse.right(4),
                           Lang64 + QStringLiteral("=") + klasse.right(4)};
        if (klasse == eins)
            zeilen << ähnlich + QStringLiteral("=ähnlich");
        zeilen << QLatin1Char('<') + teil + QLatin1Char('>') << Lang64 + QStringLiteral("=t") + klasse.right(4);
        FindenOderAnlegen(*k, QStringLiteral("Kennung = '%1'").arg(klasse.right(4)), zeilen);
    }
    s->SessionAbmelden();

    Speicher sp(server.pfad);
    EXPECT_EQ(TeilZeilen(sp, vertrag, QStringLiteral("AbrechnungsvereinbarungenTeilA")),
              (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    EXPECT_EQ(TeilZeilen(sp, vertrag, QStringLiteral("AbrechnungsvereinbarungenTeilB")),
              QStringList{QStringLiteral("b1/b1lang")});
    EXPECT_EQ(TeilZeilen(sp, eins, teil), QStringList{QStringLiteral("tEins")});
    EXPECT_EQ(TeilZeilen(sp, zwei, teil), QStringList{QStringLiteral("tZwei")});

    auto s2 = server.session();
    EXPECT_EQ(s2->CreateObject(vertrag)->FeldLesen(Lang64, QStringLiteral("WHERE Kennung = 'V1'")), Wert("lang"));
    auto e = s2->CreateObject(eins);
    EXPECT_EQ(Anzahl(*e), 1);
    EXPECT_EQ(e->FeldLesen(Lang64, QStringLiteral("WHERE Kennung = 'Eins'")), Wert("Eins"));
    EXPECT_EQ(e->FeldLesen(ähnlich, QStringLiteral("WHERE %1 = 'Eins'").arg(Lang64)), Wert("ähnlich"));
    EXPECT_EQ(Anzahl(*s2->CreateObject(zwei)), 1);

    // every name stands in the storage as derived, found by its exact name
    for (const QString& klasse : {vertrag, eins, zwei}) {
        const KlassenDef* k = sp.katalog().klasse(klasse);
        EXPECT_TRUE(sp.db().tabelleExistiert(k->tabelle())) << klasse.toStdString();
        EXPECT_TRUE(sp.db().spaltenVon(k->tabelle()).count(Lang64.toLower()) == 0);
        EXPECT_TRUE(sp.db().spaltenVon(k->tabelle()).count(speichername(Lang64).toLower()) == 1);
        for (const TeilDef& t : k->teile)
            EXPECT_TRUE(sp.db().tabelleExistiert(k->teilTabelle(t)));
    }
    // a second creation with the same catalogue finds every table and column
    EXPECT_NO_THROW(Speicher::Anlegen(server.pfad, LangeNamenKatalog(), QString()));
}

TEST(Namen, ACatalogueWhoseNamesCollideIsRefusedNamingBoth)
{
    struct Fall {
        const char* katalog;
        const char* erster;
        const char* zweiter;
    };
    const Fall fälle[] = {
        {R"({"klassen": [{"name": "A_B", "felder": [{"name": "C"}], "teile": [{"name": "C", "felder": []}]},
                         {"name": "A", "teile": [{"name": "B_C", "felder": []}]}]})",
         "des Teils 'C' der Klasse 'A_B'", "des Teils 'B_C' der Klasse 'A'"},
        {R"({"klassen": [{"name": "A_B", "identifikation": ["K"], "felder": [{"name": "K"}]},
                         {"name": "A", "teile": [{"name": "B", "felder": []}]}]})",
         "der Identifikationsindex der Klasse 'A_B'", "der Index des Teils 'B' der Klasse 'A'"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.katalog);
        TempOrdner ordner;
        const ServerOrt ort(ordner);
        Speicher::Anlegen(ort.ort(), {}, QString());
        const QString datei = ordner.schreiben(QStringLiteral("k.json"), QByteArray(f.katalog));
        QProcess p;
        p.start(QStringLiteral(DEXTRION_SERVER_PROGRAMM), {QStringLiteral("anlegen"), ort.ort(), datei});
        p.waitForFinished(60000);
        const QString fehler = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(fehler.contains(QString::fromUtf8(f.erster))) << fehler.toStdString();
        EXPECT_TRUE(fehler.contains(QString::fromUtf8(f.zweiter))) << fehler.toStdString();
        Speicher sp(ort.ort());
        EXPECT_EQ(sp.katalog().klasse(QStringLiteral("A")), nullptr);   // nothing of it was stored
    }
}

TEST(Namen, EveryServerHasAnIdentityOfItsOwn)
{
    TestServer a;
    TestServer b;
    const QString kennung = a.session(false)->ServerKennung();
    EXPECT_EQ(kennung.size(), 36);
    EXPECT_EQ(a.session(false)->ServerKennung(), kennung);
    EXPECT_NE(b.session(false)->ServerKennung(), kennung);
    Speicher::Anlegen(a.pfad, TestKatalog(), QString());   // adding a catalogue keeps it
    EXPECT_EQ(a.session(false)->ServerKennung(), kennung);
}

TEST(Namen, AServerMadeBeforeGetsItsLongNamesShortenedAndAnIdentity)
{
    TestServer server(LangeNamenKatalog());
    const QString vertrag = QStringLiteral("KrankenhausFachabteilungsVertragsdaten");
    const QString teilA = QStringLiteral("AbrechnungsvereinbarungenTeilA");
    {
        auto s = server.session();
        FindenOderAnlegen(*s->CreateObject(vertrag), QStringLiteral("Kennung = 'V1'"),
                          {QStringLiteral("[") + vertrag + QLatin1Char(']'), QStringLiteral("Kennung=V1"),
                           Lang64 + QStringLiteral("=lang"), QLatin1Char('<') + teilA + QLatin1Char('>'),
                           QStringLiteral("Wert=a1")});
        s->SessionAbmelden();
    }
    {
        // the names as the program before kept them: whole in a file, cut to 63 bytes by PostgreSQL
        Speicher sp(server.pfad);
        const KlassenDef* k = sp.katalog().klasse(vertrag);
        auto früher = [](const QString& name) {
            if (!MitPostgres())
                return name;
            QString n;
            for (const QChar c : name)
                if ((n + c).toUtf8().size() <= MaxNamenBytes)
                    n += c;
                else
                    break;
            return n;
        };
        Datenbank& db = sp.db();
        Transaktion t(db);
        const QString teilTabelle = QStringLiteral("t_") + vertrag + QLatin1Char('_') + teilA;
        for (const QString& sql :
             {QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(bezeichner(k->teilTabelle(*k->teil(teilA))),
                                                               bezeichner(früher(teilTabelle))),
              QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                  .arg(bezeichner(k->tabelle()), bezeichner(speichername(Lang64)), bezeichner(früher(Lang64))),
              QStringLiteral("UPDATE meta SET wert = '2' WHERE schluessel = 'schema'"),
              QStringLiteral("DELETE FROM meta WHERE schluessel = 'kennung'")})
            db.ausführen(sql.toUtf8().constData());
        t.bestätigen();
    }
    auto s = server.session();
    EXPECT_EQ(s->ServerKennung().size(), 36);
    EXPECT_EQ(s->CreateObject(vertrag)->FeldLesen(Lang64, QStringLiteral("WHERE Kennung = 'V1'")), Wert("lang"));
    s->SessionAbmelden();
    Speicher sp(server.pfad);
    EXPECT_EQ(TeilZeilen(sp, vertrag, teilA), QStringList{QStringLiteral("a1")});
}
