#include "KonfigVar.h"

#include "Benutzername.h"
#include "Benutzerordner.h"
#include "Chiffre.h"
#include "DateiZeit.h"
#include "Datum.h"
#include "Fehler.h"
#include "Liste.h"
#include "Mapping.h"
#include "Pfad.h"
#include "ProfilDatei.h"
#include "Text.h"
#include "Uhr.h"
#include "Typumwandlung.h"
#include "Umwandlung.h"
#include "DatumAddieren.h"

#include <QDateTime>

#include <cmath>

namespace stammlader {

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kWinIniSektion = QStringLiteral("quiLOGA");
const QString kUser = QStringLiteral("USER");
const QString kStern = QStringLiteral("*");

// The Windows profile call reads into a buffer of this many characters.
constexpr qsizetype MaxWertLänge = 65526;
// More expansions than any path needs: a placeholder that expands to itself.
constexpr int MaxPlatzhalter = 256;

Fehler sternFehler()
{
    return Fehler::allgemein(QStringLiteral("Konfigurationsvariable * kann nicht überschrieben werden"));
}

bool istStern(const QString& name) { return name == kStern; }

QString mitTrenner(const QString& pfad)
{
    if (!pfad.isEmpty() && IstPfadtrenner(pfad.back()))
        return pfad;
    return pfad + NativerTrenner();
}

bool istNumerisch(const QString& text)
{
    Wert ziel;
    return !LeerzeichenTrimmen(text).isEmpty()
        && UmwandlungVersuchen(Wert(text), int(Art::Double), Locale::Benutzer, ziel);
}

double jetzt() { return DateTimeZuDatum(ProgrammUhr().jetzt()); }

} // namespace

// The installation's key beside the configuration file: every user of the
// installation reads the values one of them protected.
QString KonfigVar::ProtectString(const QString& src) const { return Verschlüsseln(src, konfigurationsdatei()); }

QString KonfigVar::UnprotectString(const QString& src) const { return Entschlüsseln(src, konfigurationsdatei()); }

void KonfigVar::Init(std::shared_ptr<Mapping> Variablen, const QString& sSection, const QString& sVariable,
                     qint16 iType, const QString& sKommentar, const Wert& vDefault)
{
    m_sektion = sSection;
    m_variable = sVariable;
    m_typ = iType;
    m_kommentar = sKommentar;
    m_aktuellerWert = Wert();
    m_quelle = Default;
    m_letztePrüfung = 0;
    m_vorgabe = IstNichtAngegeben(vDefault) ? Wert() : vDefault;
    m_variablen = std::move(Variablen);
    if (istStern(m_variable) && m_typ != Liste)
        throw Fehler::allgemein(QStringLiteral("Konfigurationsvariable * muss vom Typ Liste sein"));
}

QString KonfigVar::QuellenName(quint8 quelle)
{
    switch (quelle) {
    case Default: return QStringLiteral("Default");
    case WinIni: return QStringLiteral("WIN.INI");
    case QuilogaIni: return QStringLiteral("quiLOGA.INI");
    case HkeyCurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case HkeyLocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    default: return {};
    }
}

const QString& KonfigVar::BenutzerName()
{
    if (m_benutzerName.isEmpty()) {
        const auto name = BetriebssystemBenutzer();
        // the query has room for 100 characters, the terminating NUL included
        if (name && !name->isEmpty() && name->size() < 100)
            m_benutzerName = name->left(name->indexOf(QChar(0)));
        if (m_benutzerName.isEmpty())
            m_benutzerName = QStringLiteral("Unbekannt");
    }
    return m_benutzerName;
}

// ---------------------------------------------------------------- places

QString KonfigVar::aufgelösteSektion()
{
    if (m_sektion.isEmpty())
        return kGlobal;
    if (m_sektion == kUser)
        return QStringLiteral("User.") + BenutzerName();
    return m_sektion;
}

Wert KonfigVar::eintrag(const QString& name) const
{
    if (!m_variablen)
        return Wert(QString());
    return m_variablen->Item(name);
}

QString KonfigVar::eintragText(const QString& name) const
{
    const Wert w = eintrag(name);
    if (w.istObjekt()) {
        if (auto var = std::dynamic_pointer_cast<KonfigVar>(w.objekt()))
            return var->Value().text();
    }
    return w.text();
}

