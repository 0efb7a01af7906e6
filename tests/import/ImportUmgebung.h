#pragma once

#include "CodePage.h"
#include "Fortschritt.h"
#include "ImportMeldungen.h"
#include "Importdienst.h"
#include "Journal.h"
#include "KlassenObjekt.h"
#include "ObjektFabrik.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "TempOrdner.h"
#include "Uhr.h"
#include "Wert.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A catalogue with a class identified by text, one identified by a value
// list, one without identification, a class whose dependent part refers to
// its own class (forward references need group mode) and "Nachricht".
inline QByteArray ImportKatalog()
{
    return QByteArrayLiteral(R"({
  "klassen": [
    {"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
     "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"},
                {"name": "Einwohner", "typ": "Long"}]},
    {"name": "Kasse", "bezeichnungen": ["Krankenkasse"], "identifikation": ["IK", "Art"],
     "felder": [{"name": "IK", "typ": "Long"}, {"name": "Name", "typ": "String"},
                {"name": "Art", "typ": "ListeLong", "werte": [[7, "Krankenhaus;KH"], [8, "Krankenkasse;KK"]]}]},
    {"name": "Notiz", "felder": [{"name": "Text", "typ": "String"}]},
    {"name": "Knoten", "identifikation": ["Kennung"],
     "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"}],
     "teile": [{"name": "Kanten", "felder": [{"name": "Ziel", "typ": "Knoten"}]}]},
    {"name": "Nachricht", "felder": [{"name": "Text", "typ": "String"}]},
    {"name": "Probe", "bezeichnungen": ["Proben"],
     "felder": [{"name": "S", "typ": "String"}, {"name": "L", "typ": "Long"}, {"name": "B", "typ": "Byte"},
                {"name": "D", "typ": "Date"}, {"name": "W", "typ": "Boolean"}, {"name": "X", "typ": "Double"},
                {"name": "LS", "typ": "ListeString",
                 "werte": [["A", "Aktiv;AK"], ["I", "Inaktiv"], ["S", "Stillgelegt ;ST"]]},
                {"name": "LL", "typ": "ListeLong", "werte": [[7, "Krankenhaus;KH"], [8, "Krankenkasse;KK"]]},
                {"name": "LB", "typ": "ListeByte", "werte": [[1, "Eins"], [2, "Zwei"], [3, "Drei ;D3"]]}]}
  ]
})");
}

// Remembers every progress call; a test may act on one (delete a file ...).
class AufzeichnendeAnzeige : public stammlader::import::Fortschrittsanzeige {
public:
    void FortschrittAnzeigen(int prozent, const QString& text) override
    {
        aufrufe.append(QStringLiteral("%1 %2").arg(prozent).arg(text));
        if (beiAufruf)
            beiAufruf(prozent, text);
    }
    QStringList aufrufe;
    std::function<void(int, const QString&)> beiAufruf;
};

// A delivery folder, a server in a temporary database with a logged-on
// session, a clock that only moves when the run waits, and the engine.
struct ImportUmgebung {
    TempOrdner ordner;
    QString db = ordner.datei(QStringLiteral("server.db"));
    QString importDatei = ordner.datei(QStringLiteral("ImportDaten/ImportStammDaten.kon"));
    QString logDatei = ordner.datei(QStringLiteral("Stammlader.Log"));
    stammlader::TestUhr uhr{QDateTime(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC)};
    std::shared_ptr<stammlader::objektserver::ServerSession> session;
    stammlader::server::LeereObjektFabrik fabrik;
    stammlader::import::Importdienst dienst{fabrik};
    AufzeichnendeAnzeige anzeige;

    explicit ImportUmgebung(const QByteArray& katalog = ImportKatalog()) : ImportUmgebung(katalog, QString()) {}
    // server: the database's path or URI; empty for a file in the folder
    ImportUmgebung(const QByteArray& katalog, const QString& server)
    {
        if (!server.isEmpty())
            db = server;
        stammlader::objektserver::Speicher::Anlegen(db, katalog, QString());
        session = std::make_shared<stammlader::objektserver::ServerSession>(db);
        session->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
        stammlader::SetzeProgrammUhr(&uhr);
        dienst.setzeFortschrittsanzeige(&anzeige);
        QDir().mkpath(ordner.datei(QStringLiteral("ImportDaten")));
    }
    ~ImportUmgebung() { stammlader::SetzeProgrammUhr(nullptr); }

    // A script below "ImportDaten", lines ended by CR LF, in the 8-bit code page.
    QString skript(const QString& name, const QStringList& zeilen) const
    {
        QString text;
        for (const QString& z : zeilen)
            text += z + QStringLiteral("\r\n");
        return ordner.schreiben(QStringLiteral("ImportDaten/") + name, stammlader::InCodePage(text));
    }

    bool importieren(bool vollerImport = true)
    {
        dienst.GelesenSätze = 0;
        const bool voll = vollerImport;
        return dienst.ImportDurchführen(*session, importDatei, logDatei, stammlader::Wert::nichtAngegeben(), true,
                                        stammlader::Wert::nichtAngegeben(), voll);
    }

    // New records and journal entries are made one second apart at least.
    void später(int sekunden = 60) { uhr.vorstellen(qint64(sekunden) * 1000); }

    QStringList protokoll() const
    {
        QString text = stammlader::AusCodePage(ordner.lesen(QStringLiteral("Stammlader.Log")));
        QStringList zeilen = text.split(QStringLiteral("\r\n"));
        if (!zeilen.isEmpty() && zeilen.last().isEmpty())
            zeilen.removeLast();
        return zeilen;
    }

    // Field values of every stored object of a class, in key order, one text
    // per object with the fields joined by "|".
    QStringList objekte(const QString& klasse, const QStringList& felder, const QString& bedingung = QString()) const
    {
        auto objekt = session->CreateObject(klasse);
        objekt->OpenRecordSet(bedingung);
        QStringList ergebnis;
        while (!objekt->Eof()) {
            QStringList werte;
            for (const QString& f : felder) {
                const stammlader::Wert w = objekt->Feld(f);
                werte.append(w.istLeer() || w.istNull() ? QString() : w.text());
            }
            ergebnis.append(werte.join(QLatin1Char('|')));
            objekt->MoveNext();
        }
        objekt->CloseRecordSet();
        return ergebnis;
    }

    // The journal: Datei|Revision|Status|Eingelesen|Geaendert|Angelegt per file.
    QStringList journal() const
    {
        return objekte(QStringLiteral("ImportProtokoll"),
                       {QStringLiteral("Datei"), QStringLiteral("Revision"), QStringLiteral("Status"),
                        QStringLiteral("Eingelesen"), QStringLiteral("Geaendert"), QStringLiteral("Angelegt")});
    }

    // Faults as "Datei|Rev|Nummer|Text", hints as "Datei|Rev|RevDB|Text".
    QStringList fehler() const;
    QStringList hinweise() const;
};
