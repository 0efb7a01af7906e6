#pragma once

#include "Fehler.h"
#include "Postgres.h"
#include "Satzvorschau.h"
#include "ServerSession.h"
#include "Speicher.h"
#include "TempOrdner.h"
#include "Wert.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <memory>
#include <stdexcept>

// The text of the fault f throws, empty when it throws none.
template <typename F>
QString FehlerText(F&& f)
{
    try {
        f();
    } catch (const stammlader::Fehler& e) {
        return e.text();
    }
    return {};
}

// The suite runs once per storage: STAMMLADER_TEST_SPEICHER=postgresql runs
// it against the throwaway PostgreSQL cluster of the test run, whose URI
// stands in the file named by STAMMLADER_TEST_PG.
inline bool MitPostgres() { return qEnvironmentVariable("STAMMLADER_TEST_SPEICHER") == QLatin1String("postgresql"); }

inline QString PostgresBasis()
{
    QString datei = qEnvironmentVariable("STAMMLADER_TEST_PG");
#ifdef STAMMLADER_TEST_PG_DATEI
    if (datei.isEmpty())
        datei = QStringLiteral(STAMMLADER_TEST_PG_DATEI);
#endif
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("STAMMLADER_TEST_PG names no connection file of the test cluster");
    return QString::fromUtf8(f.readAll()).trimmed();
}

// An empty server of its own: a new schema of the cluster's database, or a
// database file in the folder.
class ServerOrt {
public:
    explicit ServerOrt(const TempOrdner& ordner, const QString& datei = QStringLiteral("server.db"))
        : ServerOrt(ordner, datei, MitPostgres())
    {
    }
    ServerOrt(const TempOrdner& ordner, const QString& datei, bool postgres)
    {
        if (!postgres) {
            m_ort = ordner.datei(datei);
            return;
        }
        m_schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate64(), 0, 36);
        const QString basis = PostgresBasis();
        stammlader::objektserver::PgDatenbank(basis).ausführen(("CREATE SCHEMA " + m_schema.toUtf8()).constData());
        m_ort = basis + QStringLiteral("&options=-csearch_path%3D") + m_schema;
    }
    ~ServerOrt()
    {
        if (m_schema.isEmpty())
            return;
        try {
            stammlader::objektserver::PgDatenbank(PostgresBasis())
                .ausführen(("DROP SCHEMA " + m_schema.toUtf8() + " CASCADE").constData());
        } catch (...) {
        }
    }
    ServerOrt(const ServerOrt&) = delete;
    ServerOrt& operator=(const ServerOrt&) = delete;
    const QString& ort() const { return m_ort; }

private:
    QString m_ort;
    QString m_schema;
};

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
    ServerOrt server{ordner};
    QString pfad = server.ort();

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

// Creates or changes one object the way the record import does; its number.
inline stammlader::Wert FindenOderAnlegen(stammlader::server::KlassenObjekt& k, const QString& bedingung,
                                          const QStringList& zeilen, const QStringList& optionen = {})
{
    k.OpenRecordSet(bedingung);
    if (k.Eof())
        k.AddNew();
    else
        k.Edit();
    stammlader::Wert z = Zeilen(zeilen);
    stammlader::Wert o = Optionen(optionen);
    k.Import(z, o);
    k.Update();
    stammlader::Wert nummer = k.Feld(QStringLiteral("Nummer"));
    k.CloseRecordSet();
    return nummer;
}

// The objects the condition finds.
inline int Anzahl(stammlader::server::KlassenObjekt& k, const QString& bedingung = {})
{
    int n = 0;
    for (k.OpenRecordSet(bedingung); !k.Eof(); k.MoveNext())
        ++n;
    k.CloseRecordSet();
    return n;
}

// What memory answers for these identification values, without the storage.
inline stammlader::objektserver::Speicher::Kennungsauskunft::Art
Auskunft(stammlader::objektserver::Speicher& sp, const QString& klasse, const std::vector<stammlader::objektserver::SqlWert>& werte)
{
    std::vector<const stammlader::objektserver::SqlWert*> zeiger;
    for (const auto& w : werte)
        zeiger.push_back(&w);
    return sp.kennungSuchen(*sp.katalog().klasse(klasse), zeiger.data()).art;
}

using Auskunftsart = stammlader::objektserver::Speicher::Kennungsauskunft::Art;

// What a preview says of one record after its kind: " IK=1 #1 Name:'A'>'B' <Termine>:1>2",
// each value as wert writes it.
template <class WertText>
QString SatzvorschauText(const stammlader::server::Satzvorschau& s, WertText&& wert)
{
    QString t;
    for (const auto& [feld, w] : s.kennung)
        t += QLatin1Char(' ') + feld + QLatin1Char('=') + wert(w);
    if (s.nummer > 0)
        t += QStringLiteral(" #%1").arg(s.nummer);
    for (const stammlader::server::Feldänderung& f : s.felder)
        t += QLatin1Char(' ') + f.feld + QLatin1Char(':') + wert(f.gespeichert) + QLatin1Char('>') + wert(f.geliefert);
    for (const stammlader::server::Teilersatz& teil : s.teile)
        t += QStringLiteral(" <%1>:%2>%3").arg(teil.teil).arg(teil.gespeichert).arg(teil.geliefert);
    return t;
}