bool KonfigVar::nutztBenutzerdatei() const
{
    if (m_variable.compare(QStringLiteral("UseLocalAppData"), Qt::CaseInsensitive) == 0)
        return false;
    const Wert w = eintrag(QStringLiteral("USELOCALAPPDATA"));
    if (w.istObjekt()) {
        if (auto var = std::dynamic_pointer_cast<KonfigVar>(w.objekt())) {
            const Wert v = var->Value();
            return v.art() == Art::Boolean && v.boolean();
        }
    }
    return false;
}

QString KonfigVar::konfigurationsdatei() const { return eintragText(QStringLiteral("KONFIGURATIONSERVER")); }

QString KonfigVar::gewählteDatei() const
{
    return nutztBenutzerdatei() ? eintragText(QStringLiteral("localAppDataIni")) : konfigurationsdatei();
}

// ---------------------------------------------------------------- reading keys

KonfigVar::Gelesen KonfigVar::zerlegen(QString text)
{
    text.truncate(MaxWertLänge);
    if (text.isEmpty())
        return {};
    const qsizetype semikolon = text.indexOf(u';');
    if (semikolon < 0)
        return {LeerzeichenTrimmen(text), QString()};
    return {LeerzeichenTrimmen(QStringView(text).left(semikolon)),
            LeerzeichenTrimmen(QStringView(text).mid(semikolon + 1))};
}

KonfigVar::Gelesen KonfigVar::iniSchlüsselLesen(const QString& sektion, const QString& schlüssel) const
{
    QString text;
    if (nutztBenutzerdatei())
        text = ProfilLesen(eintragText(QStringLiteral("localAppDataIni")), sektion, schlüssel).value_or(QString());
    if (text.isEmpty())
        text = ProfilLesen(konfigurationsdatei(), sektion, schlüssel).value_or(QString());
    return zerlegen(text);
}

KonfigVar::Gelesen KonfigVar::winIniSchlüsselLesen(const QString& schlüssel) const
{
    return zerlegen(ProfilLesen(WinIniPfad(), kWinIniSektion, schlüssel).value_or(QString()));
}

// ---------------------------------------------------------------- Value (read)

Wert KonfigVar::Value()
{
    try {
        if (m_quelle != Default) {
            const double nun = jetzt();
            if (DatumAddieren(QStringLiteral("s"), -10, Wert::datum(nun)) > m_letztePrüfung) {
                if (DateiGeändert(konfigurationsdatei()) > m_letztePrüfung)
                    m_aktuellerWert = Wert();
                m_letztePrüfung = nun;
            }
        }
        if (m_aktuellerWert.istLeer())
            laden();
        return m_aktuellerWert;
    } catch (const Fehler& f) {
        throw Fehler(f.nummer(), QStringLiteral("Konfiguration lesen ") + m_sektion + QLatin1Char(',') + m_variable
                                     + QLatin1Char(',') + QuellenName(m_quelle) + QStringLiteral(": ") + f.text());
    }
}

void KonfigVar::laden()
{
    if (m_lädt)
        throw Fehler::allgemein(QStringLiteral("Der Wert verweist auf sich selbst"));
    m_lädt = true;
    try {
        if (m_typ != Liste)
            einzelwertLesen();
        else if (!istStern(m_variable))
            listeLesen();
        else
            schlüsselnamenLesen();
    } catch (...) {
        m_lädt = false;
        throw;
    }
    m_lädt = false;
}

void KonfigVar::einzelwertLesen()
{
    Gelesen g;
    quint8 quelle = QuilogaIni;
    if (!m_sektion.isEmpty()) {
        g = iniSchlüsselLesen(aufgelösteSektion(), m_variable);
    } else if (!m_variable.isEmpty()) {
        g = iniSchlüsselLesen(kGlobal, m_variable);
        if (g.text.isEmpty()) {
            Gelesen w = winIniSchlüsselLesen(m_variable);
            if (w.kommentar.isEmpty())
                w.kommentar = g.kommentar;
            g = w;
            quelle = WinIni;
        }
    }
    const bool gefunden = !(m_sektion.isEmpty() && m_variable.isEmpty()) && !g.text.isEmpty();
    if (gefunden) {
        m_quelle = quelle;
        m_aktuellerWert = textUmwandeln(g.text);
    } else {
        m_quelle = Default;
        m_aktuellerWert = ohneGespeichertenWert();
    }
    if (!g.kommentar.isEmpty())
        m_kommentar = g.kommentar;
}

