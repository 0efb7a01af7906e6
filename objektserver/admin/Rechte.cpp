#include "Rechte.h"

#include "ServerFehler.h"
#include "Speicher.h"

namespace stammlader::objektserver {

namespace {

// An identifier of any spelling, quotes inside doubled.
QString bezeichnerSicher(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

void ImportRolleBerechtigen(const QString& ort, const QString& rolle)
{
    if (SpeicherartVon(ort) != Speicherart::Postgres)
        throw serverFehler(ServerFehlernummer::Allgemein,
                           QStringLiteral("Rechte für Rollen gibt es nur auf einem Server in PostgreSQL, nicht in '%1'").arg(ort));
    if (rolle.trimmed().isEmpty())
        throw serverFehler(ServerFehlernummer::Allgemein, QStringLiteral("Es ist keine Rolle angegeben"));
    Speicher sp(ort);   // brings the schema up to date first, as the owner
    Datenbank& db = sp.db();
    QString schema;
    {
        Anweisung a = db.anweisung(QByteArrayLiteral("SELECT current_schema()"));
        if (a.schritt())
            schema = a.text(0);
    }
    if (schema.isEmpty())
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Der Server '%1' hat kein Schema im search_path").arg(sp.pfad()));

    QStringList lesen{bezeichner(QStringLiteral("meta")), bezeichner(QStringLiteral("katalog"))};
    QStringList schreiben;
    for (const auto& k : sp.katalog().klassen()) {
        schreiben << bezeichner(k->tabelle());
        for (const TeilDef& t : k->teile)
            schreiben << bezeichner(k->teilTabelle(t));
    }
    const QString r = bezeichnerSicher(rolle);
    const QString s = bezeichnerSicher(schema);
    const QString alle = (lesen + schreiben).join(QLatin1Char(','));
    const QStringList befehle{
        // what was given before goes first, so a second run ends the same
        QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM %2").arg(s, r),
        QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2").arg(alle, r),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(s, r),
        QStringLiteral("GRANT SELECT ON TABLE %1 TO %2").arg(lesen.join(QLatin1Char(',')), r),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO %2").arg(schreiben.join(QLatin1Char(',')), r),
    };
    Transaktion t(db);
    for (const QString& b : befehle)
        db.ausführen(b.toUtf8().constData());
    t.bestätigen();
}

} // namespace stammlader::objektserver
