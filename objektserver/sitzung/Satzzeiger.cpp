#include "ServerKlassenObjekt.h"

#include "ServerFehler.h"
#include "Sitzungshilfen.h"

namespace stammlader::objektserver {

using namespace sitzung;

namespace {

// Pages grow from the first to the largest as a walk goes on: a short walk
// reads little ahead, a long one needs few round trips.
constexpr qint64 kSeite = 100;
constexpr qint64 kGrößteSeite = 1600;
// Order fields a cursor pages by; beyond, the statements for every pattern
// of NULL values among them would multiply, and the cursor pages by offset.
constexpr size_t kSchlüsselFelder = 4;

} // namespace

void ServerKlassenObjekt::OpenRecordSet(const QString& bedingung)
{
    bereit();
    CloseRecordSet();
    if (m_istKreis)
        sp().zählerSchreiben();
    m_parameter.clear();
    // the parameters stand on their own: MoveFirst and MoveNext need no condition text
    const FilterForm& form = m_filter.lesen(bedingung, m_parameter);
    m_cursorForm = form;
    schlüsselSpaltenWählen();
    m_auswahlPlatz = auswahl(form, -1, [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ? OFFSET ?")
            .arg(leseSpalten(), bezeichner(m_klasse.tabelle()),
                 form.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + form.where, ordnung(form));
    });
    m_offen = true;
    m_schlüssel.clear();
    m_verschoben.clear();
    m_seitenAnfang = 0;
    if (m_lokal && m_parameter.size() == m_kennungsFelder.size() && vergleicheKennung(form)) {
        std::vector<const SqlWert*>& werte = m_werte;
        werte.clear();
        for (const SqlWert& w : m_parameter)
            werte.push_back(&w);
        const Speicher::Kennungsauskunft auskunft = sp().kennungSuchen(m_klasse, werte.data());
        if (auskunft.art != Speicher::Kennungsauskunft::Art::Fragen) {
            m_ungelesen.clear();
            m_seite.clear();
            m_index = 0;
            m_neu.reset();
            m_seiteVoll = false;
            if (auskunft.art == Speicher::Kennungsauskunft::Art::Gefunden)
                gefundenMerken(auskunft.nummer);
            // else: no object has these values, an empty cursor without asking the storage
            return;
        }
    }
    seiteLaden();
}

// The object memory found: its number and identification are known, its
// other fields are read only when somebody asks for one. The storage would
// give no second row: memory answers only where one object has the values.
void ServerKlassenObjekt::gefundenMerken(qint64 nummer)
{
    Zeile z(m_klasse.felder.size());
    z[0] = Wert(int(nummer));
    m_ungelesen.assign(m_klasse.felder.size(), true);
    m_ungelesen[0] = false;
    for (size_t k = 0; k < m_kennungsFelder.size(); ++k) {
        const size_t i = m_kennungsIndexe[k];
        z[i] = alsWert(*m_kennungsFelder[k], m_parameter[k]);
        m_ungelesen[i] = false;
    }
    m_seite.push_back(std::move(z));
}

void ServerKlassenObjekt::ungelesenLesen()
{
    if (m_ungelesen.empty() || m_seite.size() != 1)
        return;
    Anweisung a = sp().db().anweisung(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"Nummer\"=?").arg(m_spalten, bezeichner(m_klasse.tabelle())));
    a.binden(1, qint64(m_seite[0][0].alsLong()));
    if (!a.schritt())
        fehler(ServerFehlernummer::Datenbank,
               QStringLiteral("Das Objekt %1 der Klasse '%2' ist nicht mehr gespeichert")
                   .arg(m_seite[0][0].alsLong())
                   .arg(m_klasse.name));
    Zeile gelesen = zeileLesen(a);
    // what an Update wrote stands
    for (size_t i = 0; i < gelesen.size(); ++i)
        if (m_ungelesen[i])
            m_seite[0][i] = std::move(gelesen[i]);
    m_ungelesen.clear();
}

