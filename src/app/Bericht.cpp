#include "Bericht.h"

#include "Fehler.h"
#include "PrivatDatei.h"
#include "Verbindungsangabe.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace stammlader::app {

namespace {

QString entscheidungText(import::Entscheidung e)
{
    switch (e) {
    case import::Entscheidung::Importieren: return QStringLiteral("importieren");
    case import::Entscheidung::BereitsImportiert: return QStringLiteral("bereits_importiert");
    case import::Entscheidung::RevisionKleiner: return QStringLiteral("revision_kleiner");
    case import::Entscheidung::Fehler: return QStringLiteral("fehler");
    case import::Entscheidung::Übergangen: return QStringLiteral("uebergangen");
    }
    return QString();
}

QString zeit(const QDateTime& t)
{
    return t.isValid() ? t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate) : QString();
}

// Every text of the report, as every text the program shows, without a secret.
QJsonValue verborgen(const QJsonValue& wert)
{
    if (wert.isString())
        return GeheimnisseVerbergen(wert.toString());
    if (wert.isArray()) {
        QJsonArray aus;
        for (const QJsonValue& w : wert.toArray())
            aus.append(verborgen(w));
        return aus;
    }
    if (wert.isObject()) {
        QJsonObject aus;
        const QJsonObject o = wert.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            aus.insert(it.key(), verborgen(it.value()));
        return aus;
    }
    return wert;
}

QJsonValue textOderNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QJsonObject meldung(const import::ImportMeldung& m, bool fehler)
{
    QJsonObject o{{QStringLiteral("datei"), m.Datei}, {QStringLiteral("revision"), m.Rev},
                  {QStringLiteral("text"), m.Text}};
    if (fehler)
        o.insert(QStringLiteral("nummer"), m.Nummer);
    else
        o.insert(QStringLiteral("revision_journal"), m.RevDB);
    return o;
}

} // namespace

QString Ausgang(const Berichtsdaten& d)
{
    if (d.exitcode == 2)
        return QStringLiteral("nicht_ausgefuehrt");
    if (d.exitcode == 1)
        return QStringLiteral("mit_fehlern");
    if (d.vorschau) {
        for (const auto& datei : d.dateien)
            if (datei.entscheidung == import::Entscheidung::Importieren)
                return QStringLiteral("importiert");
        return QStringLiteral("bereits_importiert");
    }
    return d.gelesenSätze > 0 ? QStringLiteral("importiert") : QStringLiteral("bereits_importiert");
}

QJsonObject BerichtAlsJson(const Berichtsdaten& d)
{
    QJsonArray dateien;
    for (const import::Dateiergebnis& e : d.dateien) {
        QJsonArray hinweise;
        for (const import::ImportMeldung& h : d.meldungen.ImportHinweise)
            if (h.Datei.compare(e.importName, Qt::CaseInsensitive) == 0)
                hinweise.append(h.Text);
        QJsonArray fehler;
        for (const import::Dateifehler& f : e.fehler)
            fehler.append(QJsonObject{{QStringLiteral("zeile"), f.zeile},
                                      {QStringLiteral("nummer"), f.nummer},
                                      {QStringLiteral("text"), f.text}});
        QJsonObject journalVorher;
        if (e.imJournal)
            journalVorher = QJsonObject{
                {QStringLiteral("revision"), e.journal.revision},
                {QStringLiteral("status"), e.journal.status},
                {QStringLiteral("benutzer"), textOderNull(e.journal.benutzer)},
                {QStringLiteral("rechner"), textOderNull(e.journal.rechner)},
                {QStringLiteral("programmversion"), textOderNull(e.journal.programmversion)},
                {QStringLiteral("dauer_ms"), e.journal.dauerMs < 0 ? QJsonValue() : QJsonValue(e.journal.dauerMs)},
                {QStringLiteral("neu_einlesen"), e.journal.neuEinlesen}};
        dateien.append(QJsonObject{
            {QStringLiteral("importname"), e.importName},
            {QStringLiteral("revision"), textOderNull(e.revision)},
            {QStringLiteral("journal_vorher"), e.imJournal ? QJsonValue(journalVorher) : QJsonValue()},
            {QStringLiteral("journalstatus"), e.journalGeschrieben ? QJsonValue(e.status) : QJsonValue()},
            {QStringLiteral("dauer_ms"),
             e.journalGeschrieben && e.dauerMs >= 0 ? QJsonValue(e.dauerMs) : QJsonValue()},
            {QStringLiteral("entscheidung"), entscheidungText(e.entscheidung)},
            {QStringLiteral("grund"), textOderNull(e.grund)},
            {QStringLiteral("saetze_in_datei"), e.sätze < 0 ? QJsonValue() : QJsonValue(e.sätze)},
            {QStringLiteral("gelesen"), e.gelesen},
            {QStringLiteral("angelegt"), e.neu},
            {QStringLiteral("geaendert"), e.geändert},
            {QStringLiteral("hinweise"), hinweise},
            {QStringLiteral("fehler"), fehler},
        });
    }
    QJsonArray hinweise;
    for (const import::ImportMeldung& h : d.meldungen.ImportHinweise)
        hinweise.append(meldung(h, false));
    QJsonArray fehler;
    for (const import::ImportMeldung& f : d.meldungen.ImportFehler)
        fehler.append(meldung(f, true));

    return verborgen(QJsonObject{
        {QStringLiteral("programm"), QStringLiteral("stammlader-batch")},
        {QStringLiteral("programmversion"), d.programmVersion},
        {QStringLiteral("benutzer"), d.benutzer},
        {QStringLiteral("rechner"), d.rechner},
        {QStringLiteral("kommandozeile"), QJsonArray::fromStringList(GeheimnisseVerbergen(d.argumente))},
        {QStringLiteral("vorschau"), d.vorschau},
        {QStringLiteral("beginn"), zeit(d.beginn)},
        {QStringLiteral("ende"), zeit(d.ende)},
        {QStringLiteral("server"), QJsonObject{{QStringLiteral("name"), d.serverName},
                                               {QStringLiteral("protokoll"), d.serverProtokoll},
                                               {QStringLiteral("version"), d.serverVersion},
                                               {QStringLiteral("weg"), textOderNull(d.serverWeg)},
                                               {QStringLiteral("kennung"), textOderNull(d.serverKennung)},
                                               {QStringLiteral("netzweg_fehler"), textOderNull(d.netzwegGrund)}}},
        {QStringLiteral("ausgang"), Ausgang(d)},
        {QStringLiteral("exitcode"), d.exitcode},
        {QStringLiteral("status"), d.status},
        {QStringLiteral("gelesene_saetze"), d.gelesenSätze},
        {QStringLiteral("dateien"), dateien},
        {QStringLiteral("hinweise"), hinweise},
        {QStringLiteral("fehler"), fehler},
    }).toObject();
}

void BerichtSchreiben(const QString& pfad, const Berichtsdaten& daten)
{
    // the same texts as the protocol, so the same mode: the user's alone
    try {
        PrivatDateiSchreiben(pfad, QJsonDocument(BerichtAlsJson(daten)).toJson(QJsonDocument::Indented));
    } catch (const Fehler& f) {
        throw Fehler::allgemein(QStringLiteral("Der Bericht ") + pfad + QStringLiteral(" kann nicht geschrieben werden: ")
                                + f.text());
    }
}

} // namespace stammlader::app
