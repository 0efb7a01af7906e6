#include "Bericht.h"

#include "Datum.h"
#include "Fehler.h"
#include "PrivatDatei.h"
#include "Verbindungsangabe.h"
#include "WertJson.h"

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>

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

// JSON written by hand for the objects of a preview of changes: a million
// of them through QJsonObject cost seconds. Every text without a secret.
void jsonText(QByteArray& aus, const QString& text) { JsonTextAnhängen(aus, GeheimnisseVerbergen(text)); }

// Values as JSON's own kinds; a date in ISO 8601, its time only when it has one.
void jsonWert(QByteArray& aus, const Wert& w)
{
    if (w.istText())
        jsonText(aus, w.textRef());
    else
        JsonWertAnhängen(aus, w, true);
}

const char* artText(server::Satzvorschau::Art art)
{
    switch (art) {
    case server::Satzvorschau::Art::Anlegen: return "neu";
    case server::Satzvorschau::Art::Ändern: return "geaendert";
    case server::Satzvorschau::Art::Unverändert: return "unveraendert";
    }
    return "";
}

} // namespace

QByteArray ÄnderungAlsJson(const QString& importName, const server::Satzvorschau& satz, bool verglichen)
{
    QByteArray aus;
    aus.reserve(256);
    aus += "{\"datei\":";
    jsonText(aus, importName);
    aus += ",\"art\":\"";
    aus += artText(satz.art);
    aus += "\",\"klasse\":";
    jsonText(aus, satz.klasse);
    aus += ",\"identifikation\":[";
    for (size_t i = 0; i < satz.kennung.size(); ++i) {
        aus += i > 0 ? ",{\"feld\":" : "{\"feld\":";
        jsonText(aus, satz.kennung[i].first);
        aus += ",\"wert\":";
        jsonWert(aus, satz.kennung[i].second);
        aus += '}';
    }
    aus += "],\"nummer\":";
    aus += satz.nummer > 0 ? QByteArray::number(satz.nummer) : QByteArray("null");
    aus += ",\"verglichen\":";
    aus += verglichen ? "true" : "false";
    aus += ",\"felder\":[";
    for (size_t i = 0; i < satz.felder.size(); ++i) {
        const server::Feldänderung& f = satz.felder[i];
        aus += i > 0 ? ",{\"feld\":" : "{\"feld\":";
        jsonText(aus, f.feld);
        aus += ",\"gespeichert\":";
        jsonWert(aus, f.gespeichert);
        aus += ",\"geliefert\":";
        jsonWert(aus, f.geliefert);
        aus += '}';
    }
    aus += "],\"teile\":[";
    for (size_t i = 0; i < satz.teile.size(); ++i) {
        const server::Teilersatz& t = satz.teile[i];
        aus += i > 0 ? ",{\"teil\":" : "{\"teil\":";
        jsonText(aus, t.teil);
        aus += ",\"zeilen_gespeichert\":" + QByteArray::number(t.gespeichert);
        aus += ",\"zeilen_geliefert\":" + QByteArray::number(t.geliefert) + '}';
    }
    aus += "]}";
    return aus;
}

Änderungsstrom::Änderungsstrom()
    : m_datei(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/stammlader-aenderungen-XXXXXX")))
{
    // QTemporaryFile makes its file with mode 0600
    if (!m_datei->open())
        throw Fehler::allgemein(QStringLiteral("Für die Änderungen des Berichts gibt es keine temporäre Datei: ")
                                + m_datei->errorString());
}

Änderungsstrom::~Änderungsstrom() = default;

void Änderungsstrom::Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen)
{
    // a failed write shows when the report is written, not as a fault of the record
    QByteArray zeile = ÄnderungAlsJson(importName, satz, verglichen);
    zeile += '\n';
    if (m_datei->write(zeile) == zeile.size())
        ++m_anzahl;
    else
        m_fehler = m_datei->errorString();
}

void Änderungsstrom::Ausgeben(const std::function<void(QByteArrayView objekt)>& ziel)
{
    if (!m_fehler.isEmpty() || !m_datei->flush() || !m_datei->seek(0))
        throw Fehler::allgemein(QStringLiteral("Die Änderungen des Berichts sind verloren: ")
                                + (m_fehler.isEmpty() ? m_datei->errorString() : m_fehler));
    for (qint64 i = 0; i < m_anzahl; ++i) {
        QByteArray zeile = m_datei->readLine();
        if (zeile.endsWith('\n'))
            zeile.chop(1);
        ziel(zeile);
    }
    m_datei->seek(m_datei->size());
}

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
    if (d.mitÄnderungen) {
        for (qsizetype i = 0; i < dateien.size(); ++i) {
            const import::Änderungszahlen z =
                d.änderungszahlen.value(d.dateien[size_t(i)].importName.toCaseFolded());
            QJsonObject datei = dateien[i].toObject();
            datei.insert(QStringLiteral("aenderungen"), QJsonObject{{QStringLiteral("angelegt"), z.angelegt},
                                                                   {QStringLiteral("geaendert"), z.geändert},
                                                                   {QStringLiteral("unveraendert"), z.unverändert}});
            dateien[i] = datei;
        }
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
        const QByteArray text = QJsonDocument(BerichtAlsJson(daten)).toJson(QJsonDocument::Indented);
        if (!daten.mitÄnderungen) {
            PrivatDateiSchreiben(pfad, text);
            return;
        }
        // The objects of a preview of changes follow the other fields, copied
        // one by one from their stream: the document is never whole in memory.
        PrivatDateiNeu datei(pfad);
        QByteArrayView kopf(text.constData(), text.lastIndexOf('}'));
        while (kopf.endsWith('\n'))
            kopf.chop(1);
        datei.Schreiben(kopf);
        datei.Schreiben(",\n    \"aenderungen\": [");
        bool erstes = true;
        if (daten.änderungen)
            daten.änderungen->Ausgeben([&](QByteArrayView objekt) {
                datei.Schreiben(erstes ? "\n        " : ",\n        ");
                datei.Schreiben(objekt);
                erstes = false;
            });
        datei.Schreiben(erstes ? "]\n}\n" : "\n    ]\n}\n");
        datei.Abschließen();
    } catch (const Fehler& f) {
        throw Fehler::allgemein(QStringLiteral("Der Bericht ") + pfad + QStringLiteral(" kann nicht geschrieben werden: ")
                                + f.text());
    }
}

} // namespace stammlader::app
