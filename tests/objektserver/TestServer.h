#pragma once

#include "ServerSession.h"
#include "Speicher.h"
#include "TempOrdner.h"
#include "Wert.h"

#include <QStringList>

#include <memory>

// A small server catalogue that shows every field type, a value list with
// long and short texts, a reference and a dependent part.
inline QByteArray TestKatalog()
{
    return QByteArrayLiteral(R"({
  "klassen": [
    {"name": "Ort", "bezeichnungen": ["Orte"], "identifikation": ["Kennung"],
     "felder": [{"name": "Kennung", "typ": "String"}, {"name": "Name", "typ": "String"},
                {"name": "Einwohner", "typ": "Long"}]},
    {"name": "Kasse", "bezeichnungen": ["Krankenkasse"], "identifikation": ["IK"],
     "felder": [{"name": "IK", "typ": "Long"}, {"name": "Name", "typ": "String"},
                {"name": "Art", "typ": "ListeLong", "werte": [[7, "Krankenhaus;KH"], [8, "Krankenkasse;KK"]]},
                {"name": "Status", "typ": "ListeString", "werte": [["A", "Aktiv;AK"], ["I", "Inaktiv"]]},
                {"name": "Stufe", "typ": "ListeByte", "werte": [[1, "Eins"], [2, "Zwei"]]},
                {"name": "Gegruendet", "typ": "Date"}, {"name": "Aktiv", "typ": "Boolean"},
                {"name": "Satz", "typ": "Double"}, {"name": "Klasse", "typ": "Byte"},
                {"name": "Sitz", "typ": "Ort"}],
     "teile": [{"name": "Termine", "felder": [{"name": "Tag", "typ": "Long"}, {"name": "Text", "typ": "String"}]}]},
    {"name": "Nachricht", "felder": [{"name": "Text", "typ": "String"}]},
    {"name": "Verfahren", "felder": [{"name": "Gruppe", "typ": "String"}]}
  ]
})");
}

// A server database in a temporary folder and a logged-on session on it.
struct TestServer {
    TempOrdner ordner;
    QString pfad = ordner.datei(QStringLiteral("server.db"));

    explicit TestServer(const QByteArray& katalog = TestKatalog())
    {
        stammlader::objektserver::Speicher::Anlegen(pfad, katalog, QString());
    }

    std::shared_ptr<stammlader::objektserver::ServerSession> session(bool anmelden = true) const
    {
        auto s = std::make_shared<stammlader::objektserver::ServerSession>(pfad);
        if (anmelden)
            s->SessionAnmelden(QStringLiteral("Service"), QStringLiteral("8026917"), QStringLiteral("Stammlader"));
        return s;
    }
};

// A record's lines as the interpreter hands them over: header at index 0.
inline stammlader::Wert Zeilen(const QStringList& zeilen)
{
    stammlader::Wert w = stammlader::Wert::liste(0, int(zeilen.size()) - 1);
    for (int i = 0; i < zeilen.size(); ++i)
        w[i] = stammlader::Wert(zeilen[i]);
    return w;
}

// A new journal record for a file and revision, written as a run's end writes it.
inline void JournalEintragen(stammlader::server::Session& session, const QString& datei, const QString& revision)
{
    auto journal = session.CreateObject(QStringLiteral("ImportProtokoll"));
    journal->AddNew();
    stammlader::server::ImportProtokollSchreibenArgumente a;
    a.Datei = datei;
    a.Revision = revision;
    journal->ImportProtokollSchreiben(a);
    journal->Update();
}

inline stammlader::Wert Optionen(const QStringList& optionen = {})
{
    std::vector<stammlader::Wert> w;
    for (const QString& o : optionen)
        w.emplace_back(o);
    return stammlader::Wert::listeAb1(std::move(w));
}
