#include "Wert.h"

#include "Datum.h"
#include "Fehler.h"
#include "Gebietsschema.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace stammlader {

Objekt::~Objekt() = default;
QString Objekt::VarString() const { throw Fehler::nichtUnterstützt(); }
QString Objekt::VarStringMitCrLf() const { throw Fehler::nichtUnterstützt(); }

namespace {

// "%.*G" picks the exponent form exactly where the platform's default text
// form does (exponent below -4 or at least the digit count).
QString gleitkommaText(double d, int stellen, const Gebietsschema& g)
{
    if (d == 0)
        return QStringLiteral("0");
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.*G", stellen, d);
    QString s = QString::fromLatin1(puffer);
    // %G keeps two exponent digits at least; "E+015" never occurs on this libc.
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    QString mantisse = e < 0 ? s : s.left(e);
    const QString exponent = e < 0 ? QString() : s.mid(e);
    if (mantisse.contains(QLatin1Char('.'))) {
        while (mantisse.endsWith(QLatin1Char('0')))
            mantisse.chop(1);
        if (mantisse.endsWith(QLatin1Char('.')))
            mantisse.chop(1);
    }
    mantisse.replace(QLatin1Char('.'), g.dezimaltrenner);
    return mantisse + exponent;
}

QString währungText(qint64 z, const Gebietsschema& g)
{
    const bool negativ = z < 0;
    const quint64 betrag = negativ ? quint64(0) - quint64(z) : quint64(z);
    QString s = QString::number(betrag / 10000);
    quint64 rest = betrag % 10000;
    if (rest) {
        QString bruch = QStringLiteral("%1").arg(rest, 4, 10, QLatin1Char('0'));
        while (bruch.endsWith(QLatin1Char('0')))
            bruch.chop(1);
        s += g.dezimaltrenner + bruch;
    }
    return negativ ? QLatin1Char('-') + s : s;
}

QString datumText(double tage, const Gebietsschema& g)
{
    const QDateTime dt = DatumZuDateTime(tage);
    const bool ohneDatum = dt.date() == QDate(1899, 12, 30);
    const bool ohneZeit = dt.time() == QTime(0, 0);
    if (ohneDatum && !ohneZeit)
        return g.locale.toString(dt.time(), g.zeit);
    const QString d = g.locale.toString(dt.date(), g.kurzesDatum);
    if (ohneZeit)
        return d;
    return d + QLatin1Char(' ') + g.locale.toString(dt.time(), g.zeit);
}

qint32 runden(double d)
{
    if (std::isnan(d) || d >= 2147483647.5 || d < -2147483648.5)
        throw Fehler::überlauf();
    return qint32(std::nearbyint(d));   // default rounding mode: half to even
}

} // namespace

Wert Wert::null()
{
    Wert w;
    w.m_v = NullTag{};
    return w;
}
Wert Wert::integer(qint16 i)
{
    Wert w;
    w.m_v = Integer16{i};
    return w;
}
Wert Wert::single(float f)
{
    Wert w;
    w.m_v = Single32{f};
    return w;
}
Wert Wert::byte(quint8 b)
{
    Wert w;
    w.m_v = Byte8{b};
    return w;
}

Wert Wert::liste(int untergrenze, int obergrenze, Art elementArt)
{
    WertListe l;
    l.untergrenze = untergrenze;
    l.elementArt = elementArt;
    if (obergrenze >= untergrenze)
        l.elemente.resize(size_t(obergrenze - untergrenze + 1));
    return Wert(std::move(l));
}

Wert Wert::listeAb1(std::vector<Wert> werte, Art elementArt)
{
    WertListe l;
    l.untergrenze = 0;
    l.elementArt = elementArt;
    l.elemente.reserve(werte.size() + 1);
    l.elemente.emplace_back();
    for (auto& w : werte)
        l.elemente.push_back(std::move(w));
    return Wert(std::move(l));
}

Art Wert::art() const
{
    static constexpr Art arten[] = {Art::Leer,     Art::Null, Art::Integer, Art::Long,       Art::Single,
                                    Art::Double,   Art::Currency, Art::Datum, Art::Text,     Art::Objekt,
                                    Art::Fehlercode, Art::Boolean, Art::Byte, Art::Variant};
    if (istListe())
        return listeRef().elementArt;
    return arten[m_v.index()];
}

int Wert::artCode() const
{
    return istListe() ? ListenBit + int(listeRef().elementArt) : int(art());
}

bool Wert::istZahl() const
{
    return std::holds_alternative<Integer16>(m_v) || std::holds_alternative<qint32>(m_v)
        || std::holds_alternative<Single32>(m_v) || std::holds_alternative<double>(m_v)
        || std::holds_alternative<Währung>(m_v) || std::holds_alternative<Byte8>(m_v);
}

QString Wert::text() const { return text(Gebietsschema::Benutzer); }

QString Wert::text(int lcid) const
{
    // Texts and whole numbers need no locale; looking it up costs an
    // environment lookup, so only the kinds that format ask for it.
    struct Besucher {
        int lcid;
        const Gebietsschema& g() const { return Gebietsschema::nachId(lcid); }
        QString operator()(std::monostate) const { return {}; }
        QString operator()(NullTag) const { throw Fehler::nullVerwendung(); }
        QString operator()(Integer16 i) const { return QString::number(i.v); }
        QString operator()(qint32 i) const { return QString::number(i); }
        QString operator()(Single32 f) const { return gleitkommaText(f.v, 7, g()); }
        QString operator()(double d) const { return gleitkommaText(d, 15, g()); }
        QString operator()(Währung w) const { return währungText(w.zehntausendstel, g()); }
        QString operator()(Datumswert d) const { return datumText(d.tage, g()); }
        QString operator()(const QString& s) const { return s; }
        QString operator()(const std::shared_ptr<Objekt>&) const { throw Fehler::typen(); }
        QString operator()(Fehlercode f) const { return QStringLiteral("Fehler %1").arg(f.code); }
        QString operator()(bool b) const { return b ? g().wahr : g().falsch; }
        QString operator()(Byte8 b) const { return QString::number(b.v); }
        QString operator()(const WertListe&) const { throw Fehler::typen(); }
    };
    return std::visit(Besucher{lcid}, m_v);
}

