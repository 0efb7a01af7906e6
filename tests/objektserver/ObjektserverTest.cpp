#include "TestServer.h"

#include "Datum.h"
#include "Fehler.h"
#include "ServerObjektFabrik.h"
#include "ServerFehler.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace stammlader;
using namespace stammlader::objektserver;
using server::KlassenObjekt;

namespace {

template <typename F>
int FehlerNummer(F&& f)
{
    try {
        f();
    } catch (const Fehler& e) {
        return e.nummer();
    }
    return 0;
}

} // namespace

TEST(Anmeldung, OnlyTheTechnicalUserWithItsPasswordLogsOn)
{
    TestServer server;
    struct Fall {
        const char* benutzer;
        const char* passwort;
        bool erfolg;
    } fälle[] = {
        {"Service", "8026917", true}, {"SERVICE", "8026917", true}, {"Service", "8026918", false},
        {"Service", "", false},       {"Admin", "8026917", false},  {"", "", false},
    };
    for (const Fall& f : fälle) {
        auto s = server.session(false);
        SCOPED_TRACE(f.benutzer + std::string("/") + f.passwort);
        EXPECT_EQ(s->SessionAnmelden(QString::fromUtf8(f.benutzer), QString::fromUtf8(f.passwort), QStringLiteral("Stammlader")),
                  f.erfolg);
        EXPECT_EQ(s->SessionId().isEmpty(), !f.erfolg);
    }
}

// The store holds the password hash and all data: whatever the umask, a new
// database and its WAL are the user's alone; an existing file keeps its mode.
TEST(Speicher, NewDatabaseAndItsWalAreTheUsersAloneAnExistingFileKeepsItsMode)
{
    const mode_t alt = ::umask(022);
    struct Fall {
        const char* name;
        int vorher;   // mode of a file that is already there, -1 for none
        int erwartet;
    } fälle[] = {{"neu", -1, 0600}, {"vorhanden", 0640, 0640}};
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        TempOrdner ordner;
        const QString pfad = ordner.datei(QStringLiteral("server.db"));
        if (f.vorher >= 0) {
            ordner.schreiben(QStringLiteral("server.db"), QByteArray());
            ASSERT_EQ(::chmod(QFile::encodeName(pfad).constData(), mode_t(f.vorher)), 0);
        }
        Speicher::Anlegen(pfad, TestKatalog(), QString());
        ServerSession s(pfad);
        ASSERT_TRUE(s.SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString()));
        FindenOderAnlegen(*s.CreateObject(QStringLiteral("Ort")), QStringLiteral("Kennung = 'B'"),
                          {QStringLiteral("[Ort]"), QStringLiteral("Kennung=B")});
        for (const char* endung : {"", "-wal"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(pfad + QLatin1String(endung)).constData(), &st), 0) << endung;
            EXPECT_EQ(st.st_mode & 0777, mode_t(f.erwartet)) << endung;
        }
    }
    ::umask(alt);
}

TEST(Anmeldung, EveryOperationFailsWithoutLogon)
{
    TestServer server;
    auto s = server.session(false);
    EXPECT_EQ(FehlerNummer([&] { s->Version(); }), ServerFehlernummer::NichtAngemeldet);
    EXPECT_EQ(FehlerNummer([&] { s->NutzerBereich(); }), ServerFehlernummer::NichtAngemeldet);
    EXPECT_EQ(FehlerNummer([&] { s->PatchlevelErmitteln(); }), ServerFehlernummer::NichtAngemeldet);
    EXPECT_EQ(FehlerNummer([&] { s->CreateObject(QStringLiteral("Ort")); }), ServerFehlernummer::NichtAngemeldet);

    // an object outlives the logon of its session but not its rights
    auto angemeldet = server.session();
    auto ort = angemeldet->CreateObject(QStringLiteral("Ort"));
    angemeldet->SessionAbmelden();
    EXPECT_TRUE(angemeldet->SessionId().isEmpty());
    EXPECT_EQ(FehlerNummer([&] { ort->OpenRecordSet(QString()); }), ServerFehlernummer::NichtAngemeldet);
}

TEST(Anmeldung, MetaDataComeFromTheServer)
{
    TestServer server;
    {
        Speicher sp(server.pfad);
        sp.setzeMeta(QStringLiteral("nutzerbereich"), QStringLiteral("KK"));
        sp.setzeMeta(QStringLiteral("patchlevel"), QStringLiteral("7"));
    }
    auto s = server.session();
    EXPECT_EQ(s->Version(), QStringLiteral("3.23.1.50"));
    EXPECT_EQ(s->NutzerBereich(), QStringLiteral("KK"));
    EXPECT_EQ(s->PatchlevelErmitteln(), QStringLiteral("7"));
    EXPECT_EQ(s->KlassenName(), QStringLiteral("Session"));
}