Wert KonfigVar::textUmwandeln(const QString& text)
{
    switch (m_typ) {
    case int(Art::Integer):
    case int(Art::Long):
    case int(Art::Single):
    case int(Art::Byte):
        return InArtUmwandeln(Wert(text), m_typ);
    case int(Art::Double):
        return Wert(AlsDoubleNeutral(Wert(text)));
    case int(Art::Datum):
        return datumLesen(text);
    case int(Art::Text):
        return Wert(text);
    case int(Art::Boolean): {
        const QString t = LeerzeichenTrimmen(text).toUpper();
        return Wert(!t.isEmpty() && QStringLiteral("JWE1TY").contains(t[0]));
    }
    case Verzeichnis:
        return Wert(mitTrenner(pathDefaultEintragen(text)));
    case Dateipfad:
        return Wert(pathDefaultEintragen(text));
    case Auswahl:
        return Wert(auswahlIndex(text));
    case Geschützt: {
        if (text.size() >= 2 && text.startsWith(u'{') && text.endsWith(u'}'))
            return Wert(UnprotectString(text.mid(1, text.size() - 2)));
        // stored in the clear: store it protected at once; where no key can
        // be made beside the file, the value stays as it is and still reads
        m_aktuellerWert = Wert(text);
        try {
            einzelwertSchreiben();
        } catch (const Fehler&) {
        }
        return m_aktuellerWert;
    }
    default:
        return Wert(text);
    }
}

Wert KonfigVar::ohneGespeichertenWert() const
{
    if (m_vorgabe.istLeer()) {
        switch (m_typ) {
        case int(Art::Integer): return Wert::integer(0);
        case int(Art::Long): return Wert(0);
        case int(Art::Single): return Wert::single(0);
        case int(Art::Double): return Wert(0.0);
        case int(Art::Byte): return Wert::byte(0);
        case Auswahl: return Wert(0);
        case int(Art::Datum): return Wert::datum(AlsDatumNeutral(Wert()));
        case int(Art::Text):
        case Verzeichnis:
        case Dateipfad:
        case Geschützt: return Wert(QString());
        case int(Art::Boolean): return Wert(false);
        default: return Wert();
        }
    }
    switch (m_typ) {
    case Verzeichnis: return Wert(mitTrenner(pathDefaultEintragen(m_vorgabe.text())));
    case Dateipfad: return Wert(pathDefaultEintragen(m_vorgabe.text()));
    case Auswahl: return Wert(0);
    default: return m_vorgabe;
    }
}

// "yyyymmddhhnnss"; only numeric texts are read, a numeric text too short for
// all six parts fails as the platform's conversion of an empty part does.
Wert KonfigVar::datumLesen(const QString& text) const
{
    if (!istNumerisch(text))
        return Wert();
    auto teil = [&](int von, int länge) -> int {
        const QString t = text.mid(von - 1, länge);
        return InArtUmwandeln(Wert(t), int(Art::Long)).alsLong();
    };
    const int jahr = teil(1, 4);
    const int monat = teil(5, 2);
    const int tag = teil(7, 2);
    const int stunde = teil(9, 2);
    const int minute = teil(11, 2);
    const int sekunde = teil(13, 2);
    // months and days beyond their range roll over, as the platform's date serial does
    const QDate datum = QDate(jahr, 1, 1).addMonths(monat - 1).addDays(tag - 1);
    if (!datum.isValid())
        throw Fehler::überlauf();
    double d = DateTimeZuDatum(QDateTime(datum, QTime(0, 0), Qt::UTC));
    d = DatumAddieren(QStringLiteral("h"), stunde, Wert::datum(d));
    d = DatumAddieren(QStringLiteral("n"), minute, Wert::datum(d));
    d = DatumAddieren(QStringLiteral("s"), sekunde, Wert::datum(d));
    return Wert::datum(d);
}

int KonfigVar::auswahlIndex(const QString& text) const
{
    if (istNumerisch(text))
        return InArtUmwandeln(Wert(text), int(Art::Long)).alsLong();
    const QString liste = QLatin1Char('|') + (m_vorgabe.istText() ? m_vorgabe.textRef() : QString()) + QLatin1Char('|');
    const qsizetype pos = liste.indexOf(QLatin1Char('|') + text + QLatin1Char('|'));
    if (pos < 0)
        return 0;
    return int(QStringView(liste).left(pos).count(u'|'));
}

