#include "ServerKlassenObjekt.h"

#include "Datum.h"
#include "ServerFehler.h"
#include "Sitzungshilfen.h"
#include "Uhr.h"

namespace stammlader::objektserver {

using namespace sitzung;

void ServerKlassenObjekt::setzen(const char* feld, SqlWert wert)
{
    const int i = m_klasse.feldIndex(QString::fromUtf8(feld));
    m_änderungen[size_t(i)] = std::move(wert);
}

bool ServerKlassenObjekt::existiert(qint64 nummer)
{
    Anweisung a = sp().db().anweisung(
        QStringLiteral("SELECT 1 FROM %1 WHERE \"Nummer\"=?").arg(bezeichner(m_klasse.tabelle())));
    a.binden(1, nummer);
    return a.schritt();
}

void ServerKlassenObjekt::VerfahrenAlleÜbersetzen()
{
    nurFür("Verfahren", "VerfahrenAlleÜbersetzen");
    Speicher& s = sp();
    s.schreibAnfang();
    Anweisung a = s.db().anweisung(QStringLiteral("UPDATE %1 SET \"Übersetzt\"=1, \"ÜbersetztAm\"=?")
                                       .arg(bezeichner(m_klasse.tabelle())));
    a.binden(1, DateTimeZuDatum(ProgrammUhr().jetzt()));
    a.ausführen();
    a = Anweisung();
    s.bestätigen();
}

void ServerKlassenObjekt::EinstellungsTypSchreiben(server::EinstellungsTypSchreibenArgumente& argumente)
{
    nurFür("EinstellungsTyp", "EinstellungsTypSchreiben");
    Speicher& s = sp();
    Datenbank& db = s.db();
    s.schreibAnfang();
    qint64 nummer = argumente.Nummer;
    {
        Sicherungspunkt punkt(db);
        const QString tabelle = bezeichner(m_klasse.tabelle());
        if (nummer <= 0) {
            if (!argumente.Kennung || argumente.Kennung->isEmpty())
                fehler(ServerFehlernummer::Daten,
                       QStringLiteral("Ein neuer EinstellungsTyp braucht eine Kennung"));
            nummer = s.nummerZiehen(m_klasse);
            if (nummer > 32767)
                fehler(ServerFehlernummer::Nummernkreis,
                       QStringLiteral("Der Nummernkreis des EinstellungsTyps ist erschöpft"));
            Anweisung a = db.anweisung(QStringLiteral("INSERT INTO %1 (\"Nummer\",\"Kennung\",\"Beschreibung\",\"DatenTyp\") "
                                                      "VALUES (?,?,?,?)")
                                           .arg(tabelle));
            a.binden(1, nummer);
            a.binden(2, *argumente.Kennung);
            a.binden(3, argumente.Beschreibung.value_or(QString()));
            if (argumente.DatenTyp)
                a.binden(4, qint64(*argumente.DatenTyp));
            else
                a.bindenNull(4);
            a.ausführen();
        } else {
            if (!existiert(nummer))
                fehler(ServerFehlernummer::Daten,
                       QStringLiteral("Den EinstellungsTyp mit der Nummer %1 gibt es nicht").arg(nummer));
            auto feldSetzen = [&](const char* feld, const SqlWert& w) {
                Anweisung a = db.anweisung(
                    QStringLiteral("UPDATE %1 SET %2=? WHERE \"Nummer\"=?").arg(tabelle, bezeichner(QString::fromUtf8(feld))));
                binden(a, 1, w);
                a.binden(2, nummer);
                a.ausführen();
            };
            if (argumente.Kennung)
                feldSetzen("Kennung", *argumente.Kennung);
            if (argumente.Beschreibung)
                feldSetzen("Beschreibung", *argumente.Beschreibung);
            if (argumente.DatenTyp)
                feldSetzen("DatenTyp", qint64(*argumente.DatenTyp));
        }
        if (argumente.Einstellungen) {
            const TeilDef& teil = m_klasse.teile.front();
            const QString tt = bezeichner(m_klasse.teilTabelle(teil));
            Anweisung l = db.anweisung(QStringLiteral("DELETE FROM %1 WHERE \"Besitzer\"=?").arg(tt));
            l.binden(1, nummer);
            l.ausführen();
            l = Anweisung();
            const Wert& liste = *argumente.Einstellungen;
            if (liste.istListe()) {
                int position = 0;
                for (int i = std::max(1, liste.untergrenze()); i <= liste.obergrenze(); ++i) {
                    const Wert& eintrag = liste[i];
                    if (!eintrag.istListe())
                        continue;
                    auto teilWert = [&](int k) {
                        return k >= eintrag.untergrenze() && k <= eintrag.obergrenze() ? wertText(eintrag[k]) : QString();
                    };
                    Anweisung a = db.anweisung(QStringLiteral("INSERT INTO %1 (\"Besitzer\",\"Position\",\"LfdNr\","
                                                              "\"Reihenfolge\",\"Wert\") VALUES (?,?,?,?,?)")
                                                   .arg(tt));
                    a.binden(1, nummer);
                    a.binden(2, qint64(++position));
                    a.binden(3, teilWert(1));
                    a.binden(4, teilWert(2));
                    a.binden(5, teilWert(3));
                    a.ausführen();
                }
            }
        }
        punkt.freigeben();
    }
    s.bestätigen();
    argumente.Nummer = qint16(nummer);
}

void ServerKlassenObjekt::EinstellungsTypLesen(server::EinstellungsTypLesenArgumente& argumente)
{
    nurFür("EinstellungsTyp", "EinstellungsTypLesen");
    if (!existiert(argumente.Nummer))
        fehler(ServerFehlernummer::Daten,
               QStringLiteral("Den EinstellungsTyp mit der Nummer %1 gibt es nicht").arg(argumente.Nummer));
    const TeilDef& teil = m_klasse.teile.front();
    Anweisung a = sp().db().anweisung(QStringLiteral("SELECT \"LfdNr\",\"Reihenfolge\",\"Wert\" FROM %1 "
                                                     "WHERE \"Besitzer\"=? ORDER BY \"Position\"")
                                          .arg(bezeichner(m_klasse.teilTabelle(teil))));
    a.binden(1, qint64(argumente.Nummer));
    std::vector<Wert> einträge;
    while (a.schritt()) {
        Wert e = Wert::liste(0, 3);
        e[0] = Wert::null();
        e[1] = Wert(a.text(0));
        e[2] = Wert(a.text(1));
        e[3] = Wert(a.text(2));
        einträge.push_back(std::move(e));
    }
    Wert liste = Wert::listeAb1(std::move(einträge));
    liste[0] = Wert::null();
    argumente.Einstellungen = liste;
}

void ServerKlassenObjekt::Delete(const server::DeleteArgumente& argumente)
{
    nurFür("EinstellungsTyp", "Delete");
    Speicher& s = sp();
    if (!existiert(argumente.Nummer))
        fehler(ServerFehlernummer::Daten,
               QStringLiteral("Den EinstellungsTyp mit der Nummer %1 gibt es nicht").arg(argumente.Nummer));
    s.schreibAnfang();
    {
        Sicherungspunkt punkt(s.db());
        Anweisung a = s.db().anweisung(
            QStringLiteral("DELETE FROM %1 WHERE \"Nummer\"=?").arg(bezeichner(m_klasse.tabelle())));
        a.binden(1, qint64(argumente.Nummer));
        a.ausführen();
        punkt.freigeben();
    }
    s.bestätigen();
}

void ServerKlassenObjekt::DauerauftragSchreiben(const server::DauerauftragSchreibenArgumente& argumente)
{
    nurFür("Dauerauftrag", "DauerauftragSchreiben");
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse, QStringLiteral("DauerauftragSchreiben ohne AddNew oder Edit"));
    auto zeit = [&](const char* feld, const std::optional<QString>& text) {
        if (!text)
            return;
        const auto d = DatumLesen(*text);
        if (!d)
            fehler(ServerFehlernummer::Daten,
                   QStringLiteral("Ungültiger Zeitpunkt '%1' für '%2'").arg(*text, QString::fromUtf8(feld)));
        setzen(feld, *d);
    };
    zeit("StartZeitpunkt", argumente.StartZeitpunkt);
    zeit("LetzterZeitpunkt", argumente.LetzterZeitpunkt);
}

