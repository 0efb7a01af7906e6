#include "ServerSession.h"

#include "Datum.h"
#include "Filter.h"
#include "Passwort.h"
#include "ServerFehler.h"
#include "Text.h"
#include "Uhr.h"

#include <QAnyStringView>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <exception>

namespace stammlader::objektserver {

namespace {

constexpr int kSeite = 100;
// Order fields a cursor pages by; beyond, the statements for every pattern
// of NULL values among them would multiply, and the cursor pages by offset.
constexpr size_t kSchluesselFelder = 4;

[[noreturn]] void fehler(int nummer, const QString& text) { throw serverFehler(nummer, text); }

void binden(Anweisung& a, int index, const SqlWert& w)
{
    if (const auto* n = std::get_if<qint64>(&w))
        a.binden(index, *n);
    else if (const auto* d = std::get_if<double>(&w))
        a.binden(index, *d);
    else if (const auto* t = std::get_if<QString>(&w))
        a.binden(index, *t);
    else if (const auto* u = std::get_if<Utf8Text>(&w))
        a.bindenUtf8(index, u->utf8);
    else
        a.bindenNull(index);
}

QString wertText(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return {};
    try {
        return w.text();
    } catch (const Fehler&) {
        return {};
    }
}

// Text before the first ";" in capitals, and after it (trimmed), in capitals.
QString vorSemikolon(const QString& t)
{
    const int i = int(t.indexOf(QLatin1Char(';')));
    return (i < 0 ? t : t.left(i)).trimmed().toUpper();
}
QString nachSemikolon(const QString& t)
{
    const int i = int(t.indexOf(QLatin1Char(';')));
    return (i < 0 ? t : t.mid(i + 1)).trimmed().toUpper();
}

bool hatOption(const Wert& optionen, const QString& name)
{
    if (optionen.istText())
        return optionen.textRef().trimmed().compare(name, Qt::CaseInsensitive) == 0;
    if (!optionen.istListe())
        return false;
    for (const Wert& w : optionen.listeRef().elemente)
        if (w.istText() && w.textRef().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool endetMitAddIfNew(QStringView& name)
{
    static const QLatin1String marke(".ADDIFNEW");
    // the last letter first: nearly every name ends otherwise
    if (!name.isEmpty() && (name.back() == u'W' || name.back() == u'w') && name.endsWith(marke, Qt::CaseInsensitive)) {
        name.chop(marke.size());
        name = name.trimmed();
        return true;
    }
    return false;
}

} // namespace

void SitzungsZustand::pruefen() const
{
    if (!angemeldet)
        fehler(ServerFehlernummer::NichtAngemeldet, QStringLiteral("Die Sitzung ist nicht am Server angemeldet"));
    // a connection that gave up answers every call with its fault
    speicher->db().bereitPruefen();
}

// ---------------------------------------------------------------- session

ServerSession::ServerSession(const QString& datenbankPfad) : ServerSession(datenbankPfad, SpeicherartVon(datenbankPfad)) {}

ServerSession::ServerSession(const QString& ort, Speicherart art) : m_zustand(std::make_shared<SitzungsZustand>())
{
    m_zustand->speicher = std::make_shared<Speicher>(ort, art);
}

ServerSession::~ServerSession()
{
    try {
        m_zustand->speicher->bestaetigen();
    } catch (...) {
        // nothing more can be done on the way out
    }
}

bool ServerSession::SessionAnmelden(const QString& benutzer, const QString& passwort, const QString&)
{
    m_zustand->angemeldet = false;
    m_sessionId.clear();
    Speicher& s = *m_zustand->speicher;
    const QString soll = s.meta(QStringLiteral("service_benutzer"));
    if (soll.isEmpty() || benutzer.compare(soll, Qt::CaseInsensitive) != 0
        || !PasswortPruefen(passwort, s.meta(QStringLiteral("service_hash"))))
        return false;
    m_zustand->angemeldet = true;
    m_sessionId = QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, QLatin1Char('0'));
    return true;
}

QString ServerSession::Version()
{
    m_zustand->pruefen();
    return speicher().meta(QStringLiteral("version"));
}

QString ServerSession::PatchlevelErmitteln()
{
    m_zustand->pruefen();
    return speicher().meta(QStringLiteral("patchlevel"));
}

QString ServerSession::NutzerBereich()
{
    m_zustand->pruefen();
    return speicher().meta(QStringLiteral("nutzerbereich"));
}

std::shared_ptr<server::KlassenObjekt> ServerSession::CreateObject(const QString& klasse)
{
    m_zustand->pruefen();
    const KlassenDef* k = speicher().katalog().klasse(klasse.trimmed());
    if (!k)
        fehler(ServerFehlernummer::Klasse, QStringLiteral("Die Klasse '%1' ist auf dem Server nicht vorhanden").arg(klasse));
    return std::make_shared<ServerKlassenObjekt>(m_zustand, *k);
}

std::shared_ptr<server::KlassenObjekt> ServerSession::CreateObject(const QString& klasse, bool, bool& proxy)
{
    auto objekt = CreateObject(klasse);
    proxy = false;
    return objekt;
}

bool ServerSession::ImportSperren()
{
    m_zustand->pruefen();
    if (!m_importSperre) {
        m_importSperre = speicher().db().importSperreVersuchen();
        speicher().importSperreGehalten(m_importSperre);
    }
    return m_importSperre;
}

void ServerSession::ImportFreigeben()
{
    if (!m_importSperre)
        return;
    m_importSperre = false;
    speicher().importSperreGehalten(false);
    try {
        speicher().bestaetigen();
    } catch (...) {
        // a transaction that failed is rolled back; the lock goes back all the same
        speicher().verwerfen();
        speicher().db().importSperreFreigeben();
        throw;
    }
    speicher().db().importSperreFreigeben();
}

QString ServerSession::ImportSperreInhaber()
{
    m_zustand->pruefen();
    return speicher().db().importSperreInhaber();
}

bool ServerSession::VerbindungBesteht() { return speicher().db().verbunden(); }

QString ServerSession::ServerKennung()
{
    try {
        return speicher().kennung();
    } catch (const Fehler&) {
        return {};   // a question: a server that cannot tell has none
    }
}

QString ServerSession::ServerOrt() { return speicher().pfad(); }

void ServerSession::Festschreiben()
{
    m_zustand->pruefen();
    speicher().bestaetigen();
}

qint64 ServerSession::JournalGeschrieben() { return m_zustand->speicher ? speicher().einheiten() : 0; }

qint64 ServerSession::JournalDauerhaft() { return m_zustand->speicher ? speicher().dauerhafteEinheiten() : 0; }

void ServerSession::SessionAbmelden()
{
    // logged off however the last commit ends; its failure is still raised
    std::exception_ptr gescheitert;
    try {
        ImportFreigeben();
        speicher().bestaetigen();
    } catch (...) {
        gescheitert = std::current_exception();
    }
    m_zustand->angemeldet = false;
    m_sessionId.clear();
    if (gescheitert)
        std::rethrow_exception(gescheitert);
}

// ---------------------------------------------------------------- class object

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

void ServerKlassenObjekt::cacheAbgleichen()
{
    Datenbank& db = sp().db();
    db.aufraeumen();
    if (db.generation() == m_generation)
        return;
    // the connection dropped places: the ones kept here may be gone
    m_auswahl.clear();
    m_einfuegen.clear();
    m_aendern.clear();
    m_generation = db.generation();
    if (m_auswahlPlatz)
        m_auswahlPlatz = &db.platz(m_auswahlSql);
}

Datenbank::Platz& ServerKlassenObjekt::auswahl(const FilterForm& form, int zweck, const std::function<QString()>& bauen)
{
    const auto schluessel = qMakePair(form.nummer, zweck);
    const auto it = m_auswahl.constFind(schluessel);
    if (it != m_auswahl.constEnd())
        return **it;
    if (m_auswahl.size() >= 512)
        m_auswahl.clear();
    return **m_auswahl.insert(schluessel, &sp().db().platz(bauen().toUtf8()));
}

Speicher& ServerKlassenObjekt::sp() const { return *m_zustand->speicher; }

void ServerKlassenObjekt::bereit() const { m_zustand->pruefen(); }

void ServerKlassenObjekt::nurFuer(const char* klasse, const char* operation) const
{
    bereit();
    if (m_klasse.name != QLatin1String(klasse))
        fehler(ServerFehlernummer::Klasse, QStringLiteral("Die Klasse '%1' kennt die Operation '%2' nicht")
                                                .arg(m_klasse.name, QString::fromUtf8(operation)));
}

ServerKlassenObjekt::Zeile ServerKlassenObjekt::zeileLesen(Anweisung& a) const
{
    Zeile z;
    z.reserve(m_klasse.felder.size());
    for (size_t i = 0; i < m_klasse.felder.size(); ++i) {
        const FeldDef& f = m_klasse.felder[i];
        const int s = int(i);
        if (a.istNull(s)) {
            z.emplace_back();
            continue;
        }
        switch (f.typ) {
        case FeldTyp::String:
        case FeldTyp::ListeString:
            z.emplace_back(a.text(s));
            break;
        case FeldTyp::Double:
            z.emplace_back(a.gleitkomma(s));
            break;
        case FeldTyp::Date:
            z.push_back(Wert::datum(a.gleitkomma(s)));
            break;
        case FeldTyp::Boolean:
            z.emplace_back(a.ganzzahl(s) != 0);
            break;
        case FeldTyp::Byte:
        case FeldTyp::ListeByte:
            z.push_back(Wert::byte(quint8(a.ganzzahl(s))));
            break;
        default:
            z.emplace_back(int(a.ganzzahl(s)));
            break;
        }
    }
    return z;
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

void ServerKlassenObjekt::OpenRecordSet(const QString& bedingung)
{
    bereit();
    CloseRecordSet();
    if (m_istKreis)
        sp().zaehlerSchreiben();
    m_parameter.clear();
    // the parameters stand on their own: MoveFirst and MoveNext need no condition text
    const FilterForm& form = m_filter.lesen(bedingung, m_parameter);
    cacheAbgleichen();
    m_auswahlPlatz = &auswahl(form, -1, [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ? OFFSET ?")
            .arg(m_spalten, bezeichner(m_klasse.tabelle()),
                 form.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + form.where, form.orderBy);
    });
    m_auswahlSql = m_auswahlPlatz->sql;
    m_offen = true;
    m_cursorForm = form;
    schluesselSpaltenWaehlen();
    m_schluessel.clear();
    m_verschoben.clear();
    m_seitenAnfang = 0;
    if (m_lokal && m_parameter.size() == m_kennungsFelder.size() && form.where == m_kennungsBedingung) {
        if (const KennungsIndex* index = sp().kennungsIndex(m_klasse)) {
            std::vector<const SqlWert*>& werte = m_werte;
            werte.clear();
            for (const SqlWert& w : m_parameter)
                werte.push_back(&w);
            const std::optional<quint64> h = KennungsIndex::Streuung(m_kennungsFelder, werte.data());
            if (h && !index->vielleicht(*h)) {
                // no object has these values: an empty cursor without asking the storage
                m_seite.clear();
                m_index = 0;
                m_neu.reset();
                m_seiteVoll = false;
                return;
            }
        }
    }
    seiteLaden();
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
    m_seite.clear();
    m_index = 0;
    m_neu.reset();
    cacheAbgleichen();
    do {
        const bool erste = m_nachSchluessel ? m_schluessel.empty() : m_seitenAnfang == 0;
        // the first page is one record: a find-or-create wants no more
        const qint64 groesse = erste ? 1 : kSeite;
        const bool folge = m_nachSchluessel && !erste;
        Anweisung a = sp().db().anweisung(folge ? folgeAuswahl() : *m_auswahlPlatz);
        int p = 1;
        for (const SqlWert& w : m_parameter)
            binden(a, p++, w);
        if (folge)
            p = schluesselBinden(a, p);
        a.binden(p++, groesse);
        if (!folge)
            a.binden(p, m_seitenAnfang);
        qint64 gelesen = 0;
        // a full page needs no further step to find its end
        while (gelesen < groesse && a.schritt()) {
            ++gelesen;
            if (m_nachSchluessel && gelesen == groesse)
                schluesselLesen(a);
            // a row an Edit moved behind the walk's place was visited already
            if (!m_verschoben.isEmpty() && m_verschoben.contains(a.ganzzahl(0)))
                continue;
            m_seite.push_back(zeileLesen(a));
        }
        m_seiteVoll = gelesen == groesse;
        // every row of a full page visited already: the walk goes on behind it
    } while (m_nachSchluessel && m_seite.empty() && m_seiteVoll);
}

// The order as rows are compared: "Nummer" is unique, so fields after it decide nothing.
void ServerKlassenObjekt::schluesselSpaltenWaehlen()
{
    m_schluesselSpalten.clear();
    const FeldDef* nummer = &m_klasse.felder.front();
    for (const Sortierung& s : m_cursorForm.ordnung) {
        m_schluesselSpalten.push_back(s);
        if (s.feld == nummer)
            break;
    }
    if (m_schluesselSpalten.empty() || m_schluesselSpalten.back().feld != nummer)
        m_schluesselSpalten.push_back(Sortierung{nummer, false});
    m_nachSchluessel = m_schluesselSpalten.size() <= kSchluesselFelder + 1;
}

// The rows after the last one read, in the cursor's order: per order field
// "later, or equal and the next field decides", with NULL where the
// storage sorts it, so each storage keeps the order of its ORDER BY.
Datenbank::Platz& ServerKlassenObjekt::folgeAuswahl()
{
    const size_t letzte = m_schluesselSpalten.size() - 1;
    int nullen = 0;   // one statement per pattern of NULL values in the last row
    for (size_t i = 0; i < letzte; ++i)
        if (std::holds_alternative<std::monostate>(m_schluessel[i]))
            nullen |= 1 << i;
    return auswahl(m_cursorForm, -2 - nullen, [&] {
        const bool nullVorn = sp().db().nullVorn();
        const Sortierung& n = m_schluesselSpalten[letzte];
        QString danach = bezeichner(n.feld->spalte()) + (n.absteigend ? QLatin1String(" < ?") : QLatin1String(" > ?"));
        for (size_t i = letzte; i-- > 0;) {
            const Sortierung& s = m_schluesselSpalten[i];
            const QString spalte = bezeichner(s.feld->spalte());
            const bool nullZuerst = nullVorn != s.absteigend;
            QString spaeter;
            QString gleich;
            if (nullen & (1 << i)) {
                gleich = spalte + QLatin1String(" IS NULL");
                if (nullZuerst)
                    spaeter = spalte + QLatin1String(" IS NOT NULL");
            } else {
                gleich = spalte + QLatin1String(" = ?");
                spaeter = spalte + (s.absteigend ? QLatin1String(" < ?") : QLatin1String(" > ?"));
                if (!nullZuerst)
                    spaeter = QLatin1Char('(') + spaeter + QLatin1String(" OR ") + spalte + QLatin1String(" IS NULL)");
            }
            danach = spaeter.isEmpty()
                         ? QLatin1Char('(') + gleich + QLatin1String(" AND ") + danach + QLatin1Char(')')
                         : QLatin1Char('(') + spaeter + QLatin1String(" OR (") + gleich + QLatin1String(" AND ") + danach
                               + QLatin1String("))");
        }
        const QString& where = m_cursorForm.where;
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 ORDER BY %5 LIMIT ?")
            .arg(m_spalten, bezeichner(m_klasse.tabelle()),
                 where.isEmpty() ? QString() : QLatin1Char('(') + where + QLatin1String(") AND "), danach,
                 m_cursorForm.orderBy);
    });
}

// The last row's order values, in the order of folgeAuswahl's placeholders.
int ServerKlassenObjekt::schluesselBinden(Anweisung& a, int p) const
{
    for (size_t i = 0; i < m_schluessel.size(); ++i) {
        const SqlWert& w = m_schluessel[i];
        if (std::holds_alternative<std::monostate>(w))
            continue;
        binden(a, p++, w);
        if (i + 1 < m_schluessel.size())
            binden(a, p++, w);   // "later" and "equal"
    }
    return p;
}

// Read as stored, not as Feld hands it out: the next page compares with exactly these.
void ServerKlassenObjekt::schluesselLesen(Anweisung& a)
{
    m_schluessel.resize(m_schluesselSpalten.size());
    for (size_t i = 0; i < m_schluesselSpalten.size(); ++i) {
        const FeldDef& f = *m_schluesselSpalten[i].feld;
        const int s = int(&f - m_klasse.felder.data());
        if (a.istNull(s)) {
            m_schluessel[i] = std::monostate();
            continue;
        }
        switch (f.typ) {
        case FeldTyp::String:
        case FeldTyp::ListeString:
            m_schluessel[i] = a.text(s);
            break;
        case FeldTyp::Double:
        case FeldTyp::Date:
            m_schluessel[i] = a.gleitkomma(s);
            break;
        default:
            m_schluessel[i] = a.ganzzahl(s);
            break;
        }
    }
}

// An Edit of the row the walk stands on that changes an order field may move
// it behind the walk's place: it is not visited again.
void ServerKlassenObjekt::verschobenMerken(const QByteArray& form, qint64 nummer)
{
    if (!m_nachSchluessel || m_neu || !m_offen)
        return;
    for (const Sortierung& s : m_schluesselSpalten)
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
    m_schluessel.clear();
    m_verschoben.clear();
    seiteLaden();
}

void ServerKlassenObjekt::MoveNext()
{
    bereit();
    if (Eof())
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
    // a long text may point into a record line: the caller gets its own
    auto eigener = [this](Wert w) {
        if (!m_zeilenHalter.empty() && w.istText() && w.textRef().size() >= LangerText)
            return Wert(QString(w.textRef().constData(), w.textRef().size()));
        return w;
    };
    if (m_modus != Modus::Keiner && m_aenderungen[size_t(i)])
        return eigener(alsWert(m_klasse.felder[size_t(i)], *m_aenderungen[size_t(i)]));
    if (m_modus == Modus::Neu)
        return {};
    const Zeile* z = aktuell();
    if (!z)
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Kein aktueller Datensatz (Klasse '%1', Feld '%2')").arg(m_klasse.name, name));
    return eigener((*z)[size_t(i)]);
}

void ServerKlassenObjekt::AddNew()
{
    bereit();
    m_modus = Modus::Neu;
    m_aenderungen.assign(m_klasse.felder.size(), std::nullopt);
    m_teile.assign(m_klasse.teile.size(), std::nullopt);
}

void ServerKlassenObjekt::Edit()
{
    bereit();
    if (!aktuell() || Eof())
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Kein aktueller Datensatz zum Ändern (Klasse '%1')").arg(m_klasse.name));
    m_modus = Modus::Aendern;
    m_aenderungen.assign(m_klasse.felder.size(), std::nullopt);
    m_teile.assign(m_klasse.teile.size(), std::nullopt);
}

void ServerKlassenObjekt::Update()
{
    bereit();
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Update ohne AddNew oder Edit (Klasse '%1')").arg(m_klasse.name));
    cacheAbgleichen();
    Speicher& s = sp();
    Datenbank& db = s.db();
    s.schreibAnfang(m_istJournal);
    qint64 nummer = 0;
    Zeile* vorher = m_modus == Modus::Aendern ? aktuell() : nullptr;
    bool mitTeilen = false;
    for (const auto& t : m_teile)
        mitTeilen = mitTeilen || t.has_value();
    {
        // one statement stands alone; with parts the savepoint keeps them together
        std::optional<Sicherungspunkt> punkt;
        if (mitTeilen)
            punkt.emplace(db);
        // which fields are written: the key of the statement text
        QByteArray& form = m_form;
        form.fill('0', qsizetype(m_klasse.felder.size()));
        std::vector<const SqlWert*>& werte = m_werte;
        werte.clear();
        for (size_t i = 1; i < m_klasse.felder.size(); ++i) {
            if (!m_aenderungen[i])
                continue;
            // a value equal to the stored one is not written again: a new revision
            // of a delivery mostly repeats what is stored
            if (m_modus == Modus::Aendern && gleich(m_klasse.felder[i], *m_aenderungen[i], (*vorher)[i]))
                continue;
            form[qsizetype(i)] = '1';
            werte.push_back(&gemeinsam(*m_aenderungen[i]));
        }
        if (m_modus == Modus::Neu) {
            Datenbank::Platz*& sql = m_einfuegen[form];
            if (!sql) {
                QString text = QStringLiteral("INSERT INTO %1 (\"Nummer\"").arg(bezeichner(m_klasse.tabelle()));
                for (size_t i = 1; i < m_klasse.felder.size(); ++i)
                    if (form[qsizetype(i)] == '1')
                        text += QLatin1Char(',') + bezeichner(m_klasse.felder[i].spalte());
                text += QLatin1String(") VALUES (?") + QStringLiteral(",?").repeated(qsizetype(werte.size())) + QLatin1Char(')');
                sql = &db.platz(text.toUtf8());
            }
            nummer = s.nummerZiehen(m_klasse);
            try {
                Anweisung a = db.anweisung(*sql);
                a.binden(1, nummer);
                for (size_t i = 0; i < werte.size(); ++i)
                    binden(a, int(i) + 2, *werte[i]);
                cursorSchreiben(a);
            } catch (const Fehler&) {
                s.nummerZurueck(m_klasse);
                throw;
            }
        } else {
            nummer = (*vorher)[0].alsLong();
            verschobenMerken(form, nummer);
            if (!werte.empty()) {
                Datenbank::Platz*& sql = m_aendern[form];
                if (!sql) {
                    QString text = QStringLiteral("UPDATE %1 SET ").arg(bezeichner(m_klasse.tabelle()));
                    bool erstes = true;
                    for (size_t i = 1; i < m_klasse.felder.size(); ++i) {
                        if (form[qsizetype(i)] != '1')
                            continue;
                        text += (erstes ? QLatin1String("") : QLatin1String(",")) + bezeichner(m_klasse.felder[i].spalte())
                              + QLatin1String("=?");
                        erstes = false;
                    }
                    sql = &db.platz((text + QLatin1String(" WHERE \"Nummer\"=?")).toUtf8());
                }
                Anweisung a = db.anweisung(*sql);
                for (size_t i = 0; i < werte.size(); ++i)
                    binden(a, int(i) + 1, *werte[i]);
                a.binden(int(werte.size()) + 1, nummer);
                cursorSchreiben(a);
            }
        }
        for (size_t t = 0; t < m_klasse.teile.size(); ++t) {
            if (!m_teile[t])
                continue;
            const TeilDef& teil = m_klasse.teile[t];
            const QString tabelle = bezeichner(m_klasse.teilTabelle(teil));
            Anweisung loeschen = db.anweisung(QStringLiteral("DELETE FROM %1 WHERE \"Besitzer\"=?").arg(tabelle));
            loeschen.binden(1, nummer);
            cursorSchreiben(loeschen);
            int position = 0;
            for (const TeilZeile& zeile : *m_teile[t]) {
                ++position;
                QString sql = QStringLiteral("INSERT INTO %1 (\"Besitzer\",\"Position\"").arg(tabelle);
                QString platz = QStringLiteral("?,?");
                for (size_t f = 0; f < teil.felder.size(); ++f) {
                    if (zeile[f]) {
                        sql += QLatin1Char(',') + bezeichner(teil.felder[f].spalte());
                        platz += QLatin1String(",?");
                    }
                }
                Anweisung a = db.anweisung(sql + QLatin1String(") VALUES (") + platz + QLatin1Char(')'));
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
            kennungMerken(form);
    }
    // the stored record becomes the current one for Feld
    if (m_modus == Modus::Neu) {
        m_neu.emplace(m_klasse.felder.size());
        vorher = &*m_neu;
        (*vorher)[0] = Wert(int(nummer));
    }
    for (size_t i = 1; i < m_klasse.felder.size(); ++i)
        if (m_aenderungen[i])
            (*vorher)[i] = alsWert(m_klasse.felder[i], *m_aenderungen[i]);
    m_modus = Modus::Keiner;
    m_aenderungen.clear();
    m_teile.clear();
    if (m_istKreis)
        s.zaehlerVergessen();
    if (m_sofort)
        s.bestaetigen();
    else if (m_istJournal)
        s.einheitEnde();   // a file's journal record closes its unit of writes
    else
        s.schreibEnde();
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
        a.ausfuehren();
    else
        a.einreihen();
}

void ServerKlassenObjekt::kennungMerken(const QByteArray& form)
{
    Speicher& s = sp();
    KennungsIndex* index = s.kennungsIndex(m_klasse);
    if (!index)
        return;
    if (m_modus == Modus::Aendern) {
        for (size_t i : m_kennungsIndexe)
            if (form[qsizetype(i)] == '1') {
                // a changed identification: rare enough to let the storage answer from now on
                s.kennungsIndexVerwerfen(m_klasse);
                return;
            }
        return;
    }
    std::vector<const SqlWert*> werte;
    for (size_t i : m_kennungsIndexe) {
        if (!m_aenderungen[i] || std::holds_alternative<std::monostate>(*m_aenderungen[i]))
            return;   // a null identification value is never found by "="
        werte.push_back(&*m_aenderungen[i]);
    }
    const std::optional<quint64> h = KennungsIndex::Streuung(m_kennungsFelder, werte.data());
    if (!h || !index->hinzufuegen(*h))
        s.kennungsIndexVerwerfen(m_klasse);
}

void ServerKlassenObjekt::CloseRecordSet()
{
    m_offen = false;
    m_seite.clear();
    m_index = 0;
    m_neu.reset();
    m_modus = Modus::Keiner;
    m_aenderungen.clear();
    m_teile.clear();
    m_parameter.clear();
    m_zeilenHalter.clear();
}

void ServerKlassenObjekt::CloseObject()
{
    CloseRecordSet();
    sp().bestaetigen();
}

Wert ServerKlassenObjekt::FeldLesen(const QString& feld, const QString& klausel)
{
    bereit();
    if (m_istKreis)
        sp().zaehlerSchreiben();
    const FeldDef* f = m_klasse.feld(feld.trimmed());
    if (!f)
        fehler(ServerFehlernummer::Bedingung,
               QStringLiteral("Das Feld '%1' gibt es in der Klasse '%2' nicht").arg(feld, m_klasse.name));
    std::vector<SqlWert> parameter;
    const FilterForm& form = m_filter.lesen(klausel, parameter);
    cacheAbgleichen();
    Datenbank::Platz& sql = auswahl(form, int(f - m_klasse.felder.data()), [&] {
        return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
            .arg(bezeichner(f->spalte()), bezeichner(m_klasse.tabelle()),
                 form.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + form.where, form.orderBy);
    });
    Anweisung a = sp().db().anweisung(sql);
    int p = 1;
    for (const SqlWert& w : parameter)
        binden(a, p++, w);
    if (!a.schritt() || a.istNull(0))
        return {};
    switch (f->typ) {
    case FeldTyp::String:
    case FeldTyp::ListeString:
        return a.text(0);
    case FeldTyp::Double:
        return a.gleitkomma(0);
    case FeldTyp::Date:
        return Wert::datum(a.gleitkomma(0));
    case FeldTyp::Boolean:
        return a.ganzzahl(0) != 0;
    case FeldTyp::Byte:
    case FeldTyp::ListeByte:
        return Wert::byte(quint8(a.ganzzahl(0)));
    default:
        return int(a.ganzzahl(0));
    }
}

Wert ServerKlassenObjekt::RecordSetLesen(const Wert& felder, const QString& klausel)
{
    bereit();
    if (m_istKreis)
        sp().zaehlerSchreiben();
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
    std::vector<Wert> saetze;
    while (a.schritt()) {
        const Zeile z = zeileLesen(a);
        std::vector<Wert> satz;
        satz.reserve(indexe.size());
        for (int i : indexe)
            satz.push_back(z[size_t(i)]);
        saetze.push_back(Wert::listeAb1(std::move(satz)));
    }
    return Wert::listeAb1(std::move(saetze));
}

QString ServerKlassenObjekt::ort(const TeilDef* teil) const
{
    return teil ? QStringLiteral("im Teil '%1' der Klasse '%2'").arg(teil->name, m_klasse.name)
                : QStringLiteral("der Klasse '%1'").arg(m_klasse.name);
}

SqlWert ServerKlassenObjekt::feldWert(const FeldDef& f, QStringView text, const TeilDef* teil) const
{
    auto ungueltig = [&]() -> SqlWert {
        fehler(ServerFehlernummer::Daten, QStringLiteral("Ungültiger Wert '%1' für das Feld '%2' (%3) %4")
                                              .arg(text.toString(), f.name, f.typName(), ort(teil)));
    };
    if (text.isEmpty())
        return f.typ == FeldTyp::String ? SqlWert(QString()) : SqlWert();
    switch (f.typ) {
    case FeldTyp::String:
        return SqlWert(text.toString());
    case FeldTyp::ListeString:
    case FeldTyp::ListeLong:
    case FeldTyp::ListeByte: {
        const QString v = text.trimmed().toString().toUpper();
        const ListenWert* treffer = nullptr;
        for (const ListenWert& lw : f.werte)
            if (!treffer && vorSemikolon(lw.text) == v)
                treffer = &lw;
        for (const ListenWert& lw : f.werte)
            if (!treffer && lw.text.contains(QLatin1Char(';')) && nachSemikolon(lw.text) == v)
                treffer = &lw;
        for (const ListenWert& lw : f.werte)
            if (!treffer && lw.gespeichert.trimmed().toUpper() == v)
                treffer = &lw;
        if (!treffer)
            fehler(ServerFehlernummer::Daten,
                   QStringLiteral("Der Wert '%1' ist in der Werteliste des Feldes '%2' %3 nicht enthalten")
                       .arg(text.toString(), f.name, ort(teil)));
        if (f.typ == FeldTyp::ListeString)
            return treffer->gespeichert;
        if (auto n = GanzzahlLesen(treffer->gespeichert))
            return *n;
        return ungueltig();
    }
    case FeldTyp::Verweis: {
        const KlassenDef* ziel = sp().katalog().klasse(f.ziel);
        std::optional<qint64> nummer;
        if (ziel && !ziel->identifikation.isEmpty()) {
            const FeldDef* id = ziel->feld(ziel->identifikation.front());
            const auto v = TextAlsSpaltenwert(*id, text.trimmed());
            if (v) {
                Anweisung a = sp().db().anweisung(QStringLiteral("SELECT \"Nummer\" FROM %1 WHERE %2=? LIMIT 1")
                                                      .arg(bezeichner(ziel->tabelle()), bezeichner(id->spalte())));
                binden(a, 1, *v);
                if (a.schritt())
                    nummer = a.ganzzahl(0);
            }
        } else if (ziel) {
            if (auto n = GanzzahlLesen(text)) {
                Anweisung a = sp().db().anweisung(
                    QStringLiteral("SELECT \"Nummer\" FROM %1 WHERE \"Nummer\"=?").arg(bezeichner(ziel->tabelle())));
                a.binden(1, *n);
                if (a.schritt())
                    nummer = *n;
            }
        }
        if (!nummer)
            fehler(ServerFehlernummer::Daten,
                   QStringLiteral("Das Objekt '%1' der Klasse '%2' für das Feld '%3' %4 existiert nicht")
                       .arg(text.toString(), f.ziel, f.name, ort(teil)));
        return *nummer;
    }
    case FeldTyp::Byte:
        if (auto n = GanzzahlLesen(text); n && *n >= 0 && *n <= 255)
            return *n;
        return ungueltig();
    case FeldTyp::Long:
        if (auto n = GanzzahlLesen(text); n && *n >= INT32_MIN && *n <= INT32_MAX)
            return *n;
        return ungueltig();
    default:
        if (auto v = TextAlsSpaltenwert(f, text))
            return *v;
        return ungueltig();
    }
}

void ServerKlassenObjekt::Import(Wert& zeilen, Wert& optionen)
{
    bereit();
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse,
               QStringLiteral("Import ohne AddNew oder Edit (Klasse '%1')").arg(m_klasse.name));
    if (!zeilen.istListe())
        fehler(ServerFehlernummer::Daten, QStringLiteral("Import erwartet eine Liste von Zeilen"));
    const bool nonf = hatOption(optionen, QStringLiteral("NONF"));
    const bool neu = m_modus == Modus::Neu;

    // Collected first, applied only when every line is sound.
    std::vector<std::pair<size_t, std::optional<SqlWert>>>& felder = m_importFelder;
    felder.clear();
    std::vector<std::optional<std::vector<TeilZeile>>> teile;   // copied at the first part line
    const TeilDef* teil = nullptr;
    size_t teilIndex = 0;
    bool ueberspringen = false;

    const WertListe& liste = zeilen.listeRef();
    QString umgewandelt;   // the text of a line that is not a text value
    for (size_t i = 0; i < liste.elemente.size(); ++i) {
        if (liste.untergrenze + int(i) <= 0)
            continue;   // the class header
        const Wert& element = liste.elemente[i];
        QStringView zeile;
        if (element.istText()) {
            zeile = element.textRef();
        } else {
            umgewandelt = wertText(element);
            zeile = umgewandelt;
        }
        zeile = zeile.trimmed();
        if (zeile.isEmpty())
            continue;
        if (zeile.startsWith(QLatin1Char('[')))
            continue;
        if (zeile.startsWith(QLatin1Char('<'))) {
            QStringView name = zeile.mid(1);
            if (name.endsWith(QLatin1Char('>')))
                name.chop(1);
            name = name.trimmed();
            const bool nurNeu = endetMitAddIfNew(name);
            teil = m_klasse.teil(name);
            if (!teil)
                fehler(ServerFehlernummer::Daten, QStringLiteral("Den Teil '%1' gibt es in der Klasse '%2' nicht")
                                                      .arg(name.toString(), m_klasse.name));
            teilIndex = size_t(teil - m_klasse.teile.data());
            ueberspringen = nurNeu && !neu;
            if (ueberspringen)
                continue;
            if (teile.empty())
                teile = m_teile;
            if (!teile[teilIndex])
                teile[teilIndex].emplace();   // replaces the stored rows of the part
            teile[teilIndex]->emplace_back(teil->felder.size());
            continue;
        }
        if (teil && ueberspringen)
            continue;
        const qsizetype gleich = ZeichenSuchen(zeile, u'=');
        if (gleich <= 0)
            fehler(ServerFehlernummer::Daten, QStringLiteral("Ungültige Zeile '%1' im Satz %2 (erwartet Feld=Wert)")
                                                  .arg(zeile.toString(), ort(nullptr)));
        QStringView name = zeile.left(gleich).trimmed();
        const QStringView wert = zeile.mid(gleich + 1).trimmed();
        const bool nurNeu = endetMitAddIfNew(name);
        if (nurNeu && !neu)
            continue;
        // A long text stays in its line, which is kept while the value is in use.
        auto langerText = [&](const FeldDef& f) {
            return f.typ == FeldTyp::String && element.istText() && wert.size() >= LangerText;
        };
        auto zeigeInZeile = [&] {
            m_zeilenHalter.push_back(element);
            return SqlWert(QString::fromRawData(wert.data(), wert.size()));
        };
        if (teil) {
            const FeldDef* f = teil->feld(name);
            if (!f) {
                if (nonf)
                    continue;
                fehler(ServerFehlernummer::Daten, QStringLiteral("Das Feld '%1' gibt es im Teil '%2' der Klasse '%3' nicht")
                                                      .arg(name.toString(), teil->name, m_klasse.name));
            }
            const size_t fi = size_t(f - teil->felder.data());
            teile[teilIndex]->back()[fi] = langerText(*f) ? zeigeInZeile() : feldWert(*f, wert, teil);
            continue;
        }
        const int fi = m_klasse.feldIndex(name);
        if (fi < 0) {
            if (nonf)
                continue;
            fehler(ServerFehlernummer::Daten,
                   QStringLiteral("Das Feld '%1' gibt es in der Klasse '%2' nicht").arg(name.toString(), m_klasse.name));
        }
        if (fi == 0)
            fehler(ServerFehlernummer::Daten,
                   QStringLiteral("Das Feld 'Nummer' der Klasse '%1' vergibt der Server").arg(m_klasse.name));
        const FeldDef& f = m_klasse.felder[size_t(fi)];
        if (!neu && f.typ == FeldTyp::String && !wert.isEmpty()) {
            // the stored text again: it stands as it is, without a copy
            const Zeile* z = aktuell();
            if (z && (*z)[size_t(fi)].istText() && (*z)[size_t(fi)].textRef() == wert) {
                felder.emplace_back(size_t(fi), std::nullopt);
                continue;
            }
        }
        felder.emplace_back(size_t(fi), langerText(f) ? zeigeInZeile() : feldWert(f, wert, nullptr));
    }
    for (auto& [index, wert] : felder)
        m_aenderungen[index] = std::move(wert);
    if (!teile.empty())
        m_teile = std::move(teile);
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

void ServerKlassenObjekt::setzen(const char* feld, SqlWert wert)
{
    const int i = m_klasse.feldIndex(QString::fromUtf8(feld));
    m_aenderungen[size_t(i)] = std::move(wert);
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
    nurFuer("Verfahren", "VerfahrenAlleÜbersetzen");
    Speicher& s = sp();
    s.schreibAnfang();
    Anweisung a = s.db().anweisung(QStringLiteral("UPDATE %1 SET \"Übersetzt\"=1, \"ÜbersetztAm\"=?")
                                       .arg(bezeichner(m_klasse.tabelle())));
    a.binden(1, DateTimeZuDatum(ProgrammUhr().jetzt()));
    a.ausfuehren();
    a = Anweisung();
    s.bestaetigen();
}

void ServerKlassenObjekt::EinstellungsTypSchreiben(server::EinstellungsTypSchreibenArgumente& argumente)
{
    nurFuer("EinstellungsTyp", "EinstellungsTypSchreiben");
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
            a.ausfuehren();
        } else {
            if (!existiert(nummer))
                fehler(ServerFehlernummer::Daten,
                       QStringLiteral("Den EinstellungsTyp mit der Nummer %1 gibt es nicht").arg(nummer));
            auto feldSetzen = [&](const char* feld, const SqlWert& w) {
                Anweisung a = db.anweisung(
                    QStringLiteral("UPDATE %1 SET %2=? WHERE \"Nummer\"=?").arg(tabelle, bezeichner(QString::fromUtf8(feld))));
                binden(a, 1, w);
                a.binden(2, nummer);
                a.ausfuehren();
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
            l.ausfuehren();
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
                    a.ausfuehren();
                }
            }
        }
        punkt.freigeben();
    }
    s.bestaetigen();
    argumente.Nummer = qint16(nummer);
}

void ServerKlassenObjekt::EinstellungsTypLesen(server::EinstellungsTypLesenArgumente& argumente)
{
    nurFuer("EinstellungsTyp", "EinstellungsTypLesen");
    if (!existiert(argumente.Nummer))
        fehler(ServerFehlernummer::Daten,
               QStringLiteral("Den EinstellungsTyp mit der Nummer %1 gibt es nicht").arg(argumente.Nummer));
    const TeilDef& teil = m_klasse.teile.front();
    Anweisung a = sp().db().anweisung(QStringLiteral("SELECT \"LfdNr\",\"Reihenfolge\",\"Wert\" FROM %1 "
                                                     "WHERE \"Besitzer\"=? ORDER BY \"Position\"")
                                          .arg(bezeichner(m_klasse.teilTabelle(teil))));
    a.binden(1, qint64(argumente.Nummer));
    std::vector<Wert> eintraege;
    while (a.schritt()) {
        Wert e = Wert::liste(0, 3);
        e[0] = Wert::null();
        e[1] = Wert(a.text(0));
        e[2] = Wert(a.text(1));
        e[3] = Wert(a.text(2));
        eintraege.push_back(std::move(e));
    }
    Wert liste = Wert::listeAb1(std::move(eintraege));
    liste[0] = Wert::null();
    argumente.Einstellungen = liste;
}

void ServerKlassenObjekt::Delete(const server::DeleteArgumente& argumente)
{
    nurFuer("EinstellungsTyp", "Delete");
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
        a.ausfuehren();
        punkt.freigeben();
    }
    s.bestaetigen();
}

void ServerKlassenObjekt::DauerauftragSchreiben(const server::DauerauftragSchreibenArgumente& argumente)
{
    nurFuer("Dauerauftrag", "DauerauftragSchreiben");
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
    nurFuer("ImportProtokoll", "ImportProtokollSchreiben");
    if (m_modus == Modus::Keiner)
        fehler(ServerFehlernummer::Klasse, QStringLiteral("ImportProtokollSchreiben ohne AddNew oder Edit"));
    setzen("Datei", a.Datei);
    setzen("Revision", a.Revision);
    setzen("Status", a.Status);
    setzen("SammelDatei", qint64(a.SammelDatei ? 1 : 0));
    setzen("ZeitpunktStart", a.ZeitpunktStart);
    setzen("ZeitpunktEnde", a.ZeitpunktEnde);
    setzen("Eingelesen", qint64(a.Eingelesen));
    setzen("Geaendert", qint64(a.Geaendert));
    setzen("Angelegt", qint64(a.Angelegt));
    if (a.Prüfsumme)
        setzen("Prüfsumme", *a.Prüfsumme);
}

bool ServerKlassenObjekt::NummernkreisReparieren()
{
    nurFuer("NummernkreisTyp", "NummernkreisReparieren");
    return sp().nummernkreiseReparieren();
}

// ---------------------------------------------------------------- factory

ServerObjektFabrik::ServerObjektFabrik(QString datenbankPfad, std::shared_ptr<server::ObjektFabrik> weiter)
    : m_pfad(std::move(datenbankPfad)), m_weiter(std::move(weiter))
{
}

QString ServerObjektFabrik::StandardPfad()
{
    const QString db = qEnvironmentVariable("DEXTRION_SERVER_DB");
    if (!db.isEmpty())
        return db;
    QString daten = qEnvironmentVariable("XDG_DATA_HOME");
    if (daten.isEmpty())
        daten = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(daten + QStringLiteral("/dextrion/server.db"));
}

std::shared_ptr<Objekt> ServerObjektFabrik::Erzeugen(const QString& programmId)
{
    if (programmId.compare(QLatin1String("quiLOGAComServer.Session"), Qt::CaseInsensitive) == 0)
        return std::make_shared<ServerSession>(m_pfad.isEmpty() ? StandardPfad() : m_pfad);
    if (programmId.compare(QLatin1String("QDXProxy.CorbaClient"), Qt::CaseInsensitive) == 0)
        return std::make_shared<CorbaClient>(m_netz);
    if (programmId.compare(QLatin1String("QDXProxy.Session"), Qt::CaseInsensitive) == 0) {
        if (m_netz->verbindung.isEmpty())
            fehler(ServerFehlernummer::Allgemein,
                   QStringLiteral("Für den Netzweg ist kein Server festgelegt (InitIP oder InitClient)"));
        return std::make_shared<ServerSession>(m_netz->verbindung, Speicherart::Postgres);
    }
    if (m_weiter)
        return m_weiter->Erzeugen(programmId);
    throw Fehler::objektErstellung();
}

} // namespace stammlader::objektserver