void KonfigVar::listeLesen()
{
    Wert liste = Wert::liste();
    quint8 quelle = QuilogaIni;
    QString kommentar;
    auto lesen = [&](const QString& sektion, bool winIni) {
        for (int n = 1;; ++n) {
            const QString schlüssel = m_variable + QLatin1Char('.') + QString::number(n);
            const Gelesen g = winIni ? winIniSchlüsselLesen(schlüssel) : iniSchlüsselLesen(sektion, schlüssel);
            if (g.text.isEmpty())
                break;
            ListeAnhängen(liste, Wert(g.text));
            if (!winIni)
                kommentar = g.kommentar;
        }
    };
    if (!m_sektion.isEmpty() || !m_variable.isEmpty()) {
        lesen(aufgelösteSektion(), false);
        if (m_sektion.isEmpty() && liste.obergrenze() < 1) {
            lesen(QString(), true);
            quelle = WinIni;
        }
    }
    m_quelle = liste.obergrenze() >= 1 ? quelle : quint8(Default);
    m_aktuellerWert = liste;
    if (!kommentar.isEmpty())
        m_kommentar = kommentar;
}

void KonfigVar::schlüsselnamenLesen()
{
    QStringList namen = ProfilSchlüssel(konfigurationsdatei(), aufgelösteSektion());
    quint8 quelle = QuilogaIni;
    if (namen.isEmpty() && m_sektion.isEmpty()) {
        namen = ProfilSchlüssel(WinIniPfad(), kWinIniSektion);
        quelle = WinIni;
    }
    if (namen.isEmpty()) {
        m_quelle = Default;
        m_aktuellerWert = m_vorgabe.istLeer() ? Wert::liste() : m_vorgabe;
        return;
    }
    Wert liste = Wert::liste();
    for (const QString& n : std::as_const(namen))
        ListeAnhängen(liste, Wert(n));
    m_quelle = quelle;
    m_aktuellerWert = liste;
}

// ---------------------------------------------------------------- writing

void KonfigVar::Value(const Wert& vValue)
{
    if (istStern(m_variable))
        throw sternFehler();
    if (vValue.istLeer()) {
        Delete();
        return;
    }
    switch (m_typ) {
    case int(Art::Integer):
    case int(Art::Long):
    case int(Art::Single):
    case int(Art::Boolean):
    case int(Art::Byte): m_aktuellerWert = InArtUmwandeln(vValue, m_typ); break;
    case int(Art::Double): m_aktuellerWert = Wert(AlsDoubleNeutral(vValue)); break;
    case int(Art::Datum): m_aktuellerWert = Wert::datum(AlsDatumNeutral(vValue)); break;
    case int(Art::Text):
    case Verzeichnis:
    case Dateipfad:
    case Geschützt: m_aktuellerWert = Wert(vValue.text()); break;
    case Auswahl: m_aktuellerWert = Wert(auswahlIndex(vValue.text())); break;
    case Liste: m_aktuellerWert = vValue; break;
    default: break;
    }
    if (m_typ == Liste)
        listeSchreiben();
    else
        einzelwertSchreiben();
}

QString KonfigVar::auswahlText(const Wert& index) const
{
    const QString vorgabe = m_vorgabe.istText() ? m_vorgabe.textRef() : QString();
    const qint32 i = index.alsLong();
    if (vorgabe.isEmpty())
        return QString::number(i);
    const QStringList einträge = vorgabe.split(u'|');
    if (i < 0)
        throw Fehler::index();
    return einträge.at(std::min<qsizetype>(i, einträge.size() - 1));
}

QString KonfigVar::gespeicherterText() const
{
    const Wert& w = m_aktuellerWert;
    switch (m_typ) {
    case int(Art::Integer):
    case int(Art::Long):
    case int(Art::Single):
    case int(Art::Double):
    case int(Art::Byte):
    case int(Art::Text):
    case Verzeichnis:
    case Dateipfad: return w.text();
    case int(Art::Datum):
        return DatumZuDateTime(AlsDatumNeutral(w)).toString(QStringLiteral("yyyyMMddHHmmss"));
    case int(Art::Boolean): return w.boolean() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    case Auswahl: return auswahlText(w);
    case Geschützt: return QLatin1Char('{') + ProtectString(w.text()) + QLatin1Char('}');
    default: return {};
    }
}

