#include "ServerKlassenObjekt.h"

#include "ServerFehler.h"
#include "Sitzungshilfen.h"

#include <QAnyStringView>

#include <string_view>

namespace stammlader::objektserver {

using namespace sitzung;

void ServerKlassenObjekt::AddNew()
{
    bereit();
    nurLesend();
    m_modus = Modus::Neu;
    m_änderungen.assign(m_klasse.felder.size(), std::nullopt);
    m_teile.assign(m_klasse.teile.size(), std::nullopt);
}

void ServerKlassenObjekt::Edit()
{
    bereit();
    nurLesend();
    if (!aktuell() || Eof())
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Kein aktueller Datensatz zum Ändern (Klasse '%1')").arg(m_klasse.name));
    m_modus = Modus::Ändern;
    m_änderungen.assign(m_klasse.felder.size(), std::nullopt);
    m_teile.assign(m_klasse.teile.size(), std::nullopt);
}

// The INSERT of one part row with the fields it gives, after owner and position.
QByteArray ServerKlassenObjekt::teilEinfügen(const TeilDef& teil, const TeilZeile& zeile) const
{
    QString sql = QStringLiteral("INSERT INTO %1 (\"Besitzer\",\"Position\"").arg(bezeichner(m_klasse.teilTabelle(teil)));
    QString platz = QStringLiteral("?,?");
    for (size_t f = 0; f < teil.felder.size(); ++f) {
        if (zeile[f]) {
            sql += QLatin1Char(',') + bezeichner(teil.felder[f].spalte());
            platz += QLatin1String(",?");
        }
    }
    return (sql + QLatin1String(") VALUES (") + platz + QLatin1Char(')')).toUtf8();
}

void ServerKlassenObjekt::nurLesend() const
{
    if (!m_nurFelder.empty())
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Ein Durchgang, der nur einige Felder liest, schreibt nicht (Klasse '%1')").arg(m_klasse.name));
}

void ServerKlassenObjekt::Update()
{
    bereit();
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Update ohne AddNew oder Edit (Klasse '%1')").arg(m_klasse.name));
    Speicher& s = sp();
    Datenbank& db = s.db();
    s.schreibAnfang(m_istJournal);
    // a file's records are written before its journal record
    if (m_istJournal)
        db.gesammelteSchreiben();
    qint64 nummer = 0;
    Zeile* vorher = m_modus == Modus::Ändern ? aktuell() : nullptr;
    bool mitTeilen = false;
    for (const auto& t : m_teile)
        mitTeilen = mitTeilen || t.has_value();
    // a new object of a class that holds only this run's objects: the storage
    // takes its rows together, and may stream them
    const bool neueZeilen = m_modus == Modus::Neu && m_lokal && !m_istJournal && !m_sofort && !m_istKreis
                         && s.nurEigeneObjekte(m_klasse);
    {
        // one statement stands alone; with parts the savepoint keeps them together
        std::optional<Sicherungspunkt> punkt;
        if (mitTeilen && !neueZeilen)
            punkt.emplace(db);
        // which fields are written: the key of the statement text
        felderWählen(vorher);
        const QByteArray& form = m_form;
        const std::vector<const SqlWert*>& werte = m_werte;
        if (m_modus == Modus::Neu) {
            // records of one file mostly write the same fields
            const std::string_view formText(form.constData(), size_t(form.size()));
            if (!m_einfügenZuletzt || formText != m_einfügenForm) {
                m_einfügenZuletzt = &m_einfügen[form];
                m_einfügenForm = formText;   // a copy: m_form is refilled in place
            }
            Datenbank::PlatzHalter& sql = *m_einfügenZuletzt;
            if (!sql) {
                QString text = QStringLiteral("INSERT INTO %1 (\"Nummer\"").arg(bezeichner(m_klasse.tabelle()));
                for (size_t i = 1; i < m_klasse.felder.size(); ++i)
                    if (form[qsizetype(i)] == '1')
                        text += QLatin1Char(',') + bezeichner(m_klasse.felder[i].spalte());
                text += QLatin1String(") VALUES (?") + QStringLiteral(",?").repeated(qsizetype(werte.size())) + QLatin1Char(')');
                sql = db.platz(text.toUtf8());
            }
            nummer = s.nummerZiehen(m_klasse);
            try {
                if (neueZeilen) {
                    neueZeilenSchreiben(sql.get(), nummer);
                } else {
                    Anweisung a = db.anweisung(*sql);
                    a.binden(1, nummer);
                    for (size_t i = 0; i < werte.size(); ++i)
                        binden(a, int(i) + 2, *werte[i]);
                    cursorSchreiben(a);
                }
            } catch (const Fehler&) {
                s.nummerZurück(m_klasse);
                throw;
            }
        } else {
            nummer = (*vorher)[0].alsLong();
            verschobenMerken(form, nummer);
            if (!werte.empty()) {
                // only fields not read: the storage writes them where they differ
                bool fallsAnders = true;
                for (size_t i = 1; i < m_klasse.felder.size() && fallsAnders; ++i)
                    fallsAnders = form[qsizetype(i)] != '1' || ungelesen(i);
                Datenbank::PlatzHalter& sql = (fallsAnders ? m_ändernFallsAnders : m_ändern)[form];
                if (!sql) {
                    QString text = QStringLiteral("UPDATE %1 SET ").arg(bezeichner(m_klasse.tabelle()));
                    QString anders;
                    for (size_t i = 1; i < m_klasse.felder.size(); ++i) {
                        if (form[qsizetype(i)] != '1')
                            continue;
                        const QString spalte = bezeichner(m_klasse.felder[i].spalte());
                        text += (anders.isEmpty() ? QLatin1String("") : QLatin1String(",")) + spalte + QLatin1String("=?");
                        anders += (anders.isEmpty() ? QLatin1String("") : QLatin1String(" OR ")) + spalte
                                + QLatin1String(" IS DISTINCT FROM ?");
                    }
                    text += QLatin1String(" WHERE \"Nummer\"=?");
                    if (fallsAnders)
                        text += QLatin1String(" AND (") + anders + QLatin1Char(')');
                    sql = db.platz(text.toUtf8());
                }
                Anweisung a = db.anweisung(*sql);
                int p = 1;
                for (const SqlWert* w : werte)
                    binden(a, p++, *w);
                a.binden(p++, nummer);
                if (fallsAnders)
                    for (const SqlWert* w : werte)
                        binden(a, p++, *w);
                cursorSchreiben(a);
            }
        }
        for (size_t t = 0; t < m_klasse.teile.size() && !neueZeilen; ++t) {
            if (!m_teile[t])
                continue;
            const TeilDef& teil = m_klasse.teile[t];
            const QString tabelle = bezeichner(m_klasse.teilTabelle(teil));
            Anweisung löschen = db.anweisung(QStringLiteral("DELETE FROM %1 WHERE \"Besitzer\"=?").arg(tabelle));
            löschen.binden(1, nummer);
            cursorSchreiben(löschen);
            int position = 0;
            for (const TeilZeile& zeile : *m_teile[t]) {
                ++position;
                Anweisung a = db.anweisung(teilEinfügen(teil, zeile));
                a.binden(1, nummer);
                a.binden(2, qint64(position));
                int p = 3;
                for (size_t f = 0; f < teil.felder.size(); ++f)
                    if (zeile[f])
                        binden(a, p++, *zeile[f]);
                cursorSchreiben(a);
            }
        }
        if (punkt)
            punkt->freigeben();
        if (m_lokal)
            kennungMerken(form, nummer);
    }
    // the stored record becomes the current one for Feld
    if (m_modus == Modus::Neu) {
        Zeile& z = m_neu.belegen(m_klasse.felder.size());
        z[0] = Wert(int(nummer));
        for (size_t i = 1; i < z.size(); ++i) {
            if (m_änderungen[i])
                z[i] = alsWert(m_klasse.felder[i], *m_änderungen[i]);
            else if (!z[i].istLeer())
                z[i] = Wert();
        }
    } else {
        const bool mitUngelesenen = !m_neu && !m_ungelesen.empty();
        for (size_t i = 1; i < m_klasse.felder.size(); ++i)
            if (m_änderungen[i]) {
                (*vorher)[i] = alsWert(m_klasse.felder[i], *m_änderungen[i]);
                if (mitUngelesenen)
                    m_ungelesen[i] = false;
            }
    }
    m_modus = Modus::Keiner;
    m_änderungen.clear();
    m_teile.clear();
    if (m_istKreis)
        s.zählerVergessen();
    if (m_sofort)
        s.bestätigen();
    else if (m_istJournal)
        s.einheitEnde();   // a file's journal record closes its unit of writes
    else
        s.schreibEnde();
}

// A new object's rows, its own and its parts', handed to the storage together.
void ServerKlassenObjekt::neueZeilenSchreiben(AnweisungsPlatz* einfügen, qint64 nummer)
{
    Datenbank& db = sp().db();
    // a new number owns no part rows yet: nothing to delete first
    NeueZeilen& n = m_neueZeilen;   // its room is kept from record to record
    size_t anzahl = 1;
    for (const auto& t : m_teile)
        anzahl += t ? t->size() : 0;
    n.zahlen.clear();
    n.zahlen.reserve(anzahl);   // the rows point into it: no reallocation below
    n.zahlen.emplace_back(nummer);
    const SqlWert* eigene = &n.zahlen.back();
    n.halter.clear();
    n.zeilen.resize(anzahl);
    size_t z = 0;
    auto zeile = [&](AnweisungsPlatz* platz, bool teil) -> std::vector<const SqlWert*>& {
        NeueZeile& neu = n.zeilen[z++];
        neu.einfügen = platz;
        neu.teil = teil;
        neu.werte.clear();
        neu.werte.push_back(eigene);
        return neu.werte;
    };
    std::vector<const SqlWert*>& haupt = zeile(einfügen, false);
    haupt.insert(haupt.end(), m_werte.begin(), m_werte.end());
    for (size_t t = 0; t < m_klasse.teile.size(); ++t) {
        if (!m_teile[t])
            continue;
        const TeilDef& teil = m_klasse.teile[t];
        qint64 position = 0;
        for (const TeilZeile& teilZeile : *m_teile[t]) {
            n.halter.push_back(db.platz(teilEinfügen(teil, teilZeile)));
            std::vector<const SqlWert*>& w = zeile(n.halter.back().get(), true);
            n.zahlen.emplace_back(++position);
            w.push_back(&n.zahlen.back());
            for (const auto& wert : teilZeile)
                if (wert)
                    w.push_back(&*wert);
        }
    }
    db.neueZeilen(n.zeilen);
    n.halter.clear();
}

void ServerKlassenObjekt::felderWählen(const Zeile* vorher)
{
    m_form.fill('0', qsizetype(m_klasse.felder.size()));
    m_werte.clear();
    for (size_t i = 1; i < m_klasse.felder.size(); ++i) {
        if (!m_änderungen[i])
            continue;
        // a value equal to the stored one is not written again: a new revision
        // of a delivery mostly repeats what is stored
        if (vorher && !ungelesen(i) && gleich(m_klasse.felder[i], *m_änderungen[i], (*vorher)[i]))
            continue;
        m_form[qsizetype(i)] = '1';
        m_werte.push_back(&gemeinsam(*m_änderungen[i]));
    }
}

// The same choice of fields as Update's, so a preview cannot say other than
// what the run then writes.
void ServerKlassenObjekt::UpdateVorschauen(server::Satzbeobachter& beobachter)
{
    bereit();
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("UpdateVorschauen ohne AddNew oder Edit (Klasse '%1')").arg(m_klasse.name));
    if (m_modus == Modus::Ändern)
        ungelesenLesen();
    const Zeile* vorher = m_modus == Modus::Ändern ? aktuell() : nullptr;
    felderWählen(vorher);
    server::Satzvorschau v;
    v.klasse = m_klasse.name;
    for (size_t k = 0; k < m_kennungsFelder.size(); ++k) {
        const FeldDef* f = m_kennungsFelder[k];
        if (!f)
            continue;
        const size_t i = m_kennungsIndexe[k];
        Wert w;
        if (vorher)
            w = (*vorher)[i];
        else if (m_änderungen[i])
            w = alsWert(*f, *m_änderungen[i]);
        v.kennung.emplace_back(f->name, anzeigeWert(*f, eigenerWert(std::move(w))));
    }
    if (vorher) {
        v.nummer = (*vorher)[0].alsLong();
        for (size_t i = 1; i < m_klasse.felder.size(); ++i) {
            if (m_form[qsizetype(i)] != '1')
                continue;
            const FeldDef& f = m_klasse.felder[i];
            v.felder.push_back({f.name, anzeigeWert(f, eigenerWert((*vorher)[i])),
                                anzeigeWert(f, eigenerWert(alsWert(f, *m_änderungen[i])))});
        }
        for (size_t t = 0; t < m_klasse.teile.size(); ++t)
            if (m_teile[t])
                v.teile.push_back({m_klasse.teile[t].name, teilZeilen(m_klasse.teile[t], v.nummer),
                                   qint64(m_teile[t]->size())});
        v.art = v.felder.empty() && v.teile.empty() ? server::Satzvorschau::Art::Unverändert
                                                    : server::Satzvorschau::Art::Ändern;
    }
    m_modus = Modus::Keiner;
    m_änderungen.clear();
    m_teile.clear();
    beobachter.Vorgesehen(v);
}