void ServerKlassenObjekt::ImportProtokollSchreiben(const server::ImportProtokollSchreibenArgumente& a)
{
    nurFür("ImportProtokoll", "ImportProtokollSchreiben");
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse, QStringLiteral("ImportProtokollSchreiben ohne AddNew oder Edit"));
    setzen("Datei", a.Datei);
    setzen("Revision", a.Revision);
    setzen("Status", a.Status);
    setzen("SammelDatei", qint64(a.SammelDatei ? 1 : 0));
    setzen("ZeitpunktStart", a.ZeitpunktStart);
    setzen("ZeitpunktEnde", a.ZeitpunktEnde);
    setzen("Eingelesen", qint64(a.Eingelesen));
    setzen("Geaendert", qint64(a.Geändert));
    setzen("Angelegt", qint64(a.Angelegt));
    if (a.Prüfsumme) {
        setzen("Prüfsumme", *a.Prüfsumme);
        setzen("Dateigroesse", a.Dateigröße ? SqlWert(*a.Dateigröße) : SqlWert());
        setzen("Dateizeit", a.Dateizeit ? SqlWert(*a.Dateizeit) : SqlWert());
    }
    auto textOderNull = [](const QString& t) { return t.isEmpty() ? SqlWert() : SqlWert(t); };
    setzen("Benutzer", textOderNull(a.Benutzer));
    setzen("Rechner", textOderNull(a.Rechner));
    setzen("Programmversion", textOderNull(a.Programmversion));
    setzen("DauerMs", a.DauerMs < 0 ? SqlWert() : SqlWert(a.DauerMs));
    // the record of an import ends a request to import the file again
    setzen("NeuEinlesen", qint64(0));
}

bool ServerKlassenObjekt::NummernkreisReparieren()
{
    nurFür("NummernkreisTyp", "NummernkreisReparieren");
    return sp().nummernkreiseReparieren();
}

} // namespace stammlader::objektserver
