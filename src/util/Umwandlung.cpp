#include "Umwandlung.h"

#include "Datum.h"
#include "Fehler.h"
#include "Gebietsschema.h"
#include "TextLesen.h"

#include <cmath>

namespace stammlader {

namespace {

constexpr int ArtDouble = int(Art::Double);
constexpr int ArtDatum = int(Art::Datum);
// The date kind spans the years 100 to 9999.
constexpr double KleinstesDatum = -657434.0;
constexpr double GrößtesDatum = 2958466.0;

std::optional<double> AlsZahl(const Wert& wert)
{
    if (wert.istListe() || wert.istNull() || wert.istText() || wert.istObjekt())
        return std::nullopt;
    const Art art = wert.art();
    if (art == Art::Fehlercode)
        return std::nullopt;
    try {
        return wert.alsDouble();
    } catch (const Fehler&) {
        return std::nullopt;
    }
}

std::optional<double> NachDouble(const Wert& wert, const Gebietsschema& g)
{
    if (wert.istText())
        return DoubleAusText(wert.textRef(), g);
    return AlsZahl(wert);
}

std::optional<double> NachDatum(const Wert& wert, const Gebietsschema& g)
{
    if (wert.istText())
        return DatumAusText(wert.textRef(), g);
    const std::optional<double> d = AlsZahl(wert);
    if (!d || !std::isfinite(*d) || *d <= KleinstesDatum - 1 || *d >= GrößtesDatum)
        return std::nullopt;
    return d;
}

QString TextFürFehler(const Wert& wert)
{
    if (wert.istNull())
        return QStringLiteral("Null");
    try {
        return wert.text();
    } catch (const Fehler&) {
        return {};
    }
}

// Before 1899 the day counts backwards but the fraction forwards, so the
// numbers alone do not order points in time.
bool Später(double a, double b) { return DatumZuDateTime(a) > DatumZuDateTime(b); }

} // namespace

bool UmwandlungVersuchen(const Wert& wert, int zielArt, int locale, Wert& ziel)
{
    const Gebietsschema& g = Gebietsschema::nachId(locale);
    if (zielArt == ArtDouble) {
        if (const auto d = NachDouble(wert, g)) {
            ziel = Wert(*d);
            return true;
        }
    } else if (zielArt == ArtDatum) {
        if (const auto d = NachDatum(wert, g)) {
            ziel = Wert::datum(*d);
            return true;
        }
    }
    return false;
}

int LocaleOderStandard(const Wert& locale)
{
    return IstNichtAngegeben(locale) ? Locale::Benutzer : locale.alsLong();
}

Wert Umwandeln(const Wert& wert, int zielArt, int locale)
{
    Wert ziel;
    if (!UmwandlungVersuchen(wert, zielArt, locale, ziel))
        throw Fehler::allgemein(QStringLiteral("Fehler bei Typumwandlung: >") + TextFürFehler(wert)
                                + QStringLiteral("< in Typ ") + QString::number(zielArt));
    return ziel;
}

QString DezimaltrennerAnpassen(const QString& text, int locale)
{
    const QChar trenner = Gebietsschema::nachId(locale).dezimaltrenner;
    QString t = text;
    if (trenner != u'.')
        t.replace(u'.', trenner);
    if (trenner != u',')
        t.replace(u',', trenner);
    return t;
}

double AlsDouble(const Wert& wert, const Wert& locale)
{
    const int lcid = LocaleOderStandard(locale);
    if (wert.istText())
        return Umwandeln(Wert(DezimaltrennerAnpassen(wert.textRef(), lcid)), ArtDouble, lcid).alsDouble();
    return Umwandeln(wert, ArtDouble, lcid).alsDouble();
}

double AlsDoubleNeutral(const Wert& wert) { return AlsDouble(wert, Wert(Locale::Neutral)); }

bool DatumVersuchen(const Wert& wert, double& datum, const Wert& locale)
{
    int lcid;
    try {
        lcid = LocaleOderStandard(locale);
    } catch (const Fehler&) {
        return false;
    }
    Wert ergebnis;
    if (UmwandlungVersuchen(wert, ArtDatum, lcid, ergebnis)) {
        datum = ergebnis.datumRoh();
        Wert deutsch;
        if (lcid != Locale::Deutsch && UmwandlungVersuchen(wert, ArtDatum, Locale::Deutsch, deutsch)
            && Später(deutsch.datumRoh(), datum))
            datum = deutsch.datumRoh();
        return true;
    }
    if (lcid == Locale::Deutsch)
        return false;
    Wert deutsch;
    const bool ok = UmwandlungVersuchen(wert, ArtDatum, Locale::Deutsch, deutsch);
    datum = ok ? deutsch.datumRoh() : 0;
    return ok;
}

double AlsDatum(const Wert& wert, const Wert& locale)
{
    double datum = 0;
    if (DatumVersuchen(wert, datum, locale))
        return datum;
    return Umwandeln(wert, ArtDatum, LocaleOderStandard(locale)).datumRoh();
}

double AlsDatumNeutral(const Wert& wert) { return AlsDatum(wert, Wert(Locale::Neutral)); }

} // namespace stammlader