TEST(Fabrik, ServerSessionOpensTheNamedDatabaseAndOtherIdentifiersFail)
{
    TestServer server;
    qputenv("DEXTRION_SERVER_DB", server.pfad.toUtf8());
    ServerObjektFabrik fabrik;
    auto objekt = std::dynamic_pointer_cast<server::Session>(fabrik.Erzeugen(QStringLiteral("quiLOGAComServer.Session")));
    ASSERT_TRUE(objekt);
    EXPECT_TRUE(objekt->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader")));
    for (const char* id : {"quiLOGAData.File", "QDXProxy.Ort", "quiLOGAComClient.LocalSession"})
        EXPECT_EQ(FehlerNummer([&] { fabrik.Erzeugen(QString::fromUtf8(id)); }), Fehlernummer::ObjektErstellung) << id;
    // the network session needs the CORBA client's target first
    EXPECT_EQ(FehlerNummer([&] { fabrik.Erzeugen(QStringLiteral("QDXProxy.Session")); }), ServerFehlernummer::Allgemein);

    qputenv("DEXTRION_SERVER_DB", server.ordner.datei(QStringLiteral("fehlt.db")).toUtf8());
    EXPECT_EQ(FehlerNummer([&] { fabrik.Erzeugen(QStringLiteral("quiLOGAComServer.Session")); }),
              ServerFehlernummer::Datenbank);
    EXPECT_FALSE(QFile::exists(server.ordner.datei(QStringLiteral("fehlt.db"))));
    qunsetenv("DEXTRION_SERVER_DB");
}

TEST(KlassenObjekt, UnknownClassIsAServerError)
{
    TestServer server;
    auto s = server.session();
    EXPECT_EQ(FehlerNummer([&] { s->CreateObject(QStringLiteral("Gibtsnicht")); }), ServerFehlernummer::Klasse);
    bool proxy = true;
    auto ort = s->CreateObject(QStringLiteral("ort"), false, proxy);
    EXPECT_FALSE(proxy);
    EXPECT_EQ(ort->Klasse(), QStringLiteral("Ort"));
}

TEST(KlassenObjekt, FindOrCreateByIdentification)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    EXPECT_EQ(ort->ObjektIdentifikationsFelder(), Wert::listeAb1({Wert("Kennung")}, Art::Text));
    EXPECT_EQ(ort->ObjektKennung()[0], Wert("Nummer"));

    const Wert n1 = FindenOderAnlegen(*ort, QStringLiteral("Kennung='B'"), {"[Orte]", "Kennung=B", "Name=Berlin"});
    const Wert n2 = FindenOderAnlegen(*ort, QStringLiteral("Kennung='H'"), {"[Orte]", "Kennung=H", "Einwohner=0042"});
    const Wert n3 = FindenOderAnlegen(*ort, QStringLiteral("Kennung='B'"), {"[Orte]", "Kennung=B", "Einwohner=3"});
    EXPECT_EQ(n1, Wert(1));
    EXPECT_EQ(n2, Wert(2));
    EXPECT_EQ(n3, n1);
    EXPECT_EQ(Anzahl(*ort), 2);
    ort->OpenRecordSet(QStringLiteral("Kennung = 'B'"));
    ASSERT_FALSE(ort->Eof());
    EXPECT_EQ(ort->Feld(QStringLiteral("Name")), Wert("Berlin"));   // kept by the change
    EXPECT_EQ(ort->Feld(QStringLiteral("einwohner")), Wert(3));
    EXPECT_EQ(ort->FeldLesen(QStringLiteral("Einwohner"), QStringLiteral("WHERE Kennung = 'H'")), Wert(42));
    EXPECT_TRUE(ort->FeldLesen(QStringLiteral("Einwohner"), QStringLiteral("WHERE Kennung = 'X'")).istLeer());
}

TEST(KlassenObjekt, CursorWalksEveryRecordInOrder)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    for (int i = 0; i < 250; ++i)
        FindenOderAnlegen(*ort, QStringLiteral("Nummer = 0"), {"[Ort]", QStringLiteral("Kennung=K%1").arg(i, 3, 10, QLatin1Char('0'))});
    int n = 0;
    ort->OpenRecordSet(QStringLiteral("Nummer > 0 ORDER BY Kennung DESC"));
    ort->MoveNext();
    ort->MoveFirst();
    QString vorher = QStringLiteral("ZZZ");
    for (; !ort->Eof(); ort->MoveNext(), ++n) {
        const QString k = ort->Feld(QStringLiteral("Kennung")).text();
        EXPECT_LT(k, vorher);
        vorher = k;
    }
    EXPECT_EQ(n, 250);
    EXPECT_NE(FehlerNummer([&] { ort->MoveNext(); }), 0);
    EXPECT_NE(FehlerNummer([&] { ort->Feld(QStringLiteral("Kennung")); }), 0);
    EXPECT_NE(FehlerNummer([&] { ort->Edit(); }), 0);
}

