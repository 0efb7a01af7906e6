#include "ServerKlassenObjekt.h"

#include "ServerFehler.h"
#include "Sitzungshilfen.h"

namespace stammlader::objektserver {

using namespace sitzung;

ServerKlassenObjekt::ServerKlassenObjekt(std::shared_ptr<SitzungsZustand> zustand, const KlassenDef& klasse)
    : m_zustand(std::move(zustand)), m_klasse(klasse), m_filter(klasse)
{
    static const char* const sofort[] = {"EinstellungsTyp", "Dauerauftrag", "NummernkreisTyp", "ObjektTyp"};
    m_sofort = false;
    for (const char* n : sofort)
        m_sofort = m_sofort || m_klasse.name == QLatin1String(n);
    m_stringref = QStringLiteral("%1@%2").arg(m_klasse.name, m_zustand->speicher->pfad());
    m_istKreis = m_klasse.name == QLatin1String("NummernkreisTyp");
    m_istJournal = m_klasse.name == QLatin1String("ImportProtokoll");
    // the classes of a delivery and the journal: only the import writes them while it holds the lock
    m_lokal = !m_sofort && !m_istKreis && m_klasse.name != QLatin1String("Verfahren");
    QStringList vergleiche;
    for (const QString& id : m_klasse.identifikation) {
        const FeldDef* f = m_klasse.feld(id);
        m_kennungsFelder.push_back(f);
        m_kennungsIndexe.push_back(f ? size_t(f - m_klasse.felder.data()) : 0);
        if (f)
            vergleiche << bezeichner(f->spalte()) + QLatin1String(" = ?");
    }
    m_lokal = m_lokal && KennungsIndex::Geeignet(m_kennungsFelder);
    // the condition that names every identification field, as the filter writes it
    m_kennungsBedingung = vergleiche.size() == 1 ? vergleiche.front()
                                                 : QLatin1Char('(') + vergleiche.join(QLatin1String(" AND ")) + QLatin1Char(')');
    QStringList spalten;
    for (const FeldDef& f : m_klasse.felder)
        spalten << bezeichner(f.spalte());
    m_spalten = spalten.join(QLatin1Char(','));
}

ServerKlassenObjekt::~ServerKlassenObjekt() = default;

Datenbank::PlatzHalter ServerKlassenObjekt::auswahl(const FilterForm& form, int zweck, const std::function<QString()>& bauen)
{
    const auto schlüssel = qMakePair(form.nummer, zweck);
    const auto it = m_auswahl.constFind(schlüssel);
    if (it != m_auswahl.constEnd())
        return *it;
    if (m_auswahl.size() >= 512)
        m_auswahl.clear();
    return *m_auswahl.insert(schlüssel, sp().db().platz(bauen().toUtf8()));
}

// A look-up by identification sorts the few rows that match where the
// storage asks for it: ordered by the bare key, a read of the whole class
// per look-up right after a large import.
QString ServerKlassenObjekt::ordnung(const FilterForm& form) const
{
    static const QString nummer = QStringLiteral("\"Nummer\"");
    if (vergleicheKennung(form) && form.orderBy.endsWith(nummer) && m_zustand->speicher->db().trefferSortieren())
        return form.orderBy + QLatin1String("+0");
    return form.orderBy;
}

bool ServerKlassenObjekt::vergleicheKennung(const FilterForm& form) const
{
    return !m_kennungsFelder.empty() && form.where == m_kennungsBedingung;
}

Speicher& ServerKlassenObjekt::sp() const { return *m_zustand->speicher; }

void ServerKlassenObjekt::bereit() const { m_zustand->prüfen(); }

void ServerKlassenObjekt::nurFür(const char* klasse, const char* operation) const
{
    bereit();
    if (m_klasse.name != QLatin1String(klasse))
        fehler(ServerFehlernummer::Klasse, QStringLiteral("Die Klasse '%1' kennt die Operation '%2' nicht")
                                                .arg(m_klasse.name, QString::fromUtf8(operation)));
}

ServerKlassenObjekt::Zeile ServerKlassenObjekt::zeileLesen(Anweisung& a) const
{
    Zeile z(m_klasse.felder.size());
    zeileLesen(a, z);
    return z;
}

void ServerKlassenObjekt::zeileLesen(Anweisung& a, Zeile& z) const
{
    for (size_t i = 0; i < m_klasse.felder.size(); ++i) {
        const FeldDef& f = m_klasse.felder[i];
        if (!m_nurFelder.empty() && !m_nurFelder[i]) {
            z[i] = Wert();
        } else if (f.istText()) {
            // the row's last text gives its room to the next
            QString text = z[i].textNehmen();
            if (a.textLesen(int(i), text))
                z[i] = Wert(std::move(text));
        } else {
            z[i] = spalteLesen(f, a, int(i));
        }
    }
}

Wert ServerKlassenObjekt::spalteLesen(const FeldDef& f, const Anweisung& a, int s) const
{
    if (f.istText()) {
        QString text;
        if (!a.textLesen(s, text))
            return {};
        return text;
    }
    if (a.istNull(s))
        return {};
    switch (f.typ) {
    case FeldTyp::Double:
        return a.gleitkomma(s);
    case FeldTyp::Date:
        return Wert::datum(a.gleitkomma(s));
    case FeldTyp::Boolean:
        return a.ganzzahl(s) != 0;
    case FeldTyp::Byte:
    case FeldTyp::ListeByte:
        return Wert::byte(quint8(a.ganzzahl(s)));
    default:
        return int(a.ganzzahl(s));
    }
}

Wert ServerKlassenObjekt::alsWert(const FeldDef& f, const SqlWert& w) const
{
    if (std::holds_alternative<std::monostate>(w))
        return {};
    switch (f.typ) {
    case FeldTyp::String:
    case FeldTyp::ListeString:
        if (const auto* u = std::get_if<Utf8Text>(&w))
            return QString::fromUtf8(u->utf8);
        return std::get<QString>(w);
    case FeldTyp::Double:
        return std::get<double>(w);
    case FeldTyp::Date:
        return Wert::datum(std::get<double>(w));
    case FeldTyp::Boolean:
        return std::get<qint64>(w) != 0;
    case FeldTyp::Byte:
    case FeldTyp::ListeByte:
        return Wert::byte(quint8(std::get<qint64>(w)));
    default:
        return int(std::get<qint64>(w));
    }
}

bool ServerKlassenObjekt::gleich(const FeldDef& f, const SqlWert& neu, const Wert& gespeichert) const
{
    // texts compared in place: no copy for the most frequent case
    if (const auto* t = std::get_if<QString>(&neu))
        return gespeichert.istText() && gespeichert.textRef() == *t;
    return alsWert(f, neu) == gespeichert;
}

void ServerKlassenObjekt::CloseObject()
{
    CloseRecordSet();
    sp().bestätigen();
}

Wert ServerKlassenObjekt::FeldLesen(const QString& feld, const QString& klausel)
{
    bereit();
    if (m_istKreis)
        sp().zählerSchreiben();
    const FeldDef* f = m_klasse.feld(feld.trimmed());
    if (!f)
        fehler(ServerFehlernummer::Bedingung,
               QStringLiteral("Das Feld '%1' gibt es in der Klasse '%2' nicht").arg(feld, m_klasse.name));
    std::vector<SqlWert> parameter;
    const FilterForm& form = m_filter.lesen(klausel, parameter);
    const Datenbank::PlatzHalter sql = auswahl(form, int(f - m_klasse.felder.data()), [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
            .arg(bezeichner(f->spalte()), bezeichner(m_klasse.tabelle()),
                 form.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + form.where, ordnung(form));
    });
    Anweisung a = sp().db().anweisung(*sql);
    int p = 1;
    for (const SqlWert& w : parameter)
        binden(a, p++, w);
    if (!a.schritt())
        return {};
    return spalteLesen(*f, a, 0);
}

Wert ServerKlassenObjekt::RecordSetLesen(const Wert& felder, const QString& klausel)
{
    bereit();
    if (m_istKreis)
        sp().zählerSchreiben();
    QStringList namen;
    if (felder.istListe()) {
        const WertListe& l = felder.listeRef();
        for (size_t i = 0; i < l.elemente.size(); ++i) {
            if (l.untergrenze + int(i) == 0 && l.elemente[i].istLeer())
                continue;   // position 0 of the program's lists is no element
            namen << wertText(l.elemente[i]);
        }
    } else {
        namen = wertText(felder).split(QLatin1Char(','));
    }
    std::vector<int> indexe;
    QStringList spalten;
    for (const QString& n : namen) {
        const int i = m_klasse.feldIndex(n.trimmed());
        if (i < 0)
            fehler(ServerFehlernummer::Bedingung,
                   QStringLiteral("Das Feld '%1' gibt es in der Klasse '%2' nicht").arg(n, m_klasse.name));
        indexe.push_back(i);
    }
    for (const FeldDef& f : m_klasse.felder)
        spalten << bezeichner(f.spalte());
    std::vector<SqlWert> parameter;
    const FilterForm& form = m_filter.lesen(klausel, parameter);
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                            .arg(spalten.join(QLatin1Char(',')), bezeichner(m_klasse.tabelle()),
                                 form.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + form.where,
                                 form.orderBy);
    Anweisung a = sp().db().anweisung(sql);
    int p = 1;
    for (const SqlWert& w : parameter)
        binden(a, p++, w);
    std::vector<Wert> sätze;
    while (a.schritt()) {
        const Zeile z = zeileLesen(a);
        std::vector<Wert> satz;
        satz.reserve(indexe.size());
        for (int i : indexe)
            satz.push_back(z[size_t(i)]);
        sätze.push_back(Wert::listeAb1(std::move(satz)));
    }
    return Wert::listeAb1(std::move(sätze));
}

Wert ServerKlassenObjekt::ObjektIdentifikationsFelder()
{
    bereit();
    std::vector<Wert> namen;
    for (const QString& id : m_klasse.identifikation)
        namen.emplace_back(m_klasse.feld(id)->name);
    return Wert::listeAb1(std::move(namen), Art::Text);
}

Wert ServerKlassenObjekt::ObjektKennung()
{
    bereit();
    Wert w = Wert::liste(0, 0, Art::Text);
    w[0] = Wert(QStringLiteral("Nummer"));
    return w;
}

Wert ServerKlassenObjekt::ObjektKriterien()
{
    bereit();
    const int n = int(m_klasse.felder.size());
    Wert namen = Wert::liste(0, n - 1, Art::Text);
    Wert typen = Wert::liste(0, n - 1, Art::Text);
    Wert listen = Wert::liste(0, n - 1);
    for (int i = 0; i < n; ++i) {
        const FeldDef& f = m_klasse.felder[size_t(i)];
        namen[i] = Wert(f.name);
        typen[i] = Wert(f.typName());
        std::vector<Wert> paare;
        for (const ListenWert& lw : f.werte) {
            Wert paar = Wert::liste(0, 1);
            if (f.typ == FeldTyp::ListeString)
                paar[0] = Wert(lw.gespeichert);
            else
                paar[0] = Wert(int(GanzzahlLesen(lw.gespeichert).value_or(0)));
            paar[1] = Wert(lw.text);
            paare.push_back(std::move(paar));
        }
        listen[i] = Wert::listeAb1(std::move(paare));
    }
    Wert ergebnis = Wert::liste(0, 2);
    ergebnis[0] = namen;
    ergebnis[1] = typen;
    ergebnis[2] = listen;
    return ergebnis;
}

} // namespace stammlader::objektserver