ServerKlassenObjekt::Zeile* ServerKlassenObjekt::aktuell()
{
    if (m_neu)
        return &*m_neu;
    if (m_offen && m_index < m_seite.size())
        return &m_seite[m_index];
    return nullptr;
}

void ServerKlassenObjekt::seiteLaden()
{
    sp().lesenAnfang();
    m_ungelesen.clear();
    for (Zeile& z : m_seite)
        m_freieZeilen.push_back(std::move(z));
    m_seite.clear();
    m_index = 0;
    m_neu.reset();
    do {
        const bool erste = m_nachSchlüssel ? m_schlüssel.empty() : m_seitenAnfang == 0;
        // the first page is one record: a find-or-create wants no more
        if (erste)
            m_seitenGröße = kSeite;
        const qint64 größe = erste ? 1 : m_seitenGröße;
        const bool folge = m_nachSchlüssel && !erste;
        Anweisung a = sp().db().anweisung(folge ? *folgeAuswahl() : *m_auswahlPlatz);
        int p = 1;
        for (const SqlWert& w : m_parameter)
            binden(a, p++, w);
        if (folge)
            p = schlüsselBinden(a, p);
        a.binden(p++, größe);
        if (!folge)
            a.binden(p, m_seitenAnfang);
        qint64 gelesen = 0;
        // a full page needs no further step to find its end
        while (gelesen < größe && a.schritt()) {
            ++gelesen;
            if (m_nachSchlüssel && gelesen == größe)
                schlüsselLesen(a);
            // a row an Edit moved behind the walk's place was visited already
            if (!m_verschoben.isEmpty() && m_verschoben.contains(a.ganzzahl(0)))
                continue;
            if (m_freieZeilen.empty()) {
                m_seite.push_back(zeileLesen(a));
            } else {
                m_seite.push_back(std::move(m_freieZeilen.back()));
                m_freieZeilen.pop_back();
                zeileLesen(a, m_seite.back());
            }
        }
        m_seiteVoll = gelesen == größe;
        if (!erste)
            m_seitenGröße = std::min(2 * m_seitenGröße, kGrößteSeite);
        // every row of a full page visited already: the walk goes on behind it
    } while (m_nachSchlüssel && m_seite.empty() && m_seiteVoll);
}

// Every column in its place; a walk of some fields names only those and the
// order's, the rest stays NULL.
QString ServerKlassenObjekt::leseSpalten() const
{
    if (m_nurFelder.empty())
        return m_spalten;
    std::vector<bool> nötig = m_nurFelder;
    nötig[0] = true;
    for (const Sortierung& s : m_schlüsselSpalten)
        nötig[size_t(s.feld - m_klasse.felder.data())] = true;
    QStringList spalten;
    for (size_t i = 0; i < m_klasse.felder.size(); ++i)
        spalten << (nötig[i] ? bezeichner(m_klasse.felder[i].spalte()) : QStringLiteral("NULL"));
    return spalten.join(QLatin1Char(','));
}

// The order as rows are compared: "Nummer" is unique, so fields after it decide nothing.
void ServerKlassenObjekt::schlüsselSpaltenWählen()
{
    m_schlüsselSpalten.clear();
    const FeldDef* nummer = &m_klasse.felder.front();
    for (const Sortierung& s : m_cursorForm.ordnung) {
        m_schlüsselSpalten.push_back(s);
        if (s.feld == nummer)
            break;
    }
    if (m_schlüsselSpalten.empty() || m_schlüsselSpalten.back().feld != nummer)
        m_schlüsselSpalten.push_back(Sortierung{nummer, false});
    m_nachSchlüssel = m_schlüsselSpalten.size() <= kSchlüsselFelder + 1;
}

