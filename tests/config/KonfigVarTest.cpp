#include "Chiffre.h"
#include "DateiZeit.h"
#include "Datum.h"
#include "KonfigFixture.h"

#include <QFileInfo>

using namespace stammlader;

namespace {

const qint16 Bool = int(Art::Boolean);
const qint16 Lang = int(Art::Long);
const qint16 Text = int(Art::Text);
const qint16 DatumTyp = int(Art::Datum);

class KonfigVarTest : public KonfigFixture {};

struct BoolFall {
    const char* gespeichert;
    bool erwartet;
};

TEST_F(KonfigVarTest, BooleansReadByTheirFirstLetter)
{
    const BoolFall fälle[] = {{"ja", true},    {"Wahr", true},   {"Ein", true},  {"1", true},
                               {"true", true},  {"Yes", true},    {"  ja ", true}, {"Nein", false},
                               {"0", false},    {"Falsch", false}, {"aus", false}};
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.gespeichert);
        konfigSchreiben(QByteArray("[Global]\r\nSchalter=") + f.gespeichert + " ; Kommentar\r\n");
        auto v = var(QString(), QStringLiteral("Schalter"), Bool);
        EXPECT_EQ(v->Value(), Wert(f.erwartet));
        EXPECT_EQ(v->Quelle(), KonfigVar::QuilogaIni);
        EXPECT_EQ(v->Kommentar(), QStringLiteral("Kommentar"));
    }
    konfigSchreiben("[Global]\r\n");
    EXPECT_EQ(var(QString(), QStringLiteral("Schalter"), Bool)->Value(), Wert(false));
    auto mitVorgabe = var(QString(), QStringLiteral("Schalter"), Bool, QString(), Wert(true));
    EXPECT_EQ(mitVorgabe->Value(), Wert(true));
    EXPECT_EQ(mitVorgabe->Quelle(), KonfigVar::Default);
}

TEST_F(KonfigVarTest, WritesJaWithTheDescriptionEvenWhenEmpty)
{
    konfigSchreiben("[Global]\r\n; bleibt\r\n");
    var(QString(), QStringLiteral("Mit"), Bool, QStringLiteral("Beschreibung"))->Value(Wert(true));
    var(QString(), QStringLiteral("Ohne"), Bool, QString())->Value(Wert(false));
    EXPECT_EQ(lesen(konfig()), QByteArray("[Global]\r\n; bleibt\r\nMit=Ja ; Beschreibung\r\nOhne=Nein ; \r\n"));
}

TEST_F(KonfigVarTest, DatesAreStoredAsDigits)
{
    konfigSchreiben("[Global]\r\nD1=20240102133005\r\nD2=abc\r\nD3=2024\r\n");
    EXPECT_EQ(var(QString(), QStringLiteral("D1"), DatumTyp)->Value(), Wert::datum(DatumAus(2024, 1, 2, 13, 30, 5)));
    EXPECT_TRUE(var(QString(), QStringLiteral("D2"), DatumTyp)->Value().istLeer());
    auto kurz = var(QString(), QStringLiteral("D3"), DatumTyp);
    const Fehler f = fehlerBeimLesen(*kurz);
    EXPECT_TRUE(f.text().startsWith(QStringLiteral("Konfiguration lesen ,D3,quiLOGA.INI: "))) << f.what();
    // nothing stored: 30.12.1899
    EXPECT_EQ(var(QString(), QStringLiteral("Fehlt"), DatumTyp)->Value(), Wert::datum(0));

    var(QString(), QStringLiteral("D4"), DatumTyp)->Value(Wert::datum(DatumAus(2023, 12, 31, 23, 59, 58)));
    EXPECT_TRUE(lesen(konfig()).contains("D4=20231231235958 ; Beschreibung\r\n"));
}

TEST_F(KonfigVarTest, ConversionErrorsNameSectionKeyAndSource)
{
    konfigSchreiben("[Global]\r\nZahl=abc\r\n");
    auto v = var(QString(), QStringLiteral("Zahl"), Lang);
    const Fehler f = fehlerBeimLesen(*v);
    EXPECT_NE(f.nummer(), 0);
    EXPECT_TRUE(f.text().startsWith(QStringLiteral("Konfiguration lesen ,Zahl,quiLOGA.INI: "))) << f.what();

    winIniSchreiben("[quiLOGA]\r\nNurWin=abc\r\n");
    auto w = var(QString(), QStringLiteral("NurWin"), Lang);
    EXPECT_TRUE(fehlerBeimLesen(*w).text().startsWith(QStringLiteral("Konfiguration lesen ,NurWin,WIN.INI: ")));
}

