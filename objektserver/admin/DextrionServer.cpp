// dextrion-server: the admin tool of the embedded object server.

#include "Benutzername.h"
#include "Datum.h"
#include "Fehler.h"
#include "Filter.h"
#include "Journalpflege.h"
#include "ServerAnlegen.h"
#include "Rechte.h"
#include "ServerObjektFabrik.h"
#include "ServerKlassenObjekt.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "Systemfehler.h"
#include "Verbindungsangabe.h"
#include "Werte.h"
#include "WertJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

const char* const hilfe = R"(Aufruf: dextrion-server BEFEHL DB ...
       dextrion-server --help | -h | --version

Verwaltet einen Dextrion-Server. DB ist der Pfad einer SQLite-Datenbank (der
eingebettete Server) oder eine postgresql://-URI (der gemeinsame Server auf
PostgreSQL; Rolle und Passwort aus PGUSER, PGPASSWORD, ~/.pgpass oder
PGSERVICE, nie aus der URI).

Der Server, den Stammlader auf diesem Rechner auf dem lokalen Weg erreicht
(auch "Lokaler Server" im Fenster), ist DEXTRION_SERVER_DB, sonst
$XDG_DATA_HOME/dextrion/server.db (ohne XDG_DATA_HOME
~/.local/share/dextrion/server.db); hier ist das:
  %STANDARD%

Befehle:
  anlegen DB [KATALOG.json] [--service-passwort - | --passwort-datei DATEI]
      Legt den Server an oder ergänzt die neuen Klassen und Felder des Katalogs.
      Ein neuer Server entsteht erst, wenn der Katalog vollständig geladen ist;
      fehlende Ordner seines Pfades werden angelegt.
      Der technische Benutzer "Service" erhält das Passwort aus der ersten
      Zeile der Standardeingabe ("-") oder der Datei DATEI (beim Anlegen
      ohne Angabe "8026917").
  rechte DB ROLLE
      Nur PostgreSQL, als Eigentümer: gibt der Rolle ROLLE genau, was ein
      Import braucht (Schema nutzen, meta und katalog lesen, die Tabellen der
      Klassen und Teile lesen und schreiben), keine Änderung von Tabellen.
      Ein zweiter Aufruf ändert nichts.
  setzen DB version|patchlevel|nutzerbereich WERT
      Setzt Version, Patchlevel oder Nutzerbereich (KH oder KK).
  passwort DB - | passwort DB --passwort-datei DATEI
      Setzt das Passwort des technischen Benutzers auf die erste Zeile der
      Standardeingabe ("-") oder der Datei DATEI.
  nummernkreis DB KENNUNG ZAEHLER
      Setzt den Zähler des Nummernkreises KENNUNG (legt ihn bei Bedarf an).
  reparieren DB
      Setzt jeden Nummernkreis, der hinter den gespeicherten Nummern liegt, darüber.
  dauerauftrag DB KENNUNG
      Legt den Dauerauftrag KENNUNG an, wenn es ihn noch nicht gibt.
  abfrage DB KLASSE [BEDINGUNG] [--felder F1,F2,...] [--json]
      Eine Zeile je Objekt in Schlüsselfolge, Felder durch TAB getrennt
      (ohne --felder alle Felder), Zeitpunkte als yyyy-MM-dd hh:mm:ss.
      Mit --json ein JSON-Objekt je Zeile (UTF-8): die Felder in ihrer Folge,
      Zahlen und Wahrheitswerte als solche, Zeitpunkte als
      yyyy-MM-ddThh:mm:ss, leere Felder als null.
  journal DB [--felder F1,F2,...] [--json]
      Das Importjournal (abfrage DB ImportProtokoll [--felder ...]): je Datei
      Revision, Status, Zeitpunkte und Zähler, wer sie wo mit welcher
      Programmversion eingelesen hat (Benutzer, Rechner, Programmversion),
      wie lange sie dauerte (DauerMs), Größe und Änderungszeit der Datei beim
      Einlesen (Dateigroesse, Dateizeit) und die Markierung zum erneuten
      Einlesen (NeuEinlesen, NeuEinlesenVon).
  journal DB --neu-einlesen NAME
      Markiert die Datei NAME (ohne Rücksicht auf Groß- und Kleinschreibung,
      "/" oder "\" als Trenner), sodass der nächste Lauf sie unabhängig von
      ihrer Revision einliest; der Benutzer wird mit der Markierung vermerkt.
      Abgelehnt, solange ein Import läuft; ein unbekannter Name nennt die
      ähnlichsten Namen des Journals.
  einstellungen DB KENNUNG
      Die Einträge des Einstellungstyps KENNUNG, einer je Zeile:
      laufende Nummer, Reihenfolge und Wert, durch TAB getrennt.

Optionen:
  --felder F1,F2,...       Felder und ihre Folge bei abfrage und journal
  --json                   JSON-Zeilen statt TAB-getrennter Zeilen bei abfrage und journal
  --neu-einlesen NAME      bei journal: die Datei NAME zum erneuten Einlesen markieren
  --service-passwort -     Passwort des technischen Benutzers von der Standardeingabe
  --passwort-datei DATEI   Passwort des technischen Benutzers aus der Datei DATEI
  -h, --help               diese Hilfe
  --version                die Version des Programms

Passwörter werden nie auf der Kommandozeile angenommen: dort kann sie jeder
Benutzer des Rechners in der Prozessliste lesen.

Rückgabewert: 0 erfolgreich, 1 Fehler des Servers, 2 falscher Aufruf.
)";