TEST(KlassenObjekt, AChangeWritesTheChangedFieldsAndTheCursorKeepsItsPlace)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    for (const char* k : {"A", "B", "C"})
        FindenOderAnlegen(*ort, QStringLiteral("Nummer = 0"), {"[Ort]", QStringLiteral("Kennung=%1").arg(QLatin1String(k)), "Name=Alt", "Einwohner=1"});

    ort->OpenRecordSet(QStringLiteral("Nummer > 0"));
    // a record added while the cursor stands on A is the current one until the cursor moves
    ort->AddNew();
    Wert neu = Zeilen({"[Ort]", "Kennung=D", "Name=Neu"});
    Wert o = Optionen();
    ort->Import(neu, o);
    ort->Update();
    EXPECT_EQ(ort->Feld(QStringLiteral("Kennung")), Wert("D"));
    ort->Edit();
    Wert änderung = Zeilen({"[Ort]", "Kennung=D", "Name=Neu", "Einwohner=7"});
    ort->Import(änderung, o);
    ort->Update();
    EXPECT_EQ(ort->Feld(QStringLiteral("Einwohner")), Wert(7));
    ort->MoveNext();
    EXPECT_EQ(ort->Feld(QStringLiteral("Kennung")), Wert("B"));

    // equal values and changed ones in one change: the stored record and the cursor agree
    ort->Edit();
    Wert gleich = Zeilen({"[Ort]", "Kennung=B", "Name=Alt", "Einwohner=2"});
    ort->Import(gleich, o);
    ort->Update();
    EXPECT_EQ(ort->Feld(QStringLiteral("Einwohner")), Wert(2));
    EXPECT_EQ(ort->Feld(QStringLiteral("Name")), Wert("Alt"));
    ort->CloseRecordSet();

    const Wert sätze = ort->RecordSetLesen(Wert("Kennung,Name,Einwohner"), QStringLiteral("ORDER BY Kennung"));
    ASSERT_EQ(sätze.obergrenze(), 4);
    const Wert erwartet[] = {Wert::listeAb1({Wert("A"), Wert("Alt"), Wert(1)}),
                             Wert::listeAb1({Wert("B"), Wert("Alt"), Wert(2)}),
                             Wert::listeAb1({Wert("C"), Wert("Alt"), Wert(1)}),
                             Wert::listeAb1({Wert("D"), Wert("Neu"), Wert(7)})};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sätze[i + 1], erwartet[i]) << i;
}

TEST(KlassenObjekt, TextsComeBackAsTheyWereStoredAndAreFoundByThemselves)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    const QString texte[] = {QStringLiteral("Müller & Söhne"), QStringLiteral("€ 5,–"), QStringLiteral("Gruß 😀 aus Köln"),
                             QStringLiteral("O'Brien"), QStringLiteral("x")};
    int i = 0;
    for (const QString& t : texte) {
        const QString kennung = QStringLiteral("K%1").arg(++i);
        FindenOderAnlegen(*ort, QStringLiteral("Kennung='%1'").arg(kennung), {"[Ort]", QStringLiteral("Kennung=") + kennung, QStringLiteral("Name=") + t});
        // a change to the same text and back keeps it whole
        FindenOderAnlegen(*ort, QStringLiteral("Kennung='%1'").arg(kennung), {"[Ort]", QStringLiteral("Kennung=") + kennung, QStringLiteral("Name=") + t});
    }
    i = 0;
    for (const QString& t : texte) {
        const QString kennung = QStringLiteral("K%1").arg(++i);
        QString literal = t;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        EXPECT_EQ(ort->FeldLesen(QStringLiteral("Kennung"), QStringLiteral("Name = '%1'").arg(literal)), Wert(kennung)) << t.toStdString();
        EXPECT_EQ(ort->FeldLesen(QStringLiteral("Name"), QStringLiteral("Kennung = '%1'").arg(kennung)), Wert(t)) << t.toStdString();
    }
    EXPECT_EQ(Anzahl(*ort), 5);
}

// Long texts reach the storage without copies of their own. What the cursor
// keeps of them, and what it hands out, must not depend on the caller's
// lines and condition, which the caller lets go (and the allocator unmaps).
TEST(KlassenObjekt, LongTextsStayWholeWhenTheCallerLetsGoOfItsLinesAndCondition)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    const QString kennung = QString(150000, QChar(u'k')) + QStringLiteral("ä1");
    const QString name = QString(300000, QChar(u'ö')) + QStringLiteral("😀");
    const QString bedingung = QStringLiteral("Kennung='") + kennung + QStringLiteral("'");
    const QString termin = QString(200000, QChar(u't'));

    ort->OpenRecordSet(QString(bedingung.constData(), bedingung.size()));   // a clause of the call alone
    ASSERT_TRUE(ort->Eof());
    ort->AddNew();
    {
        Wert zeilen = Zeilen({QStringLiteral("[Ort]"), QStringLiteral("Kennung=") + kennung,
                              QStringLiteral("Name=") + name});
        Wert optionen = Optionen();
        ort->Import(zeilen, optionen);
    }
    ort->Update();
    Wert gelesen = ort->Feld(QStringLiteral("Name"));
    ort->MoveFirst();   // runs the condition again, its text long gone
    ASSERT_FALSE(ort->Eof());
    EXPECT_EQ(ort->Feld(QStringLiteral("Kennung")), Wert(kennung));
    ort->CloseRecordSet();
    EXPECT_EQ(gelesen, Wert(name));
    EXPECT_EQ(ort->FeldLesen(QStringLiteral("Name"), bedingung), Wert(name));

    // found by the long value and changed; a long text of a part as well
    auto kasse = s->CreateObject(QStringLiteral("Kasse"));
    kasse->OpenRecordSet(QStringLiteral("IK = 1"));
    kasse->AddNew();
    {
        Wert zeilen = Zeilen({QStringLiteral("[Kasse]"), QStringLiteral("IK=1"), QStringLiteral("Name=") + name,
                              QStringLiteral("<Termine>"), QStringLiteral("Tag=1"), QStringLiteral("Text=") + termin});
        Wert optionen = Optionen();
        kasse->Import(zeilen, optionen);
    }
    kasse->Update();
    kasse->CloseRecordSet();
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("Name"), QStringLiteral("IK = 1")), Wert(name));
    FindenOderAnlegen(*ort, bedingung, {QStringLiteral("[Ort]"), QStringLiteral("Kennung=") + kennung, QStringLiteral("Name=kurz")});
    EXPECT_EQ(Anzahl(*ort), 1);
    EXPECT_EQ(ort->FeldLesen(QStringLiteral("Name"), bedingung), Wert("kurz"));
}