TEST_F(KonfigVarTest, GlobalValuesFallBackToWinIniAndMoveOnWriting)
{
    konfigSchreiben("[Global]\r\nAnderes=1\r\n");
    winIniSchreiben("[quiLOGA]\r\nServerName=alt ; aus WIN.INI\r\nBleibt=x\r\n");
    auto v = var(QString(), QStringLiteral("ServerName"), Text);
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("alt")));
    EXPECT_EQ(v->Quelle(), KonfigVar::WinIni);
    EXPECT_EQ(v->Kommentar(), QStringLiteral("aus WIN.INI"));

    v->Value(Wert(QStringLiteral("neu")));
    EXPECT_EQ(lesen(konfig()), QByteArray("[Global]\r\nAnderes=1\r\nServerName=neu ; aus WIN.INI\r\n"));
    EXPECT_EQ(lesen(WinIniPfad()), QByteArray("[quiLOGA]\r\nBleibt=x\r\n"));
    // a section of its own is never looked up in WIN.INI
    EXPECT_EQ(var(QStringLiteral("Eigene"), QStringLiteral("Bleibt"), Text)->Value(), Wert(QString()));
}

TEST_F(KonfigVarTest, ListsUseNumberedKeys)
{
    konfigSchreiben("[User.x]\r\n[Listen]\r\nL.1=a ; eins\r\nL.2=b\r\nL.3=c ; letzter\r\nL.5=weg\r\nAnders=1\r\n");
    auto v = var(QStringLiteral("Listen"), QStringLiteral("L"), KonfigVar::Liste, QStringLiteral("Spalten"));
    const Wert drei = v->Value();
    ASSERT_EQ(drei.obergrenze(), 3);
    EXPECT_TRUE(drei[0].istLeer());
    EXPECT_EQ(drei[3], Wert(QStringLiteral("c")));
    EXPECT_EQ(v->Kommentar(), QStringLiteral("letzter"));

    v->Value(Wert::listeAb1({Wert(QStringLiteral("x")), Wert(QStringLiteral("y"))}));
    EXPECT_EQ(lesen(konfig()), QByteArray("[User.x]\r\n[Listen]\r\nL.1=x ; \r\nL.2=y ; letzter\r\nL.5=weg\r\nAnders=1\r\n"));

    // an empty list removes every key up to the first gap
    v->Value(Wert::liste());
    EXPECT_EQ(lesen(konfig()), QByteArray("[User.x]\r\n[Listen]\r\nL.5=weg\r\nAnders=1\r\n"));
    auto leer = var(QStringLiteral("Listen"), QStringLiteral("L"), KonfigVar::Liste);
    EXPECT_EQ(leer->Value().obergrenze(), 0);
    EXPECT_EQ(leer->Quelle(), KonfigVar::Default);
}

TEST_F(KonfigVarTest, GlobalListsComeFromWinIniWhenTheFileHasNone)
{
    konfigSchreiben("[Global]\r\n");
    winIniSchreiben("[quiLOGA]\r\nH.1=s1 ; k\r\nH.2=s2\r\n");
    auto v = var(QString(), QStringLiteral("H"), KonfigVar::Liste, QStringLiteral("vorher"));
    EXPECT_EQ(v->Value(), Wert::listeAb1({Wert(QStringLiteral("s1")), Wert(QStringLiteral("s2"))}));
    EXPECT_EQ(v->Quelle(), KonfigVar::WinIni);
    EXPECT_EQ(v->Kommentar(), QStringLiteral("vorher"));
    v->Value(Wert::listeAb1({Wert(QStringLiteral("t1"))}));
    EXPECT_EQ(lesen(konfig()), QByteArray("[Global]\r\nH.1=t1 ; vorher\r\n"));
    EXPECT_EQ(lesen(WinIniPfad()), QByteArray("[quiLOGA]\r\nH.2=s2\r\n"));
}

