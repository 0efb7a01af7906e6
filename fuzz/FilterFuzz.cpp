// The filter language: a clause read through the reader that keeps one
// reading per form must give what a fresh reader gives, and a clause the
// reader accepts must run against the store (one it refuses must be refused
// there as a condition error).
#include "FuzzHilfe.h"

#include "Fehler.h"
#include "Filter.h"
#include "Fortschritt.h"
#include "Importdienst.h"
#include "Katalog.h"
#include "ObjektFabrik.h"
#include "ServerFehler.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "Wert.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace stammlader;
using namespace stammlader::objektserver;

namespace {

const QByteArray KatalogJson = R"({"klassen": [
  {"name": "Probe", "bezeichnungen": ["Proben"], "identifikation": ["S"],
   "felder": [{"name": "S", "typ": "String"}, {"name": "L", "typ": "Long"}, {"name": "B", "typ": "Byte"},
              {"name": "D", "typ": "Date"}, {"name": "W", "typ": "Boolean"}, {"name": "X", "typ": "Double"},
              {"name": "LS", "typ": "ListeString", "werte": [["A", "Aktiv;AK"], ["I", "Inaktiv"]]},
              {"name": "LL", "typ": "ListeLong", "werte": [[7, "Krankenhaus;KH"], [8, "Krankenkasse;KK"]]},
              {"name": "LB", "typ": "ListeByte", "werte": [[1, "Eins"], [2, "Zwei"]]},
              {"name": "R", "typ": "Probe"}]}]})";

const QByteArray Sätze =
    "( $REV: 1 $ )\r\n"
    "[Probe]\r\nS=eins\r\nL=1\r\nB=1\r\nD=01.01.2024\r\nW=Wahr\r\nX=1,5\r\nLS=Aktiv\r\nLL=KH\r\nLB=Eins\r\n"
    "[Probe]\r\nS=zwei\r\nL=-2\r\nB=255\r\nD=31.12.1899 12:00:00\r\nW=Falsch\r\nX=-0,25\r\nLS=I\r\nLL=8\r\nLB=2\r\nR=eins\r\n"
    "[Probe]\r\nS=O'Brien\r\n"
    "[Probe]\r\nS=\r\nL=2147483647\r\n";

class StilleAnzeige : public import::Fortschrittsanzeige {
public:
    void FortschrittAnzeigen(int, const QString&) override {}
};

struct Server {
    QTemporaryDir ordner;
    Katalog katalog;
    const KlassenDef* klasse = nullptr;
    std::unique_ptr<ServerSession> session;
    int gesamt = 0;
};

Server& Bestand()
{
    static Server* s = [] {
        auto* neu = new Server;
        neu->katalog.hinzufügen(KatalogJson);
        neu->klasse = neu->katalog.klasse(QStringLiteral("Probe"));
        const QString db = neu->ordner.filePath(QStringLiteral("server.db"));
        Speicher::Anlegen(db, KatalogJson, QString());
        neu->session = std::make_unique<ServerSession>(db);
        neu->session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
        const QString skript = neu->ordner.filePath(QStringLiteral("proben.kon"));
        QFile f(skript);
        if (!f.open(QIODevice::WriteOnly) || f.write(Sätze) != Sätze.size())
            std::abort();
        f.close();
        server::LeereObjektFabrik fabrik;
        import::Importdienst dienst(fabrik);
        StilleAnzeige anzeige;
        dienst.setzeFortschrittsanzeige(&anzeige);
        dienst.ImportDurchführen(*neu->session, skript, neu->ordner.filePath(QStringLiteral("log")),
                                 Wert::nichtAngegeben(), true, Wert::nichtAngegeben(), false);
        auto objekt = neu->session->CreateObject(QStringLiteral("Probe"));
        objekt->OpenRecordSet(QString());
        for (; !objekt->Eof(); objekt->MoveNext())
            ++neu->gesamt;
        objekt->CloseRecordSet();
        if (neu->gesamt != 4)
            std::abort();
        return neu;
    }();
    return *s;
}

struct Lesung {
    bool gelesen = false;
    QString where, orderBy;
    std::vector<SqlWert> parameter;
    int nummer = 0;
    QString text;
    bool operator==(const Lesung&) const = default;
};

Lesung Lesen(FilterLeser& leser, const QString& klausel)
{
    Lesung l;
    try {
        const FilterForm& form = leser.lesen(klausel, l.parameter);
        l.gelesen = true;
        l.where = form.where;
        l.orderBy = form.orderBy;
    } catch (const Fehler& f) {
        l.nummer = f.nummer();
        l.text = f.text();
        l.parameter.clear();
    }
    return l;
}

QString Beschreibung(const Lesung& l)
{
    return l.gelesen ? QStringLiteral("WHERE %1 ORDER BY %2 (%3 parameters)").arg(l.where, l.orderBy).arg(l.parameter.size())
                     : QStringLiteral("error %1 %2").arg(l.nummer).arg(l.text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    Bestand();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t größe)
{
    Server& s = Bestand();
    FilterLeser mitGedächtnis(*s.klasse);
    const QList<QByteArray> zeilen = Eingabe(daten, größe).split('\n');
    int gefragt = 0;
    for (const QByteArray& zeile : zeilen) {
        const QString klausel = QString::fromUtf8(zeile);
        const Lesung gemerkt = Lesen(mitGedächtnis, klausel);
        FilterLeser frisch(*s.klasse);
        const Lesung neu = Lesen(frisch, klausel);
        PRUEFEN(gemerkt == neu, QStringLiteral("'%1': kept reading %2, fresh reading %3")
                                    .arg(klausel, Beschreibung(gemerkt), Beschreibung(neu)));
        if (!neu.gelesen)
            PRUEFEN(neu.nummer == ServerFehlernummer::Bedingung, Beschreibung(neu));

        if (++gefragt > 4)
            continue;   // the store is slower; a few clauses per input are enough
        auto objekt = s.session->CreateObject(QStringLiteral("Probe"));
        try {
            objekt->OpenRecordSet(klausel);
            PRUEFEN(neu.gelesen, QStringLiteral("'%1' refused by the reader (%2) but run by the store")
                                     .arg(klausel, Beschreibung(neu)));
            int n = 0;
            for (; !objekt->Eof(); objekt->MoveNext())
                ++n;
            objekt->CloseRecordSet();
            PRUEFEN(n <= s.gesamt, QStringLiteral("'%1' gives %2 records of %3").arg(klausel).arg(n).arg(s.gesamt));
        } catch (const Fehler& f) {
            PRUEFEN(!neu.gelesen, QStringLiteral("'%1' read as %2 but the store fails: %3 %4")
                                      .arg(klausel, Beschreibung(neu)).arg(f.nummer()).arg(f.text()));
            PRUEFEN(f.nummer() == neu.nummer, QStringLiteral("'%1': store %2 %3, reader %4")
                                                  .arg(klausel).arg(f.nummer()).arg(f.text(), Beschreibung(neu)));
        }
    }
    return 0;
}