TEST(KlassenObjekt, RecordSetLesenGivesRecordsOfTheGivenFields)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    for (int i = 1; i <= 5; ++i)
        FindenOderAnlegen(*ort, QStringLiteral("Nummer = 0"),
                          {"[Ort]", QStringLiteral("Kennung=K%1").arg(i), QStringLiteral("Einwohner=%1").arg(i * 10)});
    const Wert r = ort->RecordSetLesen(Wert::listeAb1({Wert("Einwohner"), Wert("Kennung")}),
                                       QStringLiteral("WHERE Nummer >= 2 AND Nummer < 4"));
    ASSERT_EQ(r.obergrenze(), 2);
    EXPECT_EQ(r[1], Wert::listeAb1({Wert(20), Wert("K2")}));
    EXPECT_EQ(r[2], Wert::listeAb1({Wert(30), Wert("K3")}));
    EXPECT_EQ(ort->RecordSetLesen(Wert("Nummer"), QStringLiteral("WHERE Nummer > 99")).obergrenze(), 0);
    EXPECT_EQ(FehlerNummer([&] { ort->RecordSetLesen(Wert::listeAb1({Wert("Fehlt")}), QString()); }),
              ServerFehlernummer::Bedingung);
}

TEST(Import, ValuesAreConvertedByTheFieldType)
{
    TestServer server;
    auto s = server.session();
    FindenOderAnlegen(*s->CreateObject(QStringLiteral("Ort")), QStringLiteral("Kennung='B'"), {"[Ort]", "Kennung=B"});
    auto kasse = s->CreateObject(QStringLiteral("Kasse"));
    FindenOderAnlegen(*kasse, QStringLiteral("IK=1"),
                      {"[Kasse]", "IK=0001", "Name=O'Brien", "Art=kh", "Status=Aktiv", "Stufe=Zwei",
                       "Gegruendet=02.01.2024 13:45:00", "Aktiv=Wahr", "Satz=1,5", "Klasse=255", "Sitz=B"});
    kasse->OpenRecordSet(QStringLiteral("IK = 1"));
    ASSERT_FALSE(kasse->Eof());
    EXPECT_EQ(kasse->Feld(QStringLiteral("Name")), Wert("O'Brien"));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Art")), Wert(7));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Status")), Wert("A"));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Stufe")), Wert::byte(2));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Gegruendet")), Wert::datum(DatumAus(2024, 1, 2, 13, 45, 0)));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Aktiv")), Wert(true));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Satz")), Wert(1.5));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Klasse")), Wert::byte(255));
    EXPECT_EQ(kasse->Feld(QStringLiteral("Sitz")), Wert(1));

    // value lists: long text, short text or the stored value, in any case
    for (const char* art : {"Krankenhaus", "KRANKENHAUS", "KH", "7"}) {
        FindenOderAnlegen(*kasse, QStringLiteral("IK=1"), {"[Kasse]", "IK=1", QStringLiteral("Art=%1").arg(QLatin1String(art))});
        EXPECT_EQ(kasse->FeldLesen(QStringLiteral("Art"), QStringLiteral("WHERE IK = 1")), Wert(7)) << art;
    }
}

TEST(Import, FaultyLinesAreServerErrorsNamingFieldAndClass)
{
    TestServer server;
    auto s = server.session();
    auto kasse = s->CreateObject(QStringLiteral("Kasse"));
    struct Fall {
        const char* zeile;
        const char* imText;
    } fälle[] = {
        {"Gibtsnicht=1", "'Gibtsnicht'"}, {"IK=abc", "'IK'"},          {"Klasse=256", "'Klasse'"},
        {"Art=Kasse", "'Art'"},           {"Gegruendet=morgen", "'Gegruendet'"}, {"Aktiv=vielleicht", "'Aktiv'"},
        {"Sitz=Nirgendwo", "Nirgendwo"},  {"ohne Gleichheitszeichen", "ohne"}, {"Nummer=5", "Nummer"},
        {"<Fehlteil>", "Fehlteil"},       {"IK=99999999999", "'IK'"},
    };
    for (const Fall& f : fälle) {
        kasse->AddNew();
        Wert z = Zeilen({"[Kasse]", QString::fromUtf8(f.zeile)});
        Wert o = Optionen();
        const QString text = FehlerText([&] { kasse->Import(z, o); });
        EXPECT_TRUE(text.contains(QString::fromUtf8(f.imText))) << f.zeile << " -> " << text.toStdString();
    }
    EXPECT_TRUE(FehlerText([&] {
                    kasse->AddNew();
                    Wert z = Zeilen({"[Kasse]", "Gibtsnicht=1"});
                    Wert o = Optionen();
                    kasse->Import(z, o);
                }).contains(QStringLiteral("'Kasse'")));
    // nothing was stored by the failed lines
    kasse->CloseRecordSet();
    EXPECT_EQ(Anzahl(*kasse), 0);
}