TEST_F(KonfigVarTest, StarListsTheKeyNamesAndCannotBeWritten)
{
    konfigSchreiben("[Steuerung]\r\nB=1\r\nohne\r\nA=2\r\n[Global]\r\n");
    winIniSchreiben("[quiLOGA]\r\nW1=1\r\nW2=2\r\n");
    auto v = var(QStringLiteral("Steuerung"), QStringLiteral("*"), KonfigVar::Liste);
    EXPECT_EQ(v->Value(), Wert::listeAb1({Wert(QStringLiteral("B")), Wert(QStringLiteral("A"))}));
    auto global = var(QString(), QStringLiteral("*"), KonfigVar::Liste);
    EXPECT_EQ(global->Value(), Wert::listeAb1({Wert(QStringLiteral("W1")), Wert(QStringLiteral("W2"))}));
    EXPECT_EQ(global->Quelle(), KonfigVar::WinIni);
    auto leer = var(QStringLiteral("Fehlt"), QStringLiteral("*"), KonfigVar::Liste, QString(), Wert(QStringLiteral("v")));
    EXPECT_EQ(leer->Value(), Wert(QStringLiteral("v")));

    for (auto aufruf : {+[](KonfigVar& k) { k.Value(Wert(1)); }, +[](KonfigVar& k) { k.Delete(); }}) {
        try {
            aufruf(*v);
            ADD_FAILURE();
        } catch (const Fehler& f) {
            EXPECT_EQ(f.nummer(), -90000);
            EXPECT_EQ(f.text(), QStringLiteral("Konfigurationsvariable * kann nicht überschrieben werden"));
        }
    }
    try {
        var(QString(), QStringLiteral("*"), Text);
        ADD_FAILURE();
    } catch (const Fehler& f) {
        EXPECT_EQ(f.nummer(), -90000);
        EXPECT_EQ(f.text(), QStringLiteral("Konfigurationsvariable * muss vom Typ Liste sein"));
    }
}

TEST_F(KonfigVarTest, ProtectedValuesAreStoredEnciphered)
{
    konfigSchreiben("[Global]\r\nKennwort=klartext ; Kennwort\r\n");
    auto v = var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt);
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("klartext")));
    // rewritten at once, in braces, the plain text gone
    const QByteArray inhalt = lesen(konfig());
    EXPECT_FALSE(inhalt.contains("klartext"));
    const qsizetype auf = inhalt.indexOf("Kennwort={");
    ASSERT_GE(auf, 0);
    const qsizetype zu = inhalt.indexOf("} ; Beschreibung\r\n");
    ASSERT_GT(zu, auf);
    const QString geheim = QString::fromLatin1(inhalt.mid(auf + 10, zu - auf - 10));
    EXPECT_EQ(Entschlüsseln(geheim, konfig()), QStringLiteral("klartext"));

    // read back from the braces, no rewrite
    auto neu = var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt);
    EXPECT_EQ(neu->Value(), Wert(QStringLiteral("klartext")));
    EXPECT_EQ(lesen(konfig()), inhalt);

    neu->Value(Wert(QStringLiteral("anders; mit Semikolon")));
    EXPECT_EQ(var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt)->Value(),
              Wert(QStringLiteral("anders; mit Semikolon")));

    konfigSchreiben("[Global]\r\nKennwort={kaputt}\r\n");
    auto kaputt = var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt);
    const Fehler f = fehlerBeimLesen(*kaputt);
    EXPECT_TRUE(f.text().startsWith(QStringLiteral("Konfiguration lesen ,Kennwort,quiLOGA.INI: ")));
    EXPECT_TRUE(f.text().contains(QStringLiteral("kann nicht entschlüsselt werden"))) << f.what();
}

TEST_F(KonfigVarTest, AProtectedValueOfTheInstallationReadsForEveryUser)
{
    konfigSchreiben("[Global]\r\nKennwort=klartext ; Kennwort\r\n");
    QFile::setPermissions(konfig(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // the first reader protects it, with the key beside the file and the file's rights
    EXPECT_EQ(var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt)->Value(), Wert(QStringLiteral("klartext")));
    EXPECT_FALSE(lesen(konfig()).contains("klartext"));
    const QString schlüssel = InstallationsSchlüsselPfad(konfig());
    EXPECT_EQ(QFileInfo(schlüssel).path(), QFileInfo(konfig()).path());
    EXPECT_EQ(QFile::permissions(schlüssel), QFile::permissions(konfig()));
    const QByteArray geschützt = lesen(konfig());
    {
        // another user of the installation, with an own key of their own
        XdgHome andererBenutzer;
        EXPECT_EQ(var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt)->Value(),
                  Wert(QStringLiteral("klartext")));
        EXPECT_EQ(lesen(konfig()), geschützt);
    }
    // a value an earlier version protected with the user's own key still reads for that user
    konfigSchreiben("[Global]\r\nKennwort={" + Verschlüsseln(QStringLiteral("alt")).toLatin1() + "} ; Kennwort\r\n");
    EXPECT_EQ(var(QString(), QStringLiteral("Kennwort"), KonfigVar::Geschützt)->Value(), Wert(QStringLiteral("alt")));
}