const QString& Wert::textRef() const
{
    if (const auto* s = std::get_if<QString>(&m_v))
        return *s;
    throw Fehler::typen();
}

QString Wert::textNehmen()
{
    QString t;
    if (auto* s = std::get_if<QString>(&m_v))
        t = std::move(*s);
    m_v = std::monostate();
    return t;
}

bool Wert::boolean() const
{
    if (const auto* b = std::get_if<bool>(&m_v))
        return *b;
    if (istLeer())
        return false;
    if (istZahl() || std::holds_alternative<Datumswert>(m_v))
        return alsDouble() != 0;
    if (istNull())
        throw Fehler::nullVerwendung();
    throw Fehler::typen();
}

double Wert::alsDouble() const
{
    struct Besucher {
        double operator()(std::monostate) const { return 0; }
        double operator()(NullTag) const { throw Fehler::nullVerwendung(); }
        double operator()(Integer16 i) const { return i.v; }
        double operator()(qint32 i) const { return i; }
        double operator()(Single32 f) const { return f.v; }
        double operator()(double d) const { return d; }
        double operator()(Währung w) const { return double(w.zehntausendstel) / 10000.0; }
        double operator()(Datumswert d) const { return d.tage; }
        double operator()(const QString&) const { throw Fehler::typen(); }
        double operator()(const std::shared_ptr<Objekt>&) const { throw Fehler::typen(); }
        double operator()(Fehlercode) const { throw Fehler::typen(); }
        double operator()(bool b) const { return b ? -1 : 0; }
        double operator()(Byte8 b) const { return b.v; }
        double operator()(const WertListe&) const { throw Fehler::typen(); }
    };
    return std::visit(Besucher{}, m_v);
}

qint32 Wert::alsLong() const
{
    if (const auto* i = std::get_if<qint32>(&m_v))
        return *i;
    if (const auto* w = std::get_if<Währung>(&m_v)) {
        // half to even on the exact fixed-point value
        qint64 ganz = w->zehntausendstel / 10000;
        const qint64 rest = w->zehntausendstel % 10000;
        if (rest > 5000 || (rest == 5000 && (ganz & 1)))
            ++ganz;
        else if (rest < -5000 || (rest == -5000 && (ganz & 1)))
            --ganz;
        if (ganz > std::numeric_limits<qint32>::max() || ganz < std::numeric_limits<qint32>::min())
            throw Fehler::überlauf();
        return qint32(ganz);
    }
    return runden(alsDouble());
}

qint64 Wert::währungRoh() const
{
    if (const auto* w = std::get_if<Währung>(&m_v))
        return w->zehntausendstel;
    throw Fehler::typen();
}

double Wert::datumRoh() const
{
    if (const auto* d = std::get_if<Datumswert>(&m_v))
        return d->tage;
    throw Fehler::typen();
}

qint32 Wert::fehlercodeRoh() const
{
    if (const auto* f = std::get_if<Fehlercode>(&m_v))
        return f->code;
    throw Fehler::typen();
}

std::shared_ptr<Objekt> Wert::objekt() const
{
    if (const auto* o = std::get_if<std::shared_ptr<Objekt>>(&m_v))
        return *o;
    throw Fehler::typen();
}

const WertListe& Wert::listeRef() const
{
    if (const auto* l = std::get_if<WertListe>(&m_v))
        return *l;
    throw Fehler::typen();
}

WertListe& Wert::listeRef()
{
    if (auto* l = std::get_if<WertListe>(&m_v))
        return *l;
    throw Fehler::typen();
}

int Wert::untergrenze() const { return listeRef().untergrenze; }

int Wert::obergrenze() const
{
    const WertListe& l = listeRef();
    return l.untergrenze + int(l.elemente.size()) - 1;
}

const Wert& Wert::operator[](int index) const
{
    const WertListe& l = listeRef();
    const qint64 i = qint64(index) - l.untergrenze;
    if (i < 0 || i >= qint64(l.elemente.size()))
        throw Fehler::index();
    return l.elemente[size_t(i)];
}

Wert& Wert::operator[](int index)
{
    WertListe& l = listeRef();
    const qint64 i = qint64(index) - l.untergrenze;
    if (i < 0 || i >= qint64(l.elemente.size()))
        throw Fehler::index();
    return l.elemente[size_t(i)];
}

void Wert::setzeObergrenze(int obergrenze)
{
    WertListe& l = listeRef();
    const qint64 n = qint64(obergrenze) - l.untergrenze + 1;
    l.elemente.resize(size_t(n < 0 ? 0 : n));
}

bool operator==(const WertListe& a, const WertListe& b)
{
    return a.untergrenze == b.untergrenze && a.elementArt == b.elementArt && a.elemente == b.elemente;
}

bool operator==(const Wert& a, const Wert& b) { return a.m_v == b.m_v; }

bool IstNichtAngegeben(const Wert& w)
{
    if (w.istLeer())
        return true;
    return w.art() == Art::Fehlercode && !w.istListe() && w.fehlercodeRoh() == Fehlernummer::ArgumentFehlt;
}

} // namespace stammlader