TEST(Import, OptionNonfIgnoresUnknownFields)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    FindenOderAnlegen(*ort, QStringLiteral("Kennung='A'"), {"[Ort]", "Kennung=A", "Unbekannt=1", "Name=x"}, {"NONF"});
    EXPECT_EQ(ort->FeldLesen(QStringLiteral("Name"), QStringLiteral("WHERE Kennung='A'")), Wert("x"));
}

TEST(Import, AddIfNewSetsFieldsAndPartsOnlyOnNewObjects)
{
    TestServer server;
    auto s = server.session();
    auto kasse = s->CreateObject(QStringLiteral("Kasse"));
    const QStringList zeilen = {"[Kasse]", "IK=5", "Name.ADDIFNEW=Erst", "<Termine.ADDIFNEW>", "Tag=1", "Text=a"};
    FindenOderAnlegen(*kasse, QStringLiteral("IK=5"), zeilen);
    FindenOderAnlegen(*kasse, QStringLiteral("IK=5"),
                      {"[Kasse]", "IK=5", "Name.ADDIFNEW=Zweit", "<Termine.ADDIFNEW>", "Tag=9"});
    EXPECT_EQ(kasse->FeldLesen(QStringLiteral("Name"), QStringLiteral("WHERE IK=5")), Wert("Erst"));

    Speicher sp(server.pfad);
    auto tage = [&] {
        QStringList t;
        Anweisung a = sp.db().anweisung(QStringLiteral("SELECT \"Tag\", \"Text\" FROM \"t_Kasse_Termine\" ORDER BY \"Position\""));
        while (a.schritt())
            t << a.text(0) + QLatin1Char('/') + a.text(1);
        return t;
    };
    s->SessionAbmelden();   // commits what the session wrote
    EXPECT_EQ(tage(), QStringList{QStringLiteral("1/a")});

    // a plain part replaces the stored rows
    s->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QString());
    FindenOderAnlegen(*kasse, QStringLiteral("IK=5"), {"[Kasse]", "IK=5", "<Termine>", "Tag=2", "<Termine>", "Tag=3", "Text=c"});
    s->SessionAbmelden();
    EXPECT_EQ(tage(), (QStringList{QStringLiteral("2/"), QStringLiteral("3/c")}));
}

TEST(Nummernkreis, LaggingCounterFailsUpdateUntilRepaired)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    FindenOderAnlegen(*ort, QStringLiteral("Kennung='A'"), {"[Ort]", "Kennung=A"});
    FindenOderAnlegen(*ort, QStringLiteral("Kennung='B'"), {"[Ort]", "Kennung=B"});
    auto kreise = s->CreateObject(QStringLiteral("NummernkreisTyp"));
    EXPECT_EQ(kreise->FeldLesen(QStringLiteral("Zähler"), QStringLiteral("WHERE Kennung = 'ORT'")), Wert(2));
    FindenOderAnlegen(*kreise, QStringLiteral("Kennung = 'ORT'"), {"[NummernkreisTyp]", "Zähler=1"});

    const QString text = FehlerText([&] { FindenOderAnlegen(*ort, QStringLiteral("Kennung='C'"), {"[Ort]", "Kennung=C"}); });
    EXPECT_TRUE(text.contains(QStringLiteral("ORT"))) << text.toStdString();
    EXPECT_EQ(FehlerNummer([&] { FindenOderAnlegen(*ort, QStringLiteral("Kennung='C'"), {"[Ort]", "Kennung=C"}); }),
              ServerFehlernummer::Nummernkreis);
    EXPECT_EQ(Anzahl(*ort), 2);

    EXPECT_TRUE(kreise->NummernkreisReparieren());
    EXPECT_FALSE(kreise->NummernkreisReparieren());
    EXPECT_EQ(FindenOderAnlegen(*ort, QStringLiteral("Kennung='C'"), {"[Ort]", "Kennung=C"}), Wert(3));
    EXPECT_EQ(FehlerNummer([&] { ort->NummernkreisReparieren(); }), ServerFehlernummer::Klasse);
}