struct PlatzhalterFall {
    const char* eingabe;
    const char* erwartet;
};

TEST_F(KonfigVarTest, PlaceholdersExpandThroughTheTable)
{
    m_variablen->SetzeItem(QStringLiteral("AppPath"), Wert(QStringLiteral("C:\\Prog\\")));
    m_variablen->SetzeItem(QStringLiteral("QDX-SERVER"), Wert(QStringLiteral("C:\\Inst\\")));
    m_variablen->SetzeItem(QStringLiteral("Unix"), Wert(QStringLiteral("/opt/inst/")));
    m_variablen->SetzeItem(QStringLiteral("Kette"), Wert(QStringLiteral("x$AppPath$")));
    auto ziel = var(QStringLiteral("S"), QStringLiteral("Ziel"), Text, QString(), Wert(QStringLiteral("vom Ziel")));
    m_variablen->SetzeItem(QStringLiteral("ZIEL"), Wert(std::static_pointer_cast<Objekt>(ziel)));
    const PlatzhalterFall fälle[] = {
        {"$APPPATH$", "C:\\Prog\\"},                     // names without regard to case
        {"$QDX-SERVER$\\Debug\\", "C:\\Inst\\Debug\\"},  // the doubled backslash is taken once
        {"x\\$QDX-SERVER$", "x\\C:\\Inst\\"},         // only a separator on both sides is merged
        {"x/$unix$", "x/opt/inst/"},
        {"$unix$/Debug/", "/opt/inst/Debug/"},
        {"$XYZ$\\a", "$XYZ$\\a"},                        // unknown: stays
        {"a$$b", "a$$b"},
        {"kein $ Ende", "kein $ Ende"},
        {"$Kette$", "xC:\\Prog\\"},                     // inserted text is expanded too
        {"<$ziel$>", "<vom Ziel>"},                      // a variable gives its value
    };
    auto v = var(QString(), QString(), Text);
    for (const auto& f : fälle)
        EXPECT_EQ(v->pathDefaultEintragen(QString::fromUtf8(f.eingabe)), QString::fromUtf8(f.erwartet)) << f.eingabe;

    m_variablen->SetzeItem(QStringLiteral("Selbst"), Wert(QStringLiteral("x$Selbst$")));
    EXPECT_THROW(v->pathDefaultEintragen(QStringLiteral("$Selbst$")), Fehler);
}

TEST_F(KonfigVarTest, FolderValuesEndInASeparator)
{
    m_variablen->SetzeItem(QStringLiteral("AppPath"), Wert(QStringLiteral("C:\\Prog\\")));
    konfigSchreiben("[quiLOGA]\r\nOhne=/srv/daten\r\nLeer=\r\nPlatz=$AppPath$\r\n");
    const auto sek = QStringLiteral("quiLOGA");
    EXPECT_EQ(var(sek, QStringLiteral("Ohne"), KonfigVar::Verzeichnis)->Value(), Wert(QStringLiteral("/srv/daten/")));
    EXPECT_EQ(var(sek, QStringLiteral("Platz"), KonfigVar::Verzeichnis)->Value(), Wert(QStringLiteral("C:\\Prog\\")));
    EXPECT_EQ(var(sek, QStringLiteral("Leer"), KonfigVar::Verzeichnis, QString(), Wert(QString()))->Value(),
              Wert(QString(QDir::separator())));
    EXPECT_EQ(var(sek, QStringLiteral("Leer"), KonfigVar::Verzeichnis)->Value(), Wert(QString()));
    EXPECT_EQ(var(sek, QStringLiteral("Platz"), KonfigVar::Dateipfad)->Value(), Wert(QStringLiteral("C:\\Prog\\")));
    // stored nowhere: the default, expanded
    EXPECT_EQ(var(QString(), QString(), KonfigVar::Dateipfad, QString(), Wert(QStringLiteral("$AppPath$x.ini")))->Value(),
              Wert(QStringLiteral("C:\\Prog\\x.ini")));
}

