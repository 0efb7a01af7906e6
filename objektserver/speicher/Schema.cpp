#include "Schema.h"

#include "DatenbankOeffnen.h"
#include "Passwort.h"
#include "ServerFehler.h"
#include "Speicher.h"

#include <QUuid>

#include <set>

namespace stammlader::objektserver {

namespace schema {

namespace {

QString spaltenTyp(const Datenbank& db, const FeldDef& f)
{
    if (f.istGanzzahl())
        return db.spaltenTyp(Spaltenart::Ganzzahl);
    if (f.typ == FeldTyp::Double || f.typ == FeldTyp::Date)
        return db.spaltenTyp(Spaltenart::Gleitkomma);
    return db.spaltenTyp(Spaltenart::Text);
}

void tabelleAnlegen(Datenbank& db, const QString& tabelle, const QString& kopf, const std::vector<FeldDef>& felder)
{
    const std::set<QString> vorhanden = db.spaltenVon(tabelle);
    if (vorhanden.empty()) {
        QString sql = QStringLiteral("CREATE TABLE %1 (%2").arg(bezeichner(tabelle), kopf);
        for (const FeldDef& f : felder)
            if (f.name != QLatin1String("Nummer"))
                sql += QStringLiteral(", %1 %2").arg(bezeichner(f.spalte()), spaltenTyp(db, f));
        sql += QLatin1Char(')');
        db.ausführen(sql.toUtf8().constData());
        return;
    }
    for (const FeldDef& f : felder) {
        if (vorhanden.count(f.spalte().toLower()))
            continue;
        const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                .arg(bezeichner(tabelle), bezeichner(f.spalte()), spaltenTyp(db, f));
        db.ausführen(sql.toUtf8().constData());
    }
}

// Where a name longer than the storages keep may stand in a server made
// before names were shortened: whole (SQLite) or cut to 63 bytes (PostgreSQL).

QStringList frühereNamen(const QString& name)
{
    QStringList namen{name};
    QString gekürzt;
    int bytes = 0;
    for (const QChar c : name) {
        bytes += int(QString(c).toUtf8().size());
        if (bytes > MaxNamenBytes)
            break;
        gekürzt += c;
    }
    if (gekürzt != name)
        namen << gekürzt;
    return namen;
}

// Tables, columns and indexes of names too long for the storages get their
// shortened names; the indexes are made anew under them.
void langeNamenKürzen(Datenbank& db, const Katalog& katalog)
{
    auto tabelle = [&db](const QString& name, const QString& neu) {
        if (name == neu || db.tabelleExistiert(neu))
            return;
        for (const QString& alt : frühereNamen(name))
            if (db.tabelleExistiert(alt)) {
                db.ausführen(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(bezeichner(alt), bezeichner(neu)).toUtf8().constData());
                return;
            }
    };
    auto spalten = [&db](const QString& tab, const std::vector<FeldDef>& felder) {
        const std::set<QString> vorhanden = db.spaltenVon(tab);
        for (const FeldDef& f : felder) {
            if (f.spalte() == f.name || vorhanden.count(f.spalte().toLower()))
                continue;
            for (const QString& alt : frühereNamen(f.name))
                if (vorhanden.count(alt.toLower())) {
                    db.ausführen(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                                      .arg(bezeichner(tab), bezeichner(alt), bezeichner(f.spalte()))
                                      .toUtf8()
                                      .constData());
                    break;
                }
        }
    };
    auto index = [&db](const QString& name, const QString& neu) {
        if (name == neu)
            return;
        for (const QString& alt : frühereNamen(name))
            db.ausführen(QStringLiteral("DROP INDEX IF EXISTS %1").arg(bezeichner(alt)).toUtf8().constData());
    };
    for (const auto& k : katalog.klassen()) {
        tabelle(QStringLiteral("k_") + k->name, k->tabelle());
        spalten(k->tabelle(), k->felder);
        index(QStringLiteral("i_") + k->name, k->kennungsIndex());
        index(QStringLiteral("u_") + k->name, k->eindeutigIndex());
        for (const TeilDef& t : k->teile) {
            tabelle(QStringLiteral("t_") + k->name + QLatin1Char('_') + t.name, k->teilTabelle(t));
            spalten(k->teilTabelle(t), t.felder);
            index(QStringLiteral("i_") + k->name + QLatin1Char('_') + t.name, k->teilIndex(t));
        }
        klassenTabellenAnlegen(db, *k);
    }
}

} // namespace

void klassenTabellenAnlegen(Datenbank& db, const KlassenDef& k)
{
    tabelleAnlegen(db, k.tabelle(), QStringLiteral("\"Nummer\" ") + db.spaltenTyp(Spaltenart::Schlüssel), k.felder);
    if (!k.identifikation.isEmpty()) {
        QStringList spalten;
        for (const QString& id : k.identifikation)
            spalten << bezeichner(k.feld(id)->spalte());
        const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                .arg(bezeichner(k.kennungsIndex()), bezeichner(k.tabelle()),
                                     spalten.join(QLatin1Char(',')));
        db.ausführen(sql.toUtf8().constData());
        // the storage itself refuses a second object with the same identification
        if (k.eindeutig) {
            const QString eindeutig = QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                          .arg(bezeichner(k.eindeutigIndex()), bezeichner(k.tabelle()),
                                               spalten.join(QLatin1Char(',')));
            db.ausführen(eindeutig.toUtf8().constData());
        }
    }
    for (const TeilDef& t : k.teile) {
        tabelleAnlegen(db, k.teilTabelle(t),
                       QStringLiteral("\"Besitzer\" %2 NOT NULL REFERENCES %1(\"Nummer\") ON DELETE CASCADE, "
                                      "\"Position\" %2 NOT NULL")
                           .arg(bezeichner(k.tabelle()), db.spaltenTyp(Spaltenart::Ganzzahl)),
                       t.felder);
        const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"Besitzer\", \"Position\")")
                                .arg(bezeichner(k.teilIndex(t)),
                                     bezeichner(k.teilTabelle(t)));
        db.ausführen(sql.toUtf8().constData());
    }
}

void migrieren(Datenbank& db, int von)
{
    if (von < 1) {
        db.ausführen(QStringLiteral("CREATE TABLE IF NOT EXISTS meta (schluessel %1 PRIMARY KEY, wert %1)")
                          .arg(db.spaltenTyp(Spaltenart::Text))
                          .toUtf8()
                          .constData());
        db.ausführen(QStringLiteral("CREATE TABLE IF NOT EXISTS katalog (nr %1, json %2 NOT NULL)")
                          .arg(db.spaltenTyp(Spaltenart::LaufendeNummer), db.spaltenTyp(Spaltenart::Text))
                          .toUtf8()
                          .constData());
    }
    if (von < 2) {
        // the journal keeps each file's checksum; a new server gets the column with its table
        const std::set<QString> spalten = db.spaltenVon(QStringLiteral("k_ImportProtokoll"));
        if (!spalten.empty() && !spalten.count(QStringLiteral("prüfsumme")))
            db.ausführen(QStringLiteral("ALTER TABLE \"k_ImportProtokoll\" ADD COLUMN \"Prüfsumme\" %1")
                              .arg(db.spaltenTyp(Spaltenart::Text))
                              .toUtf8()
                              .constData());
    }
    if (von < 3) {
        langeNamenKürzen(db, katalogLaden(db));
        // the fallback to the local way compares servers by this identity
        Anweisung a = db.anweisung(QStringLiteral("SELECT 1 FROM meta WHERE schluessel = 'kennung'"));
        if (!a.schritt()) {
            a = Anweisung();
            metaSetzen(db, QStringLiteral("kennung"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        }
    }
    if (von < 4) {
        // the journal says who imported a file where and how long it took,
        // keeps the file's size and time beside its sum and a mark to import
        // it again; older records read these fields as empty
        const std::set<QString> spalten = db.spaltenVon(QStringLiteral("k_ImportProtokoll"));
        const Katalog eingebaut;
        const KlassenDef& journal = *eingebaut.klasse(QStringLiteral("ImportProtokoll"));
        for (const char* name : {"Benutzer", "Rechner", "Programmversion", "DauerMs", "Dateigroesse", "Dateizeit",
                                 "NeuEinlesen", "NeuEinlesenVon"}) {
            const FeldDef& f = *journal.feld(QString::fromUtf8(name));
            if (spalten.empty() || spalten.count(f.spalte().toLower()))
                continue;
            db.ausführen(QStringLiteral("ALTER TABLE \"k_ImportProtokoll\" ADD COLUMN %1 %2")
                              .arg(bezeichner(f.spalte()), spaltenTyp(db, f))
                              .toUtf8()
                              .constData());
        }
    }
}

int schemaVersion(Datenbank& db)
{
    if (!db.tabelleExistiert(QStringLiteral("meta")))
        return 0;
    Anweisung a = db.anweisung(QStringLiteral("SELECT wert FROM meta WHERE schluessel = 'schema'"));
    return a.schritt() ? a.text(0).toInt() : 0;
}

Katalog katalogLaden(Datenbank& db)
{
    Katalog k;
    Anweisung a = db.anweisung(QStringLiteral("SELECT json FROM katalog ORDER BY nr"));
    while (a.schritt())
        k.hinzufügen(a.text(0).toUtf8());
    return k;
}

void metaSetzen(Datenbank& db, const QString& schlüssel, const QString& wert)
{
    Anweisung a = db.anweisung(QStringLiteral("INSERT INTO meta (schluessel, wert) VALUES (?, ?) "
                                              "ON CONFLICT(schluessel) DO UPDATE SET wert = excluded.wert"));
    a.binden(1, schlüssel);
    a.binden(2, wert);
    a.ausführen();
}

bool reparieren(Datenbank& db, const Katalog& katalog)
{
    bool geändert = false;
    const KlassenDef* kreise = katalog.klasse(QStringLiteral("NummernkreisTyp"));
    for (const auto& k : katalog.klassen()) {
        if (k->nummernkreis.isEmpty())
            continue;
        Anweisung maxA = db.anweisung(QStringLiteral("SELECT coalesce(max(\"Nummer\"), 0) FROM %1").arg(bezeichner(k->tabelle())));
        maxA.schritt();
        const qint64 höchste = maxA.ganzzahl(0);
        maxA = Anweisung();
        Anweisung z = db.anweisung(
            QStringLiteral("SELECT \"Zähler\" FROM %1 WHERE \"Kennung\" = ?").arg(bezeichner(kreise->tabelle())));
        z.binden(1, k->nummernkreis);
        if (!z.schritt()) {
            z = Anweisung();
            Anweisung neu = db.anweisung(QStringLiteral("INSERT INTO %1 (\"Nummer\", \"Kennung\", \"Zähler\") "
                                                        "VALUES ((SELECT coalesce(max(\"Nummer\"), 0) + 1 FROM %1), ?, ?)")
                                             .arg(bezeichner(kreise->tabelle())));
            neu.binden(1, k->nummernkreis);
            neu.binden(2, höchste);
            neu.ausführen();
            geändert = geändert || höchste > 0;
            continue;
        }
        const qint64 zähler = z.istNull(0) ? 0 : z.ganzzahl(0);
        z = Anweisung();
        if (zähler < höchste) {
            Anweisung u = db.anweisung(QStringLiteral("UPDATE %1 SET \"Zähler\" = ? WHERE \"Kennung\" = ?")
                                           .arg(bezeichner(kreise->tabelle())));
            u.binden(1, höchste);
            u.binden(2, k->nummernkreis);
            u.ausführen();
            geändert = true;
        }
    }
    return geändert;
}

} // namespace schema

using namespace schema;

void Speicher::Anlegen(const QString& pfad, const QByteArray& katalogJson, const QString& servicePasswort)
{
    const std::unique_ptr<Datenbank> verbindung = DatenbankÖffnen(pfad, SpeicherartVon(pfad), true);
    Datenbank& db = *verbindung;
    Transaktion t(db);
    const int version = schemaVersion(db);
    if (version > SchemaVersion)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Die Serverdatenbank '%1' hat eine neuere Schemaversion (%2)").arg(pfad).arg(version));
    const bool neu = version == 0;
    migrieren(db, version);
    metaSetzen(db, QStringLiteral("schema"), QString::number(SchemaVersion));

    Katalog katalog = katalogLaden(db);
    if (!katalogJson.trimmed().isEmpty()) {
        katalog.hinzufügen(katalogJson);   // checks it before it is stored
        katalog.namenPrüfen();
        Anweisung a = db.anweisung(QStringLiteral("INSERT INTO katalog (json) VALUES (?)"));
        a.binden(1, QString::fromUtf8(katalogJson));
        a.ausführen();
    }
    for (const auto& k : katalog.klassen())
        klassenTabellenAnlegen(db, *k);
    db.ausführen("CREATE INDEX IF NOT EXISTS i_ImportProtokoll_Zeit ON \"k_ImportProtokoll\" (\"ZeitpunktStart\")");

    // "ObjektTyp" lists every designation of every class.
    const KlassenDef* objektTyp = katalog.klasse(QStringLiteral("ObjektTyp"));
    for (const auto& k : katalog.klassen()) {
        for (const QString& b : k->bezeichnungen) {
            Anweisung gibt = db.anweisung(
                QStringLiteral("SELECT 1 FROM %1 WHERE \"Bezeichnung\" = ?").arg(bezeichner(objektTyp->tabelle())));
            gibt.binden(1, b);
            if (gibt.schritt())
                continue;
            gibt = Anweisung();
            Anweisung a = db.anweisung(QStringLiteral("INSERT INTO %1 (\"Nummer\", \"Bezeichnung\", \"KlassenName\") "
                                                      "VALUES ((SELECT coalesce(max(\"Nummer\"), 0) + 1 FROM %1), ?, ?)")
                                           .arg(bezeichner(objektTyp->tabelle())));
            a.binden(1, b);
            a.binden(2, k->name);
            a.ausführen();
        }
    }
    reparieren(db, katalog);

    if (neu) {
        metaSetzen(db, QStringLiteral("version"), QStringLiteral("3.23.1.50"));
        metaSetzen(db, QStringLiteral("patchlevel"), QString());   // no patch installed yet
        metaSetzen(db, QStringLiteral("nutzerbereich"), QStringLiteral("KH"));
        metaSetzen(db, QStringLiteral("service_benutzer"), QStringLiteral("Service"));
    }
    if (neu || !servicePasswort.isNull())
        metaSetzen(db, QStringLiteral("service_hash"),
                   PasswortHash(servicePasswort.isNull() ? QStringLiteral("8026917") : servicePasswort));
    t.bestätigen();
}

} // namespace stammlader::objektserver