// A repair inside an open write group is part of it: committing there would
// keep part of a unit whose journal records are still to come. Outside a
// group it commits at once.
TEST(Nummernkreis, ARepairInsideAWriteGroupCommitsNothingOfIt)
{
    TestServer server;
    auto s = server.session();
    auto ort = s->CreateObject(QStringLiteral("Ort"));
    FindenOderAnlegen(*ort, QStringLiteral("Kennung='A'"), {"[Ort]", "Kennung=A"});
    FindenOderAnlegen(*ort, QStringLiteral("Kennung='B'"), {"[Ort]", "Kennung=B"});
    auto kreise = s->CreateObject(QStringLiteral("NummernkreisTyp"));
    FindenOderAnlegen(*kreise, QStringLiteral("Kennung = 'ORT'"), {"[NummernkreisTyp]", "Zähler=1"});
    auto andere = server.session();
    auto zähler = [&] {
        return andere->CreateObject(QStringLiteral("NummernkreisTyp"))
            ->FeldLesen(QStringLiteral("Zähler"), QStringLiteral("WHERE Kennung = 'ORT'"));
    };

    auto nachricht = s->CreateObject(QStringLiteral("Nachricht"));
    FindenOderAnlegen(*nachricht, QStringLiteral("Nummer = 0"), {"[Nachricht]", "Text=offen"});   // opens a group
    EXPECT_EQ(FehlerNummer([&] { FindenOderAnlegen(*ort, QStringLiteral("Kennung='C'"), {"[Ort]", "Kennung=C"}); }),
              ServerFehlernummer::Nummernkreis);
    EXPECT_TRUE(kreise->NummernkreisReparieren());
    EXPECT_EQ(Anzahl(*andere->CreateObject(QStringLiteral("Nachricht"))), 0);
    EXPECT_EQ(zähler(), Wert(1));
    EXPECT_EQ(FindenOderAnlegen(*ort, QStringLiteral("Kennung='C'"), {"[Ort]", "Kennung=C"}), Wert(3));
    s->Festschreiben();
    EXPECT_EQ(Anzahl(*andere->CreateObject(QStringLiteral("Nachricht"))), 1);
    EXPECT_EQ(Anzahl(*andere->CreateObject(QStringLiteral("Ort"))), 3);
    EXPECT_EQ(zähler(), Wert(3));

    FindenOderAnlegen(*kreise, QStringLiteral("Kennung = 'ORT'"), {"[NummernkreisTyp]", "Zähler=1"});
    EXPECT_TRUE(kreise->NummernkreisReparieren());
    EXPECT_EQ(zähler(), Wert(3));
}

TEST(Journal, RecordsAreNumberedFromImprotAndReadInBlocks)
{
    TestServer server;
    auto s = server.session();
    auto journal = s->CreateObject(QStringLiteral("ImportProtokoll"));
    const double start = DatumAus(2024, 3, 18, 14, 25, 30);
    for (int i = 1; i <= 3; ++i) {
        journal->OpenRecordSet(QStringLiteral("Datei = 'Kataloge\\Orte%1.kon'").arg(i));
        ASSERT_TRUE(journal->Eof());
        journal->AddNew();
        server::ImportProtokollSchreibenArgumente a;
        a.Datei = QStringLiteral("Kataloge\\Orte%1.kon").arg(i);
        a.Revision = QString::number(i + 6);
        a.Status = i == 2 ? QStringLiteral("E") : QString();
        a.SammelDatei = i == 1;
        a.ZeitpunktStart = start;
        a.ZeitpunktEnde = start + i / 86400.0;
        a.Eingelesen = 10 * i;
        a.Geändert = i;
        a.Angelegt = 2 * i;
        journal->ImportProtokollSchreiben(a);
        journal->Update();
        EXPECT_EQ(journal->Feld(QStringLiteral("Nummer")), Wert(i));
        journal->CloseRecordSet();
    }
    auto kreise = s->CreateObject(QStringLiteral("NummernkreisTyp"));
    EXPECT_EQ(kreise->FeldLesen(QStringLiteral("Zähler"), QStringLiteral("WHERE Kennung = 'IMPROT'")), Wert(3));

    const Wert r = journal->RecordSetLesen(Wert::listeAb1({Wert("Datei"), Wert("Revision"), Wert("Status")}),
                                           QStringLiteral("WHERE Nummer >= 1 AND Nummer < 3001"));
    ASSERT_EQ(r.obergrenze(), 3);
    EXPECT_EQ(r[2], Wert::listeAb1({Wert("Kataloge\\Orte2.kon"), Wert("8"), Wert("E")}));
    EXPECT_EQ(journal->FeldLesen(QStringLiteral("SammelDatei"), QStringLiteral("WHERE Datei = 'Kataloge\\Orte1.kon'")),
              Wert(true));
    const QString selektion = QStringLiteral("ZeitpunktStart >= {ts '2024-03-18 14:25:30'} AND ZeitpunktEnde <= "
                                             "{ts '2024-03-18 14:25:32'} ORDER BY ZeitpunktStart, Datei");
    EXPECT_EQ(Anzahl(*journal, selektion), 2);
}