TEST_F(KonfigVarTest, AValueThatNamesItselfIsAnErrorNotAnEndlessLoop)
{
    konfigSchreiben("[quiLOGA]\r\nDebugVerzeichnis=$DEBUGVERZEICHNIS$Debug\r\n");
    auto v = var(QStringLiteral("quiLOGA"), QStringLiteral("DebugVerzeichnis"), KonfigVar::Verzeichnis);
    m_variablen->SetzeItem(QStringLiteral("DEBUGVERZEICHNIS"), Wert(std::static_pointer_cast<Objekt>(v)));
    const Fehler f = fehlerBeimLesen(*v);
    EXPECT_TRUE(f.text().contains(QStringLiteral("verweist auf sich selbst"))) << f.what();
    m_variablen->Clear();
}

struct VorgabeFall {
    qint16 typ;
    Wert erwartet;
};

TEST_F(KonfigVarTest, NothingStoredGivesTheTypesZero)
{
    konfigSchreiben("[S]\r\nLeer=\r\n");
    const VorgabeFall fälle[] = {
        {int(Art::Integer), Wert::integer(0)}, {Lang, Wert(0)},        {int(Art::Single), Wert::single(0)},
        {int(Art::Double), Wert(0.0)},         {int(Art::Byte), Wert::byte(0)}, {KonfigVar::Auswahl, Wert(0)},
        {Text, Wert(QString())},               {KonfigVar::Verzeichnis, Wert(QString())},
        {KonfigVar::Geschützt, Wert(QString())}, {Bool, Wert(false)},   {DatumTyp, Wert::datum(0)},
        {99, Wert()},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.typ);
        auto v = var(QStringLiteral("S"), QStringLiteral("Leer"), f.typ);
        EXPECT_EQ(v->Value(), f.erwartet);
        EXPECT_EQ(v->Quelle(), KonfigVar::Default);
    }
}

TEST_F(KonfigVarTest, ChoicesAreIndexesIntoTheDefault)
{
    konfigSchreiben("[S]\r\nA=gr\xFCn\r\nB=2\r\nC=lila\r\n");
    const Wert auswahl(QStringLiteral("rot|grün|blau"));
    auto lesenAls = [&](const char* name) {
        return var(QStringLiteral("S"), QString::fromUtf8(name), KonfigVar::Auswahl, QString(), auswahl)->Value();
    };
    EXPECT_EQ(lesenAls("A"), Wert(1));
    EXPECT_EQ(lesenAls("B"), Wert(2));
    EXPECT_EQ(lesenAls("C"), Wert(0));
    EXPECT_EQ(lesenAls("Fehlt"), Wert(0));

    auto v = var(QStringLiteral("S"), QStringLiteral("W"), KonfigVar::Auswahl, QStringLiteral("k"), auswahl);
    v->Value(Wert(QStringLiteral("blau")));
    EXPECT_TRUE(lesen(konfig()).contains("W=blau ; k\r\n"));
    v->Value(Wert(7));   // beyond the last entry: the last entry
    EXPECT_TRUE(lesen(konfig()).contains("W=blau ; k\r\n"));
    v->Value(Wert(1));
    EXPECT_TRUE(lesen(konfig()).contains("W=gr\xFCn ; k\r\n"));
    auto ohneListe = var(QStringLiteral("S"), QStringLiteral("X"), KonfigVar::Auswahl, QString());
    ohneListe->Value(Wert(3));
    EXPECT_TRUE(lesen(konfig()).contains("X=3 ; \r\n"));
}

TEST_F(KonfigVarTest, PerUserSettingsLiveInTheUsersSection)
{
    const QString name = BetriebssystemBenutzer().value_or(QStringLiteral("Unbekannt"));
    konfigSchreiben(("[Global]\r\nServerName=global\r\n[User." + name + "]\r\nServerName=meiner\r\n").toUtf8());
    auto v = var(QStringLiteral("USER"), QStringLiteral("ServerName"), Text);
    EXPECT_EQ(v->BenutzerName(), name);
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("meiner")));
    v->Value(Wert(QStringLiteral("neu")));
    EXPECT_TRUE(lesen(konfig()).contains(("[User." + name + "]\r\nServerName=neu ; Beschreibung\r\n").toUtf8()));
}