void KonfigVar::zurückschreiben(bool winIni) const
{
    if (nutztBenutzerdatei())
        ProfilZurückschreiben(eintragText(QStringLiteral("localAppDataIni")));
    ProfilZurückschreiben(konfigurationsdatei());
    if (winIni)
        ProfilZurückschreiben(WinIniPfad());
}

void KonfigVar::einzelwertSchreiben()
{
    if (m_sektion.isEmpty() && m_variable.isEmpty())
        return;
    const QString zeile = gespeicherterText() + QStringLiteral(" ; ") + m_kommentar;
    const QString datei = gewählteDatei();
    if (!m_sektion.isEmpty()) {
        ProfilSchreiben(datei, aufgelösteSektion(), m_variable, zeile);
        zurückschreiben(false);
        return;
    }
    ProfilSchreiben(datei, kGlobal, m_variable, zeile);
    ProfilLöschen(WinIniPfad(), kWinIniSektion, m_variable);
    ProfilZurückschreiben(WinIniPfad());
}

void KonfigVar::listeSchreiben()
{
    if (m_sektion.isEmpty() && m_variable.isEmpty())
        return;
    const Wert liste = m_aktuellerWert;
    const int n = liste.istListe() ? liste.obergrenze() : 0;
    if (n < 1)
        Delete();
    const QString datei = gewählteDatei();
    const QString sektion = aufgelösteSektion();
    auto schlüssel = [&](int i) { return m_variable + QLatin1Char('.') + QString::number(i); };
    for (int i = 1; i <= n; ++i) {
        const QString kommentar = i == n ? m_kommentar : QString();
        ProfilSchreiben(datei, sektion, schlüssel(i), liste[i].text() + QStringLiteral(" ; ") + kommentar);
        if (m_sektion.isEmpty())
            ProfilLöschen(WinIniPfad(), kWinIniSektion, schlüssel(i));
    }
    for (int i = n + 1; ProfilLesen(datei, sektion, schlüssel(i)).has_value(); ++i)
        ProfilLöschen(datei, sektion, schlüssel(i));
    zurückschreiben(m_sektion.isEmpty());
}

void KonfigVar::Delete()
{
    if (istStern(m_variable))
        throw sternFehler();
    const QString datei = gewählteDatei();
    const QString sektion = aufgelösteSektion();
    if (m_typ == Liste) {
        auto alleLöschen = [&](const QString& d, const QString& s) {
            for (int i = 1;; ++i) {
                const QString schlüssel = m_variable + QLatin1Char('.') + QString::number(i);
                if (!ProfilLesen(d, s, schlüssel).has_value())
                    break;
                ProfilLöschen(d, s, schlüssel);
            }
        };
        alleLöschen(datei, sektion);
        if (m_sektion.isEmpty())
            alleLöschen(WinIniPfad(), kWinIniSektion);
        return;
    }
    if (!m_sektion.isEmpty()) {
        ProfilLöschen(datei, sektion, m_variable);
    } else if (!m_variable.isEmpty()) {
        ProfilLöschen(datei, kGlobal, m_variable);
        ProfilLöschen(WinIniPfad(), kWinIniSektion, m_variable);
    }
}

// ---------------------------------------------------------------- placeholders

QString KonfigVar::pathDefaultEintragen(const QString& sPath) const
{
    QString s = sPath;
    qsizetype pos = 0;
    int ersetzt = 0;
    for (;;) {
        const qsizetype a = s.indexOf(u'$', pos);
        if (a < 0)
            break;
        const qsizetype b = s.indexOf(u'$', a + 1);
        if (b < 0)
            break;
        pos = a + 1;
        if (b == a + 1)
            continue;
        const QString name = s.mid(a + 1, b - a - 1);
        if (!m_variablen || !m_variablen->HasKey(name))
            continue;   // unknown placeholders stay in the text
        if (++ersetzt > MaxPlatzhalter)
            throw Fehler::allgemein(QStringLiteral("Der Platzhalter $%1$ verweist auf sich selbst").arg(name));
        const QString ersatz = eintragText(name);
        qsizetype start = a;
        qsizetype ende = b + 1;
        if (start > 0 && IstPfadtrenner(s[start - 1]) && !ersatz.isEmpty() && IstPfadtrenner(ersatz.front()))
            --start;
        if (ende < s.size() && IstPfadtrenner(s[ende]) && !ersatz.isEmpty() && IstPfadtrenner(ersatz.back()))
            ++ende;
        s.replace(start, ende - start, ersatz);
    }
    return s;
}

} // namespace stammlader