// The rows after the last one read, in the cursor's order: per order field
// "later, or equal and the next field decides", with NULL where the
// storage sorts it, so each storage keeps the order of its ORDER BY.
Datenbank::PlatzHalter ServerKlassenObjekt::folgeAuswahl()
{
    const size_t letzte = m_schlüsselSpalten.size() - 1;
    int nullen = 0;   // one statement per pattern of NULL values in the last row
    for (size_t i = 0; i < letzte; ++i)
        if (std::holds_alternative<std::monostate>(m_schlüssel[i]))
            nullen |= 1 << i;
    return auswahl(m_cursorForm, -2 - nullen, [&] {
        const bool nullVorn = sp().db().nullVorn();
        const Sortierung& n = m_schlüsselSpalten[letzte];
        QString danach = bezeichner(n.feld->spalte()) + (n.absteigend ? QLatin1String(" < ?") : QLatin1String(" > ?"));
        for (size_t i = letzte; i-- > 0;) {
            const Sortierung& s = m_schlüsselSpalten[i];
            const QString spalte = bezeichner(s.feld->spalte());
            const bool nullZuerst = nullVorn != s.absteigend;
            QString später;
            QString gleich;
            if (nullen & (1 << i)) {
                gleich = spalte + QLatin1String(" IS NULL");
                if (nullZuerst)
                    später = spalte + QLatin1String(" IS NOT NULL");
            } else {
                gleich = spalte + QLatin1String(" = ?");
                später = spalte + (s.absteigend ? QLatin1String(" < ?") : QLatin1String(" > ?"));
                if (!nullZuerst)
                    später = QLatin1Char('(') + später + QLatin1String(" OR ") + spalte + QLatin1String(" IS NULL)");
            }
            danach = später.isEmpty()
                         ? QLatin1Char('(') + gleich + QLatin1String(" AND ") + danach + QLatin1Char(')')
                         : QLatin1Char('(') + später + QLatin1String(" OR (") + gleich + QLatin1String(" AND ") + danach
                               + QLatin1String("))");
        }
        const QString& where = m_cursorForm.where;
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 ORDER BY %5 LIMIT ?")
            .arg(leseSpalten(), bezeichner(m_klasse.tabelle()),
                 where.isEmpty() ? QString() : QLatin1Char('(') + where + QLatin1String(") AND "), danach,
                 m_cursorForm.orderBy);
    });
}

// The last row's order values, in the order of folgeAuswahl's placeholders.
int ServerKlassenObjekt::schlüsselBinden(Anweisung& a, int p) const
{
    for (size_t i = 0; i < m_schlüssel.size(); ++i) {
        const SqlWert& w = m_schlüssel[i];
        if (std::holds_alternative<std::monostate>(w))
            continue;
        binden(a, p++, w);
        if (i + 1 < m_schlüssel.size())
            binden(a, p++, w);   // "later" and "equal"
    }
    return p;
}

// Read as stored, not as Feld hands it out: the next page compares with exactly these.
void ServerKlassenObjekt::schlüsselLesen(Anweisung& a)
{
    m_schlüssel.resize(m_schlüsselSpalten.size());
    for (size_t i = 0; i < m_schlüsselSpalten.size(); ++i) {
        const FeldDef& f = *m_schlüsselSpalten[i].feld;
        const int s = int(&f - m_klasse.felder.data());
        if (a.istNull(s)) {
            m_schlüssel[i] = std::monostate();
            continue;
        }
        switch (f.typ) {
        case FeldTyp::String:
        case FeldTyp::ListeString:
            m_schlüssel[i] = a.text(s);
            break;
        case FeldTyp::Double:
        case FeldTyp::Date:
            m_schlüssel[i] = a.gleitkomma(s);
            break;
        default:
            m_schlüssel[i] = a.ganzzahl(s);
            break;
        }
    }
}

// An Edit of the row the walk stands on that changes an order field may move
// it behind the walk's place: it is not visited again.
void ServerKlassenObjekt::verschobenMerken(const QByteArray& form, qint64 nummer)
{
    if (!m_nachSchlüssel || m_neu || !m_offen)
        return;
    for (const Sortierung& s : m_schlüsselSpalten)
        if (form[qsizetype(s.feld - m_klasse.felder.data())] == '1') {
            m_verschoben.insert(nummer);
            return;
        }
}