TEST_F(KonfigVarTest, PerUserFileFirstThenTheConfigurationFile)
{
    konfigSchreiben("[Global]\r\nUseLocalAppData=Ja\r\nA=aus Installation\r\nB=aus Installation\r\n");
    schreiben(benutzerIni(), "[Global]\r\nA=aus Benutzerdatei\r\nUseLocalAppData=Nein\r\n");
    auto use = var(QString(), QStringLiteral("UseLocalAppData"), Bool);
    m_variablen->SetzeItem(QStringLiteral("USELOCALAPPDATA"), Wert(std::static_pointer_cast<Objekt>(use)));
    // the switch itself is read from the configuration file only
    EXPECT_EQ(use->Value(), Wert(true));
    EXPECT_EQ(var(QString(), QStringLiteral("A"), Text)->Value(), Wert(QStringLiteral("aus Benutzerdatei")));
    EXPECT_EQ(var(QString(), QStringLiteral("B"), Text)->Value(), Wert(QStringLiteral("aus Installation")));
    var(QString(), QStringLiteral("B"), Text)->Value(Wert(QStringLiteral("geändert")));
    EXPECT_TRUE(lesen(benutzerIni()).contains("B=ge\xE4ndert ; Beschreibung\r\n"));
    EXPECT_TRUE(lesen(konfig()).contains("B=aus Installation\r\n"));
    // deleting uses the per-user file too
    var(QString(), QStringLiteral("A"), Text)->Delete();
    EXPECT_EQ(var(QString(), QStringLiteral("A"), Text)->Value(), Wert(QStringLiteral("aus Installation")));
}

TEST_F(KonfigVarTest, PicksUpAConfigurationChangedByAnotherProcess)
{
    konfigSchreiben("[Global]\r\nServer=eins\r\n");
    auto stempeln = [&](int sekundenNachUhr) {
        QFile f(konfig());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime wand = m_uhr.jetzt().addSecs(sekundenNachUhr);
        ASSERT_TRUE(f.setFileTime(QDateTime(wand.date(), wand.time(), Qt::LocalTime), QFileDevice::FileModificationTime));
    };
    stempeln(-3600);
    auto v = var(QString(), QStringLiteral("Server"), Text);
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("eins")));
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("eins")));   // checks the file time once

    konfigSchreiben("[Global]\r\nServer=zwei\r\n");
    stempeln(-3600);   // not later than the last check: the kept value stays
    m_uhr.vorstellen(11000);
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("eins")));

    stempeln(+1);
    m_uhr.vorstellen(5000);   // within ten seconds of the last check: not asked
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("eins")));
    m_uhr.vorstellen(6000);
    EXPECT_EQ(v->Value(), Wert(QStringLiteral("zwei")));

    // a value that came from a file needs the file's time
    QFile::remove(konfig());
    m_uhr.vorstellen(11000);
    const Fehler f = fehlerBeimLesen(*v);
    EXPECT_EQ(f.nummer(), 53);
    EXPECT_TRUE(f.text().startsWith(QStringLiteral("Konfiguration lesen ,Server,quiLOGA.INI: Datei nicht gefunden")));
}

TEST_F(KonfigVarTest, ReadsStopAtTheProfileBufferAndKeepTheRestOfTheLine)
{
    const QByteArray lang(70000, 'x');
    konfigSchreiben("[Global]\r\nLang=" + lang + "\r\nBinaer=a\x01\xFF;k\x02\r\n");
    EXPECT_EQ(var(QString(), QStringLiteral("Lang"), Text)->Value().text().size(), 65526);
    auto b = var(QString(), QStringLiteral("Binaer"), Text);
    EXPECT_EQ(b->Value(), Wert(QString::fromUtf16(u"a\u0001ÿ")));
    EXPECT_EQ(b->Kommentar(), QString::fromUtf16(u"k\u0002"));
}

TEST_F(KonfigVarTest, DeletingAnEmptyValueAndNothingStoredNowhere)
{
    konfigSchreiben("[Global]\r\nA=1\r\nB=2\r\n");
    auto a = var(QString(), QStringLiteral("A"), Lang);
    EXPECT_EQ(a->Value(), Wert(1));
    a->Value(Wert());
    EXPECT_EQ(lesen(konfig()), QByteArray("[Global]\r\nB=2\r\n"));
    auto nirgends = var(QString(), QString(), Lang, QString(), Wert(5));
    nirgends->Value(Wert(7));
    EXPECT_EQ(lesen(konfig()), QByteArray("[Global]\r\nB=2\r\n"));
}

} // namespace
