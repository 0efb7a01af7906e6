#include "Speicher.h"

#include "DatenbankOeffnen.h"
#include "Prozessende.h"
#include "Schema.h"
#include "ServerFehler.h"


#include <limits>
#include <set>



namespace stammlader::objektserver {

using namespace schema;

Speicher::Speicher(const QString& ort) : Speicher(ort, SpeicherartVon(ort)) {}

Speicher::Speicher(const QString& ort, Speicherart art)
{
    m_db = DatenbankÖffnen(ort, art, false);
    m_pfad = m_db->ort();
    const int version = schemaVersion(*m_db);
    if (version == 0)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Der Server '%1' ist nicht eingerichtet (dextrion-server anlegen)").arg(m_pfad));
    if (version > SchemaVersion)
        throw serverFehler(ServerFehlernummer::Datenbank,
                           QStringLiteral("Die Serverdatenbank '%1' hat eine neuere Schemaversion (%2)").arg(m_pfad).arg(version));
    if (version < SchemaVersion) {
        try {
            Transaktion t(*m_db);
            migrieren(*m_db, version);
            metaSetzen(*m_db, QStringLiteral("schema"), QString::number(SchemaVersion));
            t.bestätigen();
        } catch (const Fehler& f) {
            // typically a role without the right to change tables (42501)
            throw serverFehler(ServerFehlernummer::Datenbank,
                               QStringLiteral("Der Server '%1' braucht die Schemaversion %2 (hat %3), die hier nicht "
                                              "eingerichtet werden kann: %4. Bitte als Eigentümer der Datenbank "
                                              "'dextrion-server anlegen %1' ausführen.")
                                   .arg(m_pfad)
                                   .arg(SchemaVersion)
                                   .arg(version)
                                   .arg(f.text()));
        }
    }
    m_katalog = katalogLaden(*m_db);
    // Crash trials stop the server at its k-th write or commit, as a power
    // cut or a killed process would.
    m_abbruchNach = qEnvironmentVariableIntValue("DEXTRION_ABBRUCH_NACH");
    bool gesetzt = false;
    const int gruppe = qEnvironmentVariableIntValue("DEXTRION_SCHREIBGRUPPE", &gesetzt);
    if (gesetzt && gruppe >= 0) {
        m_gruppenGröße = gruppe;
        m_gruppeWächst = false;
    }
}

Speicher::~Speicher()
{
    try {
        bestätigen();
    } catch (...) {
        // the database rolls the open group back when it closes
    }
}

QString Speicher::meta(const QString& schlüssel)
{
    Anweisung a = m_db->anweisung(QStringLiteral("SELECT wert FROM meta WHERE schluessel = ?"));
    a.binden(1, schlüssel);
    return a.schritt() ? a.text(0) : QString();
}

void Speicher::setzeMeta(const QString& schlüssel, const QString& wert)
{
    schreibAnfang();
    metaSetzen(*m_db, schlüssel, wert);
    bestätigen();
}

void Speicher::setzeGruppe(int gruppenGröße, int gruppenDauerMs)
{
    m_gruppenGröße = std::max(0, gruppenGröße);
    m_gruppenDauerMs = gruppenDauerMs;
    m_gruppeWächst = false;
}

qint64 Speicher::gruppenGrenze() const
{
    return m_gruppeWächst ? std::max<qint64>(m_gruppenGröße, m_bestätigteSchreibungen) : m_gruppenGröße;
}

void Speicher::schreibAnfang(bool einheitFortsetzen)
{
    const bool wechseln = m_gruppeFällig && !einheitFortsetzen;
    if (wechseln && m_db->inTransaktion()) {
        // the next group opens as the full one commits; a storage that
        // queues its writes commits behind the caller's back
        zählerSchreiben();
        // pending before the call: its commit may go through although the
        // rest of the change fails (a connection lost right after the commit)
        m_wechselOffen.emplace_back(++m_wechsel, m_einheiten);
        try {
            m_db->gruppeWechseln();
        } catch (...) {
            if (m_db->gewechselt() < m_wechsel) {   // the commit itself did not go through
                m_wechselOffen.pop_back();
                --m_wechsel;
                kennungenVergessen();
            }
            throw;
        }
        ereignis();
        m_bestätigteSchreibungen += m_gruppenAnzahl;
        // Under the import lock no other run writes the classes whose numbers
        // the import draws, so on a storage that writes alone the counters
        // just written hold in the next group too; reading them again would
        // wait for the commit just queued.
        gruppeBeginnen(m_importSperre && m_db->schreibtAllein());
        return;
    }
    if (wechseln)
        bestätigen();
    if (m_db->inTransaktion())
        return;
    m_db->schreibenBeginnen();
    gruppeBeginnen();
}

void Speicher::lesenAnfang()
{
    if (m_importSperre && m_db && !m_db->inTransaktion())
        schreibAnfang(true);
}

void Speicher::gruppeBeginnen(bool zählerBehalten)
{
    if (!zählerBehalten)
        zählerVergessen();
    m_gruppenAnzahl = 0;
    m_gruppeFällig = false;
    m_gruppenZeit.start();
}

void Speicher::schreibEnde()
{
    ereignis();
    ++m_gruppenAnzahl;
    if (m_gruppenGröße == 0)
        bestätigen();
}

void Speicher::einheitEnde()
{
    ereignis();
    ++m_einheiten;
    if (m_gruppenAnzahl >= gruppenGrenze() || m_gruppenZeit.elapsed() >= m_gruppenDauerMs)
        m_gruppeFällig = true;
}

void Speicher::bestätigen()
{
    if (!m_db)
        return;
    // a connection that gave up has lost the group this was to commit
    m_db->bereitPrüfen();
    if (m_db->inTransaktion()) {
        try {
            zählerSchreiben();
            m_db->bestätigen();
        } catch (...) {
            // nothing of the group stays, or a later commit would keep part of it
            m_db->zurücknehmen();
            kennungenVergessen();
            gruppeBeginnen();
            throw;
        }
        ereignis();
        m_bestätigteSchreibungen += m_gruppenAnzahl;
    }
    m_dauerhaft = m_einheiten;
    m_wechselOffen.clear();
    gruppeBeginnen();
}

qint64 Speicher::dauerhafteEinheiten()
{
    const quint64 bestätigt = m_db ? m_db->gewechselt() : 0;
    while (!m_wechselOffen.empty() && m_wechselOffen.front().first <= bestätigt) {
        m_dauerhaft = std::max(m_dauerhaft, m_wechselOffen.front().second);
        m_wechselOffen.pop_front();
    }
    return m_dauerhaft;
}

void Speicher::ereignis()
{
    if (m_abbruchNach > 0 && ++m_ereignisse == m_abbruchNach)
        ProzessSofortBeenden();
}

void Speicher::verwerfen()
{
    if (m_db && m_db->inTransaktion())
        m_db->zurücknehmen();
    kennungenVergessen();
    gruppeBeginnen();
}

qint64 Speicher::nummerZiehen(const KlassenDef& klasse)
{
    if (klasse.nummernkreis.isEmpty()) {
        // While the transaction keeps every other writer out, the highest
        // number is read once and counted on in memory.
        const bool merken = m_db->schreibtAllein() && m_db->inTransaktion();
        if (merken) {
            auto nächste = m_nächste.find(klasse.name);
            if (nächste != m_nächste.end())
                return ++nächste->second;
        }
        Anweisung a = m_db->anweisung(
            QStringLiteral("SELECT coalesce(max(\"Nummer\"), 0) + 1 FROM %1").arg(bezeichner(klasse.tabelle())));
        a.schritt();
        const qint64 nummer = a.ganzzahl(0);
        if (merken)
            m_nächste[klasse.name] = nummer;
        return nummer;
    }
    auto it = m_zähler.find(klasse.nummernkreis);
    if (it == m_zähler.end()) {
        Anweisung a = m_db->anweisung(QByteArrayLiteral("SELECT \"Zähler\" FROM \"k_NummernkreisTyp\" WHERE \"Kennung\" = ?")
                                      + m_db->zeilenSperre());
        a.binden(1, klasse.nummernkreis);
        if (!a.schritt())
            throw serverFehler(ServerFehlernummer::Nummernkreis,
                               QStringLiteral("Der Nummernkreis '%1' der Klasse '%2' fehlt").arg(klasse.nummernkreis, klasse.name));
        it = m_zähler.emplace(klasse.nummernkreis, a.istNull(0) ? 0 : a.ganzzahl(0)).first;
    }
    // The first stored number above the counter: a draw that reaches it
    // means the range lags behind, found without a failing insert (which
    // would end a PostgreSQL transaction).
    auto grenze = m_grenze.find(klasse.name);
    if (grenze == m_grenze.end()) {
        Anweisung a = m_db->anweisung(
            QStringLiteral("SELECT min(\"Nummer\") FROM %1 WHERE \"Nummer\" > ?").arg(bezeichner(klasse.tabelle())));
        a.binden(1, it->second);
        a.schritt();
        grenze = m_grenze.emplace(klasse.name, a.istNull(0) ? std::numeric_limits<qint64>::max() : a.ganzzahl(0)).first;
    }
    const qint64 nummer = it->second + 1;
    if (nummer >= grenze->second)
        throw serverFehler(ServerFehlernummer::Nummernkreis,
                           QStringLiteral("Der Nummernkreis '%1' der Klasse '%2' liegt hinter den gespeicherten Nummern "
                                          "(Nummer %3 ist vergeben); bitte die Nummernkreise reparieren")
                               .arg(klasse.nummernkreis, klasse.name)
                               .arg(grenze->second));
    m_zählerGeändert[klasse.nummernkreis] = true;
    it->second = nummer;
    return nummer;
}

void Speicher::nummerZurück(const KlassenDef& klasse)
{
    if (klasse.nummernkreis.isEmpty()) {
        auto nächste = m_nächste.find(klasse.name);
        if (nächste != m_nächste.end())
            --nächste->second;
        return;
    }
    auto it = m_zähler.find(klasse.nummernkreis);
    if (it != m_zähler.end())
        --it->second;
}

void Speicher::zählerSchreiben()
{
    for (auto& [kreis, geändert] : m_zählerGeändert) {
        if (!geändert)
            continue;
        Anweisung u = m_db->anweisung(QByteArrayLiteral("UPDATE \"k_NummernkreisTyp\" SET \"Zähler\" = ? WHERE \"Kennung\" = ?"));
        u.binden(1, m_zähler[kreis]);
        u.binden(2, kreis);
        u.einreihen();
        geändert = false;
    }
}

void Speicher::zählerVergessen()
{
    m_nächste.clear();
    m_zähler.clear();
    m_grenze.clear();
    m_zählerGeändert.clear();
}

void Speicher::importSperreGehalten(bool gehalten)
{
    m_importSperre = gehalten;
    m_kennungen.clear();
}

namespace {

Nummernkarte::Abdruck abdruck(quint64 hoch, quint64 tief) { return {hoch, quint32(tief)}; }

// the second half of a number map's fingerprint
constexpr quint64 kZweiteSaat = 0x6a09e667f3bcc909ULL;

// Equal as a fingerprint sees them: texts and integers alike, nothing else.
bool gleicheKennung(const std::vector<SqlWert>& gemerkt, const SqlWert* const* werte)
{
    for (size_t i = 0; i < gemerkt.size(); ++i) {
        if (gemerkt[i].index() != werte[i]->index())
            return false;
        if (const auto* t = std::get_if<QString>(&gemerkt[i])) {
            if (*t != std::get<QString>(*werte[i]))
                return false;
        } else if (const auto* n = std::get_if<qint64>(&gemerkt[i])) {
            if (*n != std::get<qint64>(*werte[i]))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Speicher::Abdrücke> Speicher::abdrücke(const Kennungen& k, const SqlWert* const* werte)
{
    const std::optional<quint64> h = KennungsIndex::Streuung(k.felder, werte);
    if (!h)
        return std::nullopt;
    return Abdrücke{*h, k.karte ? *KennungsIndex::Streuung(k.felder, werte, kZweiteSaat) : 0};
}

std::optional<Speicher::Abdrücke> Speicher::abdrückeMerken(Kennungen& k, const SqlWert* const* werte)
{
    const std::optional<Abdrücke> a = abdrücke(k, werte);
    k.zuletzt.clear();
    if (!a)
        return a;
    // a long value is hashed again rather than held beyond its record
    for (size_t i = 0; i < k.felder.size(); ++i)
        if (const auto* t = std::get_if<QString>(werte[i]); t && t->size() > 1024)
            return a;
    for (size_t i = 0; i < k.felder.size(); ++i)
        k.zuletzt.push_back(*werte[i]);
    k.zuletztAbdrücke = *a;
    return a;
}

std::optional<Speicher::Abdrücke> Speicher::abdrückeWieder(Kennungen& k, const SqlWert* const* werte)
{
    // the low half was made while the map was kept, and the map is never made again
    if (!k.zuletzt.empty() && gleicheKennung(k.zuletzt, werte))
        return k.zuletztAbdrücke;
    return abdrücke(k, werte);
}

Speicher::Kennungen* Speicher::kennungen(const KlassenDef& klasse)
{
    if (!m_importSperre)
        return nullptr;
    auto it = m_kennungen.find(klasse.name);
    if (it == m_kennungen.end())
        it = m_kennungen.emplace(klasse.name, kennungenAnlegen(klasse)).first;
    return &it->second;
}

bool Speicher::nurEigeneObjekte(const KlassenDef& klasse)
{
    const Kennungen* k = kennungen(klasse);
    return k && k->leerBegonnen && k->vollständig && (k->index || k->karte);
}

Speicher::Kennungsauskunft Speicher::kennungSuchen(const KlassenDef& klasse, const SqlWert* const* werte)
{
    Kennungen* gefunden = kennungen(klasse);
    if (!gefunden)
        return {};
    Kennungen& k = *gefunden;
    if (!k.vollständig) {
        if (k.schwelle < 0 || ++k.fragen < k.schwelle)
            return {};
        k.schwelle = -1;
        kennungenLaden(klasse, k);
        if (!k.vollständig)
            return {};
    }
    const std::optional<Abdrücke> a = abdrückeMerken(k, werte);
    if (!a)
        return {};
    if (k.index)
        return k.index->vielleicht(a->hoch) ? Kennungsauskunft{} : Kennungsauskunft{Kennungsauskunft::Art::Fehlt};
    Kennungsauskunft auskunft;
    switch (k.karte->suchen(abdruck(a->hoch, a->tief), auskunft.nummer)) {
    case Nummernkarte::Treffer::Fehlt:
        auskunft.art = Kennungsauskunft::Art::Fehlt;
        break;
    case Nummernkarte::Treffer::Gefunden:
        auskunft.art = Kennungsauskunft::Art::Gefunden;
        break;
    case Nummernkarte::Treffer::Mehrdeutig:
        break;
    }
    return auskunft;
}

void Speicher::kennungEintragen(const KlassenDef& klasse, const SqlWert* const* werte, qint64 nummer)
{
    // a class not looked up yet is read from the storage when it is, and finds the object there
    const auto it = m_kennungen.find(klasse.name);
    if (it == m_kennungen.end())
        return;
    Kennungen& k = it->second;
    if (!k.index && !k.karte)
        return;
    for (size_t i = 0; i < k.felder.size(); ++i)
        if (std::holds_alternative<std::monostate>(*werte[i]))
            return;   // a null identification value is never found by "="
    if (!kennungHalten(k, abdrückeWieder(k, werte), nummer))
        kennungsIndexVerwerfen(klasse);
}

bool Speicher::kennungHalten(Kennungen& k, const std::optional<Abdrücke>& a, qint64 nummer)
{
    if (!a)
        return false;
    if (k.karte && !k.karte->eintragen(abdruck(a->hoch, a->tief), nummer))
        nurAbdrücke(k);
    return k.karte || (k.index && k.index->hinzufügen(a->hoch));
}

// Beyond what the number map holds the fingerprints alone still prove that
// values are absent: found objects are asked of the storage again.
void Speicher::nurAbdrücke(Kennungen& k)
{
    auto index = std::make_unique<KennungsIndex>();
    bool alle = true;
    k.karte->jederAbdruck([&](quint64 h) { alle = alle && index->hinzufügen(h); });
    k.karte.reset();
    if (alle)
        k.index = std::move(index);
}

void Speicher::kennungsIndexVerwerfen(const KlassenDef& klasse)
{
    Kennungen& k = m_kennungen[klasse.name];
    k.index.reset();
    k.karte.reset();
    k.vollständig = false;
    k.schwelle = -1;
}

Speicher::Kennungen Speicher::kennungenAnlegen(const KlassenDef& klasse)
{
    Kennungen k;
    for (const QString& id : klasse.identifikation)
        k.felder.push_back(klasse.feld(id));
    if (!KennungsIndex::Geeignet(k.felder))
        return k;
    Anweisung a = m_db->anweisung(QStringLiteral("SELECT MAX(\"Nummer\") FROM %1").arg(bezeichner(klasse.tabelle())).toUtf8());
    const bool leer = !a.schritt() || a.istNull(0);
    if (leer && !m_db->lokaleSucheLohnt()) {
        k.index = std::make_unique<KennungsIndex>();
        k.vollständig = true;
        k.leerBegonnen = true;
        return k;
    }
    k.karte = std::make_unique<Nummernkarte>();
    k.vollständig = leer;
    k.leerBegonnen = leer;
    if (leer)
        return k;
    // numbers are drawn one after the other: the highest is about the
    // class's size, unless the statistics know better
    k.größe = a.ganzzahl(0);
    const qint64 geschätzt = m_db->zeilenGeschätzt(klasse.tabelle());
    if (geschätzt >= 0)
        k.größe = std::min(k.größe, geschätzt);
    // a re-run of a few files costs those files' look-ups, not a read of the class
    k.schwelle = std::max<qint64>(2048, k.größe / m_db->kennungenLadenTeiler());
    return k;
}

void Speicher::kennungenLaden(const KlassenDef& klasse, Kennungen& k)
{
    QString spalten;
    for (const FeldDef* f : k.felder)
        spalten += QLatin1Char(',') + bezeichner(f->spalte());
    // in slices by number: the answer of one read stays small however large the class
    constexpr qint64 scheibe = 50000;
    const QByteArray sql = QStringLiteral("SELECT \"Nummer\"%1 FROM %2 WHERE \"Nummer\" > ? ORDER BY \"Nummer\" LIMIT ?")
                               .arg(spalten, bezeichner(klasse.tabelle()))
                               .toUtf8();
    if (k.größe > 0)
        k.karte->reservieren(size_t(std::min<qint64>(k.größe, qint64(Nummernkarte::MaxAnzahl))));
    std::vector<SqlWert> werte(k.felder.size());
    std::vector<const SqlWert*> zeiger(k.felder.size());
    for (size_t i = 0; i < werte.size(); ++i)
        zeiger[i] = &werte[i];
    qint64 nach = std::numeric_limits<qint64>::min();
    for (;;) {
        Anweisung a = m_db->anweisung(sql);
        a.binden(1, nach);
        a.binden(2, scheibe);
        qint64 zeilen = 0;
        while (a.schritt()) {
            ++zeilen;
            nach = a.ganzzahl(0);
            bool mitNull = false;
            for (size_t i = 0; i < k.felder.size(); ++i) {
                const int s = int(i) + 1;
                if (a.istNull(s))
                    mitNull = true;
                else if (k.felder[i]->istGanzzahl())
                    werte[i] = a.ganzzahl(s);
                else
                    werte[i] = a.text(s);
            }
            if (mitNull)
                continue;   // never equal to anything
            if (!kennungHalten(k, abdrücke(k, zeiger.data()), nach)) {
                kennungsIndexVerwerfen(klasse);
                return;
            }
        }
        if (zeilen < scheibe) {
            k.vollständig = true;
            return;
        }
    }
}

bool Speicher::nummernkreiseReparieren()
{
    // Inside an open write group the repair joins it: a commit here would
    // keep part of a unit whose journal records are still to come.
    const bool inGruppe = m_db->inTransaktion();
    schreibAnfang();
    zählerSchreiben();
    zählerVergessen();
    bool geändert = false;
    {
        Sicherungspunkt sp(*m_db);
        geändert = reparieren(*m_db, m_katalog);
        sp.freigeben();
    }
    if (!inGruppe)
        bestätigen();
    return geändert;
}

} // namespace stammlader::objektserver