TEST(EinstellungsTyp, CreateReadWriteAndDelete)
{
    TestServer server;
    auto s = server.session();
    auto et = s->CreateObject(QStringLiteral("EinstellungsTyp"));
    EXPECT_TRUE(et->FeldLesen(QStringLiteral("Nummer"), QStringLiteral("WHERE Kennung = 'DXImport'")).istLeer());

    server::EinstellungsTypSchreibenArgumente neu;
    neu.Nummer = -1;
    neu.Kennung = QStringLiteral("DXImport");
    neu.Beschreibung = QStringLiteral("DXImport");
    neu.DatenTyp = 8;
    et->EinstellungsTypSchreiben(neu);
    EXPECT_GT(neu.Nummer, 0);
    const Wert nummer = et->FeldLesen(QStringLiteral("Nummer"), QStringLiteral("WHERE Kennung = 'DXImport'"));
    EXPECT_EQ(nummer, Wert(int(neu.Nummer)));

    server::EinstellungsTypLesenArgumente lesen;
    lesen.Nummer = neu.Nummer;
    et->EinstellungsTypLesen(lesen);
    EXPECT_EQ(lesen.Einstellungen.obergrenze(), 0);
    EXPECT_TRUE(lesen.Einstellungen[0].istNull());

    Wert liste = Wert::liste(0, 2);
    liste[0] = Wert::null();
    for (int i = 1; i <= 2; ++i) {
        Wert e = Wert::liste(0, 3);
        e[0] = Wert::null();
        e[1] = Wert(QString::number(i));
        e[2] = Wert(i == 2 ? QStringLiteral("0") : QStringLiteral("1"));
        e[3] = Wert(QStringLiteral("20240315|MUSTER|2024031%1_142530").arg(i));
        liste[i] = e;
    }
    server::EinstellungsTypSchreibenArgumente schreiben;
    schreiben.Nummer = neu.Nummer;
    schreiben.DatenTyp = 8;
    schreiben.Einstellungen = liste;
    et->EinstellungsTypSchreiben(schreiben);
    et->EinstellungsTypLesen(lesen);
    EXPECT_EQ(lesen.Einstellungen, liste);

    et->Delete(server::DeleteArgumente{neu.Nummer});
    EXPECT_TRUE(et->FeldLesen(QStringLiteral("Nummer"), QStringLiteral("WHERE Kennung = 'DXImport'")).istLeer());
    EXPECT_EQ(FehlerNummer([&] { et->EinstellungsTypLesen(lesen); }), ServerFehlernummer::Daten);
    EXPECT_EQ(FehlerNummer([&] { et->Delete(server::DeleteArgumente{neu.Nummer}); }), ServerFehlernummer::Daten);
    EXPECT_EQ(FehlerNummer([&] { s->CreateObject(QStringLiteral("Ort"))->Delete(server::DeleteArgumente{1}); }),
              ServerFehlernummer::Klasse);
}

TEST(Dauerauftrag, ScheduleIsRewrittenThroughTheCursor)
{
    TestServer server;
    auto s = server.session();
    auto da = s->CreateObject(QStringLiteral("Dauerauftrag"));
    FindenOderAnlegen(*da, QStringLiteral("Kennung = 'STATUS_PRÜFEN'"), {"[Dauerauftrag]", "Kennung=STATUS_PRÜFEN"});
    da->OpenRecordSet(QStringLiteral("Kennung = 'STATUS_PRÜFEN'"));
    ASSERT_FALSE(da->Eof());
    da->Edit();
    da->DauerauftragSchreiben({QStringLiteral("18.03.2024 00:00:01"), QStringLiteral("10.03.2024 00:00:01")});
    da->Update();
    da->CloseObject();
    auto neu = server.session()->CreateObject(QStringLiteral("Dauerauftrag"));
    EXPECT_EQ(neu->FeldLesen(QStringLiteral("StartZeitpunkt"), QStringLiteral("WHERE Kennung = 'STATUS_PRÜFEN'")),
              Wert::datum(DatumAus(2024, 3, 18, 0, 0, 1)));
    EXPECT_EQ(neu->FeldLesen(QStringLiteral("LetzterZeitpunkt"), QStringLiteral("WHERE Kennung = 'STATUS_PRÜFEN'")),
              Wert::datum(DatumAus(2024, 3, 10, 0, 0, 1)));
    EXPECT_NE(FehlerNummer([&] { neu->DauerauftragSchreiben({QStringLiteral("x"), {}}); }), 0);
}

TEST(Verfahren, AllProceduresAreMarkedTranslated)
{
    TestServer server;
    auto s = server.session();
    auto v = s->CreateObject(QStringLiteral("Verfahren"));
    FindenOderAnlegen(*v, QStringLiteral("Kennung='301'"), {"[Verfahren]", "Kennung=301", "Gruppe=G"});
    FindenOderAnlegen(*v, QStringLiteral("Kennung='302'"), {"[Verfahren]", "Kennung=302"});
    v->VerfahrenAlleÜbersetzen();
    EXPECT_EQ(Anzahl(*v, QStringLiteral("Übersetzt = True")), 2);
    EXPECT_EQ(Anzahl(*v, QStringLiteral("Übersetzt = False")), 0);
}

TEST(ObjektTyp, DesignationsNameTheirClasses)
{
    TestServer server;
    auto s = server.session();
    auto typ = s->CreateObject(QStringLiteral("ObjektTyp"));
    EXPECT_EQ(typ->FeldLesen(QStringLiteral("KlassenName"), QStringLiteral("WHERE Bezeichnung = 'Krankenkasse'")),
              Wert("Kasse"));
    EXPECT_EQ(typ->FeldLesen(QStringLiteral("KlassenName"), QStringLiteral("WHERE Bezeichnung = 'Kasse'")), Wert("Kasse"));
    EXPECT_TRUE(typ->FeldLesen(QStringLiteral("KlassenName"), QStringLiteral("WHERE Bezeichnung = 'Fremd'")).istLeer());
}

