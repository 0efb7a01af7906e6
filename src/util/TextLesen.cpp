#include "TextLesen.h"

#include "Datum.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace stammlader {

namespace {

QStringView OhneRand(QStringView t)
{
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
        t = t.mid(1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t'))
        t.chop(1);
    return t;
}

bool IstZiffer(QChar c) { return c >= u'0' && c <= u'9'; }

int JahrAus(QStringView ziffern)
{
    const int jahr = ziffern.toInt();
    if (ziffern.size() > 2)
        return jahr;
    return jahr < 30 ? 2000 + jahr : 1900 + jahr;
}

} // namespace

std::optional<double> DoubleAusText(QStringView text, const Gebietsschema& g)
{
    const QStringView t = OhneRand(text);
    // Normalised to the C form before the standard reader sees it, so that the
    // grammar stays exactly ours.
    QString c;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        c += t[i++];
    qsizetype ziffern = 0;
    while (i < t.size() && IstZiffer(t[i])) {
        c += t[i++];
        ++ziffern;
    }
    if (i < t.size() && t[i] == g.dezimaltrenner) {
        c += u'.';
        ++i;
        while (i < t.size() && IstZiffer(t[i])) {
            c += t[i++];
            ++ziffern;
        }
    }
    if (ziffern == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        c += u'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            c += t[i++];
        qsizetype exponent = 0;
        while (i < t.size() && IstZiffer(t[i])) {
            c += t[i++];
            ++exponent;
        }
        if (exponent == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(c, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<double> DatumAusText(QStringView text, const Gebietsschema& g)
{
    static const QRegularExpression muster(QStringLiteral(
        R"(^(?:(\d{1,4})[./-](\d{1,2})[./-](\d{1,4}))?)"
        R"((?:(?:^|[ \t]+)(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?[ \t]*([AaPp][Mm])?)?$)"));
    const QStringView t = OhneRand(text);
    if (t.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch m = muster.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const bool mitDatum = m.hasCaptured(1);
    const bool mitZeit = m.hasCaptured(4);
    if (!mitDatum && !mitZeit)
        return std::nullopt;

    int jahr = 1899, monat = 12, tag = 30;
    if (mitDatum) {
        const QStringView a = m.capturedView(1), b = m.capturedView(2), c = m.capturedView(3);
        if (a.size() == 4) {
            jahr = a.toInt();
            monat = b.toInt();
            tag = c.toInt();
        } else {
            jahr = JahrAus(c);
            tag = (g.tagZuerst ? a : b).toInt();
            monat = (g.tagZuerst ? b : a).toInt();
        }
        if (jahr < 100 || jahr > 9999 || !QDate(jahr, monat, tag).isValid())
            return std::nullopt;
    }
    int stunde = 0, minute = 0, sekunde = 0;
    if (mitZeit) {
        stunde = m.capturedView(4).toInt();
        minute = m.capturedView(5).toInt();
        sekunde = m.hasCaptured(6) ? m.capturedView(6).toInt() : 0;
        if (m.hasCaptured(7)) {
            if (stunde < 1 || stunde > 12)
                return std::nullopt;
            const bool nachmittags = m.capturedView(7).front().toUpper() == u'P';
            stunde = stunde % 12 + (nachmittags ? 12 : 0);
        }
        if (stunde > 23 || minute > 59 || sekunde > 59)
            return std::nullopt;
    }
    return DatumAus(jahr, monat, tag, stunde, minute, sekunde);
}

} // namespace stammlader