struct Aufruffehler {
    QString text;
};

QTextStream& aus()
{
    static QTextStream s(stdout);
    return s;
}
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// "-" reads the first line of standard input; anything else would put the
// password into every process list and is refused.
QString passwortLesen(const QString& wert)
{
    if (wert != QLatin1String("-"))
        throw Aufruffehler{QStringLiteral(
            "ein Passwort auf der Kommandozeile kann jeder Benutzer in der Prozessliste lesen; "
            "\"-\" liest es von der Standardeingabe, --passwort-datei DATEI aus einer Datei")};
    QTextStream ein(stdin);
    return ein.readLine();
}

QString passwortAusDatei(const QString& pfad)
{
    QFile f(pfad);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        throw Fehler(1, QStringLiteral("Die Passwortdatei '%1' kann nicht gelesen werden: %2").arg(pfad, SystemfehlerText(errno)));
    QByteArray zeile = f.readLine();
    while (zeile.endsWith('\n') || zeile.endsWith('\r'))
        zeile.chop(1);
    return QString::fromUtf8(zeile);
}

QString spaltenText(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return {};
    switch (w.art()) {
    case Art::Datum:
        return DatumText(w.datumRoh());
    case Art::Boolean:
        return w.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case Art::Double:
        return QString::number(w.alsDouble(), 'g', 15);
    case Art::Text:
        return w.textRef();
    default:
        return QString::number(w.alsLong());
    }
}

// A value as spaltenText writes it, appended in UTF-8; texts of plain ASCII,
// the most frequent, without a copy.
void spalteAnhängen(QByteArray& aus, const Wert& w)
{
    if (w.istText()) {
        const QString& t = w.textRef();
        const qsizetype anfang = aus.size();
        aus.resize(anfang + t.size());
        char* ziel = aus.data() + anfang;
        for (QChar c : t) {
            if (c.unicode() >= 0x80) {
                aus.truncate(anfang);
                aus += t.toUtf8();
                return;
            }
            *ziel++ = char(c.unicode());
        }
        return;
    }
    if (w.art() == Art::Long || w.art() == Art::Integer)
        aus += QByteArray::number(qlonglong(w.alsLong()));
    else
        aus += spaltenText(w).toUtf8();
}