bool ServerKlassenObjekt::Eof()
{
    bereit();
    return !m_offen || m_index >= m_seite.size();
}

void ServerKlassenObjekt::MoveFirst()
{
    bereit();
    if (!m_offen)
        fehler(ServerFehlernummer::Klasse, QStringLiteral("Kein Recordset geöffnet (Klasse '%1')").arg(m_klasse.name));
    m_seitenAnfang = 0;
    m_schlüssel.clear();
    m_verschoben.clear();
    seiteLaden();
}

void ServerKlassenObjekt::MoveNext()
{
    bereit();
    if (!m_offen || m_index >= m_seite.size())
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Das Ende des Recordsets ist erreicht (Klasse '%1')").arg(m_klasse.name));
    ++m_index;
    m_neu.reset();
    if (m_index >= m_seite.size() && m_seiteVoll) {
        m_seitenAnfang += qint64(m_seite.size());
        seiteLaden();
    }
}

Wert ServerKlassenObjekt::Feld(const QString& name)
{
    bereit();
    const int i = m_klasse.feldIndex(name.trimmed());
    if (i < 0)
        fehler(ServerFehlernummer::Bedingung,
               QStringLiteral("Das Feld '%1' gibt es in der Klasse '%2' nicht").arg(name, m_klasse.name));
    if (m_modus != Modus::Keiner && m_änderungen[size_t(i)])
        return eigenerWert(alsWert(m_klasse.felder[size_t(i)], *m_änderungen[size_t(i)]));
    if (m_modus == Modus::Neu)
        return {};
    if (!m_nurFelder.empty() && !m_nurFelder[size_t(i)])
        fehler(ServerFehlernummer::Bedingung,
               QStringLiteral("Das Feld '%1' wird bei diesem Durchgang nicht gelesen (Klasse '%2')").arg(name, m_klasse.name));
    if (ungelesen(size_t(i)))
        ungelesenLesen();
    const Zeile* z = aktuell();
    if (!z)
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Kein aktueller Datensatz (Klasse '%1', Feld '%2')").arg(m_klasse.name, name));
    return eigenerWert((*z)[size_t(i)]);
}

const Wert& ServerKlassenObjekt::feldAn(size_t feld)
{
    const Zeile* z = m_modus == Modus::Keiner ? aktuell() : nullptr;
    if (!z || feld >= z->size())
        fehler(ServerFehlernummer::Klasse, QStringLiteral("Kein aktueller Datensatz (Klasse '%1')").arg(m_klasse.name));
    if (!m_nurFelder.empty() && !m_nurFelder[feld])
        fehler(ServerFehlernummer::Bedingung, QStringLiteral("Das Feld '%1' wird bei diesem Durchgang nicht gelesen (Klasse '%2')")
                                                  .arg(m_klasse.felder[feld].name, m_klasse.name));
    if (ungelesen(feld))
        ungelesenLesen();
    return (*z)[feld];
}

Wert ServerKlassenObjekt::eigenerWert(Wert w) const
{
    // a long text may point into a record line: the caller gets its own
    if (!m_zeilenHalter.empty() && w.istText() && w.textRef().size() >= LangerText)
        return Wert(QString(w.textRef().constData(), w.textRef().size()));
    return w;
}

void ServerKlassenObjekt::CloseRecordSet()
{
    m_offen = false;
    m_ungelesen.clear();
    m_seite.clear();
    m_freieZeilen.clear();
    m_index = 0;
    m_neu.reset();
    m_modus = Modus::Keiner;
    m_änderungen.clear();
    m_teile.clear();
    m_parameter.clear();
    m_zeilenHalter.clear();
}

} // namespace stammlader::objektserver
