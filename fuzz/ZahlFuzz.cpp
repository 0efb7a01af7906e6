// Numbers and dates from script and configuration text: whatever reads must
// print in a form that reads back to the same value.
#include "FuzzHilfe.h"

#include "Fehler.h"
#include "Umwandlung.h"
#include "Wert.h"
#include "ZahlLesen.h"

#include <QDateTime>

#include <cmath>

using namespace stammlader;

namespace {

void zahl(const QString& text)
{
    Währung w{};
    try {
        w = ZahlLesen(text);
    } catch (const Fehler&) {
        return;   // overflow is the one error it may raise
    }
    for (int lcid : {Locale::Benutzer, Locale::Neutral, Locale::Deutsch}) {
        const QString gedruckt = Wert(w).text(lcid);
        Währung wieder{};
        try {
            wieder = ZahlLesen(gedruckt);
        } catch (const Fehler& f) {
            PRUEFEN(false, QStringLiteral("'%1' -> '%2': %3").arg(text, gedruckt, f.text()));
        }
        PRUEFEN(wieder == w, QStringLiteral("'%1' -> %2 -> '%3' -> %4")
                                 .arg(text).arg(w.zehntausendstel).arg(gedruckt).arg(wieder.zehntausendstel));
    }
}

void gleitkomma(const QString& text)
{
    Wert ziel;
    if (!UmwandlungVersuchen(Wert(text), 5, Locale::Neutral, ziel))
        return;
    const double d = ziel.alsDouble();
    if (!std::isfinite(d))
        return;
    const QString gedruckt = ziel.text(Locale::Neutral);
    Wert wieder;
    PRUEFEN(UmwandlungVersuchen(Wert(gedruckt), 5, Locale::Neutral, wieder),
            QStringLiteral("'%1' -> '%2' reads no more").arg(text, gedruckt));
    // the text form keeps 15 significant digits
    const double w = wieder.alsDouble();
    PRUEFEN(std::abs(w - d) <= std::abs(d) * 1e-14 || (d == 0 && std::abs(w) < 1e-300),
            QStringLiteral("'%1' -> '%2' -> %3 instead of %4").arg(text, gedruckt).arg(w, 0, 'g', 17).arg(d, 0, 'g', 17));
}

void datum(const QString& text)
{
    // per locale; the reading that prefers the later of two locales is not
    // meant to read its own print back
    for (int lcid : {Locale::Deutsch, Locale::Neutral}) {
        Wert gelesen;
        if (!UmwandlungVersuchen(Wert(text), 7, lcid, gelesen))
            continue;
        const double d = gelesen.datumRoh();
        if (!std::isfinite(d))
            continue;
        const QString gedruckt = gelesen.text(lcid);
        Wert wieder;
        PRUEFEN(UmwandlungVersuchen(Wert(gedruckt), 7, lcid, wieder),
                QStringLiteral("'%1' -> %2 -> '%3' reads no more").arg(text).arg(d, 0, 'g', 17).arg(gedruckt));
        // the text form shows whole seconds
        PRUEFEN(std::abs(wieder.datumRoh() - d) * 86400.0 < 1.0 + 1e-6,
                QStringLiteral("'%1' -> %2 -> '%3' -> %4").arg(text).arg(d, 0, 'g', 17).arg(gedruckt).arg(wieder.datumRoh(), 0, 'g', 17));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t größe)
{
    if (größe > 256)
        return 0;   // numbers and dates are short; long inputs only slow the search
    const QByteArray roh = Eingabe(daten, größe);
    for (const QString& text : {QString::fromUtf8(roh), QString::fromLatin1(roh)}) {
        zahl(text);
        gleitkomma(text);
        datum(text);
    }
    return 0;
}