int abfrage(const QString& db, const QString& klasse, const QString& bedingung, QStringList felder, bool json)
{
    auto zustand = std::make_shared<SitzungsZustand>();
    zustand->speicher = std::make_shared<Speicher>(db);
    zustand->angemeldet = true;   // the file's owner needs no logon
    const KlassenDef* k = zustand->speicher->katalog().klasse(klasse);
    if (!k)
        throw Fehler(1, QStringLiteral("Die Klasse '%1' ist auf dem Server nicht vorhanden").arg(klasse));
    if (felder.isEmpty())
        for (const FeldDef& f : k->felder)
            felder << f.name;
    ServerKlassenObjekt objekt(zustand, *k);
    std::vector<bool> gelesen(k->felder.size(), false);
    std::vector<size_t> stellen;
    for (QString& f : felder) {
        f = f.trimmed();
        if (!k->feld(f))
            throw Fehler(1, QStringLiteral("Das Feld '%1' gibt es in der Klasse '%2' nicht").arg(f, k->name));
        stellen.push_back(size_t(k->feldIndex(f)));
        gelesen[stellen.back()] = true;
    }
    objekt.nurFelderLesen(std::move(gelesen));
    // lines go out as the cursor walks: a large class shows its first lines
    // at once and is never held in memory
    aus().flush();
    constexpr qsizetype kSchub = 1 << 16;
    int zeilen = 0;
    QByteArray puffer;
    auto schreiben = [&] {
        std::fwrite(puffer.constData(), 1, size_t(puffer.size()), stdout);
        std::fflush(stdout);
        puffer.clear();
    };
    for (objekt.OpenRecordSet(bedingung); !objekt.Eof(); objekt.MoveNext()) {
        if (json) {
            puffer += '{';
            for (size_t i = 0; i < stellen.size(); ++i) {
                if (i > 0)
                    puffer += ',';
                JsonTextAnhängen(puffer, k->felder[stellen[i]].name);
                puffer += ':';
                JsonWertAnhängen(puffer, objekt.feldAn(stellen[i]));
            }
            puffer += '}';
        } else {
            for (size_t i = 0; i < stellen.size(); ++i) {
                if (i > 0)
                    puffer += '\t';
                spalteAnhängen(puffer, objekt.feldAn(stellen[i]));
            }
        }
        puffer += '\n';
        if (++zeilen <= 100 || puffer.size() >= kSchub)
            schreiben();
    }
    schreiben();
    RundreisenMelden(*zustand->speicher);
    return 0;
}

// The entries of a settings type, as the server hands them to its clients.
int einstellungen(const QString& db, const QString& kennung)
{
    auto zustand = std::make_shared<SitzungsZustand>();
    zustand->speicher = std::make_shared<Speicher>(db);
    zustand->angemeldet = true;
    ServerKlassenObjekt objekt(zustand, *zustand->speicher->katalog().klasse(QStringLiteral("EinstellungsTyp")));
    // Compared here rather than spliced into a condition.
    std::optional<qint16> nummer;
    for (objekt.OpenRecordSet(QString()); !objekt.Eof() && !nummer; objekt.MoveNext())
        if (spaltenText(objekt.Feld(QStringLiteral("Kennung"))) == kennung)
            nummer = qint16(objekt.Feld(QStringLiteral("Nummer")).alsLong());
    if (!nummer)
        throw Fehler(1, QStringLiteral("Den EinstellungsTyp '%1' gibt es nicht").arg(kennung));
    server::EinstellungsTypLesenArgumente argumente;
    argumente.Nummer = *nummer;
    objekt.EinstellungsTypLesen(argumente);
    const Wert& liste = argumente.Einstellungen;
    for (int i = 1; liste.istListe() && i <= liste.obergrenze(); ++i) {
        const Wert& eintrag = liste[i];
        aus() << spaltenText(eintrag[1]) << '\t' << spaltenText(eintrag[2]) << '\t' << spaltenText(eintrag[3]) << '\n';
    }
    return 0;
}