TEST(ObjektKriterien, NamesTypesAndValueLists)
{
    TestServer server;
    auto s = server.session();
    const Wert k = s->CreateObject(QStringLiteral("Kasse"))->ObjektKriterien();
    const Wert& namen = k[0];
    const Wert& typen = k[1];
    int art = -1;
    for (int i = namen.untergrenze(); i <= namen.obergrenze(); ++i)
        if (namen[i] == Wert("Art"))
            art = i;
    ASSERT_GE(art, 0);
    EXPECT_EQ(namen[0], Wert("Nummer"));
    EXPECT_EQ(typen[art], Wert("ListeLong"));
    const Wert& paare = k[2][art];
    ASSERT_EQ(paare.obergrenze(), 2);
    EXPECT_EQ(paare[1][0], Wert(7));
    EXPECT_EQ(paare[1][1], Wert("Krankenhaus;KH"));
}

// A process that dies after a journal record: what survives depends on the
// write group's size, but a journal record and its records survive together
// or not at all, and records after the last journal record never survive.
TEST(Dauerhaftigkeit, JournalRecordNeverSurvivesWithoutItsRecords)
{
    struct Fall {
        int gruppe;            // writes after which a journal record ends the group
        bool schreibtWeiter;   // another record follows the journal record
        int orte;              // what survives
        int journal;
    };
    const Fall fälle[] = {
        {1, true, 3, 1},        // the group is full: committed before the next write
        {1, false, 3, 1},       // ... and by the end of the session as well
        {200000, true, 0, 0},   // a group not yet full is lost whole, journal record included
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.gruppe);
        TestServer server;
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // the child imports, writes the journal, imports more and dies at once
            auto s = server.session();
            s->speicher().setzeGruppe(fall.gruppe, 3600000);
            auto ort = s->CreateObject(QStringLiteral("Ort"));
            for (int i = 0; i < 3; ++i)
                FindenOderAnlegen(*ort, QStringLiteral("Nummer=0"), {"[Ort]", QStringLiteral("Kennung=vor%1").arg(i)});
            JournalEintragen(*s, QStringLiteral("Orte.kon"), QStringLiteral("1"));
            if (fall.schreibtWeiter)
                FindenOderAnlegen(*ort, QStringLiteral("Nummer=0"), {"[Ort]", QStringLiteral("Kennung=nach")});
            else
                s->SessionAbmelden();
            _exit(0);
        }
        int status = 0;
        waitpid(kind, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        auto s = server.session();
        auto ort = s->CreateObject(QStringLiteral("Ort"));
        EXPECT_EQ(Anzahl(*ort, QStringLiteral("Kennung = 'vor0' OR Kennung = 'vor1' OR Kennung = 'vor2'")), fall.orte);
        EXPECT_EQ(Anzahl(*ort, QStringLiteral("Kennung = 'nach'")), 0);
        EXPECT_EQ(Anzahl(*s->CreateObject(QStringLiteral("ImportProtokoll"))), fall.journal);
    }
}

TEST(Dauerhaftigkeit, EachWriteIsDurableWhenGroupingIsOff)
{
    TestServer server;
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        auto s = server.session();
        s->speicher().setzeGruppe(0, 0);
        FindenOderAnlegen(*s->CreateObject(QStringLiteral("Ort")), QStringLiteral("Nummer=0"), {"[Ort]", "Kennung=X"});
        _exit(0);
    }
    int status = 0;
    waitpid(kind, &status, 0);
    auto s = server.session();
    EXPECT_EQ(Anzahl(*s->CreateObject(QStringLiteral("Ort"))), 1);
}

// By default a write group is due at 200,000 writes or at as many as the
// connection committed before, so that the commits of a large import rewrite
// an index filled in scattered order only a few times; a size that is set,
// by the program or by the operator, is kept as it is.
TEST(Schreibgruppe, GrowsWithWhatWasCommittedUnlessItsSizeIsSet)
{
    constexpr int kErste = 250000;   // writes of the first group, above the default size
    const struct Fall {
        const char* name;
        const char* umgebung;   // DEXTRION_SCHREIBGRUPPE
        bool gesetzt;           // setzeGruppe with the default size
        qint64 danach;          // the size after the first group committed
    } fälle[] = {
        {"default", nullptr, false, kErste},
        {"set by the program", nullptr, true, objektserver::Speicher::kGruppenGröße},
        {"set by the operator", "200000", false, 200000},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.name);
        if (fall.umgebung)
            qputenv("DEXTRION_SCHREIBGRUPPE", fall.umgebung);
        TestServer server;
        auto s = server.session();
        qunsetenv("DEXTRION_SCHREIBGRUPPE");
        objektserver::Speicher& speicher = s->speicher();
        if (fall.gesetzt)
            speicher.setzeGruppe(objektserver::Speicher::kGruppenGröße, objektserver::Speicher::kGruppenDauerMs);
        EXPECT_EQ(speicher.gruppenGrenze(), objektserver::Speicher::kGruppenGröße);
        for (int i = 0; i < kErste; ++i) {
            speicher.schreibAnfang();
            speicher.schreibEnde();
        }
        speicher.einheitEnde();
        speicher.schreibAnfang();   // the full group commits before this write
        EXPECT_EQ(speicher.dauerhafteEinheiten(), 1);
        EXPECT_EQ(speicher.gruppenGrenze(), fall.danach);
        speicher.verwerfen();
    }
}