Wert ServerKlassenObjekt::anzeigeWert(const FeldDef& f, const Wert& w)
{
    if (f.typ != FeldTyp::Verweis || w.istLeer())
        return w;
    const KlassenDef* ziel = sp().katalog().klasse(f.ziel);
    if (!ziel || ziel->identifikation.isEmpty())
        return w;
    const FeldDef* id = ziel->feld(ziel->identifikation.front());
    if (!id)
        return w;
    Anweisung a = sp().db().anweisung(QStringLiteral("SELECT %1 FROM %2 WHERE \"Nummer\"=?")
                                          .arg(bezeichner(id->spalte()), bezeichner(ziel->tabelle())));
    a.binden(1, qint64(w.alsLong()));
    if (!a.schritt())
        return w;
    return spalteLesen(*id, a, 0);
}

qint64 ServerKlassenObjekt::teilZeilen(const TeilDef& teil, qint64 nummer)
{
    Anweisung a = sp().db().anweisung(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Besitzer\"=?")
                                          .arg(bezeichner(m_klasse.teilTabelle(teil))));
    a.binden(1, nummer);
    return a.schritt() ? a.ganzzahl(0) : 0;
}

// A long text that the cursor's condition names as well, as a bulk load
// names a record's identification, goes to the storage as the condition's
// UTF-8 copy: the record's huge key is then held in UTF-8 once.
const SqlWert& ServerKlassenObjekt::gemeinsam(const SqlWert& wert) const
{
    const auto* t = std::get_if<QString>(&wert);
    if (!t || t->size() < LangerText)
        return wert;
    for (const SqlWert& p : m_parameter) {
        const auto* u = std::get_if<Utf8Text>(&p);
        // a UTF-16 unit takes one to three bytes
        if (u && u->utf8.size() >= t->size() && u->utf8.size() <= 3 * t->size()
            && QAnyStringView::compare(QUtf8StringView(u->utf8), *t) == 0)
            return p;
    }
    return wert;
}

// Classes that commit at once and the number ranges wait for each answer;
// the cursor's other writes travel in the storage's batches.
void ServerKlassenObjekt::cursorSchreiben(Anweisung& a)
{
    if (m_sofort || m_istKreis)
        a.ausführen();
    else
        a.einreihen();
}

void ServerKlassenObjekt::kennungMerken(const QByteArray& form, qint64 nummer)
{
    Speicher& s = sp();
    if (m_modus == Modus::Ändern) {
        for (size_t i : m_kennungsIndexe)
            if (form[qsizetype(i)] == '1') {
                // a changed identification: rare enough to let the storage answer from now on
                s.kennungsIndexVerwerfen(m_klasse);
                return;
            }
        return;
    }
    static const SqlWert ohne;
    std::vector<const SqlWert*>& werte = m_kennungsWerte;
    werte.clear();
    for (size_t i : m_kennungsIndexe)
        werte.push_back(m_änderungen[i] ? &*m_änderungen[i] : &ohne);
    s.kennungEintragen(m_klasse, werte.data(), nummer);
}

} // namespace stammlader::objektserver