int ausführen(QStringList args)
{
    QString servicePasswort;
    bool passwortGegeben = false;
    QStringList felder;
    bool json = false;
    std::optional<QString> neuEinlesen;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            aus() << QString::fromUtf8(hilfe).replace(QStringLiteral("%STANDARD%"), ServerObjektFabrik::StandardPfad());
            return 0;
        }
        if (a == QLatin1String("--version")) {
            aus() << "dextrion-server " << STAMMLADER_VERSION << '\n';
            return 0;
        }
        if (a == QLatin1String("--json")) {
            json = true;
            continue;
        }
        if (a == QLatin1String("--service-passwort") || a == QLatin1String("--passwort-datei")
            || a == QLatin1String("--felder") || a == QLatin1String("--neu-einlesen")) {
            if (i + 1 >= args.size())
                throw Aufruffehler{QStringLiteral("%1 braucht einen Wert").arg(a)};
            if (a == QLatin1String("--neu-einlesen")) {
                neuEinlesen = args[++i];
                continue;
            }
            if (a == QLatin1String("--felder"))
                felder = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
            else if (a == QLatin1String("--passwort-datei"))
                servicePasswort = passwortAusDatei(args[++i]);
            else
                servicePasswort = passwortLesen(args[++i]);
            passwortGegeben = passwortGegeben || a != QLatin1String("--felder");
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            throw Aufruffehler{QStringLiteral("unbekannte Option %1").arg(a)};
        rest << a;
    }
    if (passwortGegeben && servicePasswort.isEmpty())
        throw Aufruffehler{QStringLiteral("das Passwort darf nicht leer sein")};
    if (rest.size() < 2)
        throw Aufruffehler{QStringLiteral("Befehl und Datenbank fehlen")};
    const QString befehl = rest[0];
    const QString db = rest[1];
    if ((json || !felder.isEmpty()) && befehl != QLatin1String("abfrage") && befehl != QLatin1String("journal"))
        throw Aufruffehler{QStringLiteral("--felder und --json gelten nur für abfrage und journal")};
    if (neuEinlesen && befehl != QLatin1String("journal"))
        throw Aufruffehler{QStringLiteral("--neu-einlesen gilt nur für journal")};
    auto anzahl = [&](int min, int max) {
        if (rest.size() < min || rest.size() > max)
            throw Aufruffehler{QStringLiteral("falsche Zahl von Argumenten für %1").arg(befehl)};
    };

    if (befehl == QLatin1String("anlegen")) {
        anzahl(2, 3);
        ServerAnlegenAusDatei(db, rest.size() == 3 ? rest[2] : QString(), servicePasswort);
        return 0;
    }
    if (befehl == QLatin1String("rechte")) {
        anzahl(3, 3);
        ImportRolleBerechtigen(db, rest[2]);
        return 0;
    }
    if (befehl == QLatin1String("setzen")) {
        anzahl(4, 4);
        const QString was = rest[2].toLower();
        QString wert = rest[3];
        if (was == QLatin1String("nutzerbereich")) {
            wert = wert.toUpper();
            if (wert != QLatin1String("KH") && wert != QLatin1String("KK"))
                throw Aufruffehler{QStringLiteral("der Nutzerbereich ist KH oder KK")};
        } else if (was != QLatin1String("version") && was != QLatin1String("patchlevel")) {
            throw Aufruffehler{QStringLiteral("setzen kennt version, patchlevel und nutzerbereich")};
        }
        Speicher(db).setzeMeta(was, wert);
        return 0;
    }
    if (befehl == QLatin1String("passwort")) {
        anzahl(passwortGegeben ? 2 : 3, passwortGegeben ? 2 : 3);
        const QString p = passwortGegeben ? servicePasswort : passwortLesen(rest[2]);
        if (p.isEmpty())
            throw Aufruffehler{QStringLiteral("das Passwort darf nicht leer sein")};
        Speicher sp(db);
        Speicher::Anlegen(db, {}, p);
        return 0;
    }
    if (befehl == QLatin1String("nummernkreis")) {
        anzahl(4, 4);
        const auto zähler = GanzzahlLesen(rest[3]);
        if (!zähler || *zähler < 0)
            throw Aufruffehler{QStringLiteral("der Zähler ist eine ganze Zahl ab 0")};
        Speicher sp(db);
        sp.schreibAnfang();
        Anweisung u = sp.db().anweisung(QStringLiteral("UPDATE \"k_NummernkreisTyp\" SET \"Zähler\"=? WHERE \"Kennung\"=?"));
        u.binden(1, *zähler);
        u.binden(2, rest[2]);
        u.ausführen();
        if (sp.db().geändert() == 0) {
            Anweisung n = sp.db().anweisung(QStringLiteral("INSERT INTO \"k_NummernkreisTyp\" (\"Kennung\",\"Zähler\") VALUES (?,?)"));
            n.binden(1, rest[2]);
            n.binden(2, *zähler);
            n.ausführen();
        }
        sp.bestätigen();
        return 0;
    }
    if (befehl == QLatin1String("reparieren")) {
        anzahl(2, 2);
        Speicher sp(db);
        aus() << (sp.nummernkreiseReparieren() ? "repariert\n" : "nichts zu reparieren\n");
        return 0;
    }
    if (befehl == QLatin1String("dauerauftrag")) {
        anzahl(3, 3);
        Speicher sp(db);
        const KlassenDef& k = *sp.katalog().klasse(QStringLiteral("Dauerauftrag"));
        sp.schreibAnfang();
        Anweisung gibt = sp.db().anweisung(QStringLiteral("SELECT 1 FROM \"k_Dauerauftrag\" WHERE \"Kennung\"=?"));
        gibt.binden(1, rest[2]);
        if (!gibt.schritt()) {
            gibt = Anweisung();
            const qint64 nummer = sp.nummerZiehen(k);
            Anweisung n = sp.db().anweisung(QStringLiteral("INSERT INTO \"k_Dauerauftrag\" (\"Nummer\",\"Kennung\") VALUES (?,?)"));
            n.binden(1, nummer);
            n.binden(2, rest[2]);
            n.ausführen();
        }
        gibt = Anweisung();
        sp.bestätigen();
        return 0;
    }
    if (befehl == QLatin1String("abfrage")) {
        anzahl(3, 4);
        return abfrage(db, rest[2], rest.size() == 4 ? rest[3] : QString(), felder, json);
    }
    if (befehl == QLatin1String("einstellungen")) {
        anzahl(3, 3);
        return einstellungen(db, rest[2]);
    }
    if (befehl == QLatin1String("journal")) {
        anzahl(2, 2);
        if (neuEinlesen) {
            if (json || !felder.isEmpty())
                throw Aufruffehler{QStringLiteral("--neu-einlesen verträgt sich nicht mit --felder und --json")};
            if (neuEinlesen->trimmed().isEmpty())
                throw Aufruffehler{QStringLiteral("--neu-einlesen braucht den Namen einer Datei")};
            const QStringList markiert = NeuEinlesenMarkieren(db, *neuEinlesen, BetriebssystemBenutzer().value_or(QString()));
            for (const QString& name : markiert)
                aus() << "Zum erneuten Einlesen markiert: " << name << '\n';
            return 0;
        }
        return abfrage(db, QStringLiteral("ImportProtokoll"), QString(), felder, json);
    }
    throw Aufruffehler{QStringLiteral("unbekannter Befehl %1").arg(befehl)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    try {
        const int rc = ausführen(args);
        aus().flush();
        return rc;
    } catch (const Aufruffehler& f) {
        err() << "dextrion-server: " << GeheimnisseVerbergen(f.text) << "\n" << "Hilfe: dextrion-server --help\n";
        return 2;
    } catch (const Fehler& f) {
        aus().flush();
        err() << "dextrion-server: " << GeheimnisseVerbergen(f.text()) << "\n";
        return 1;
    }
}
