#include "Verbindungsangabe.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <set>

namespace stammlader {

namespace {

const QString Maske = QStringLiteral("***");

// libpq's keywords; a quoted keyword in its reasons tells which setting is wrong.
const std::set<QByteArray>& Schlüsselwörter()
{
    static const std::set<QByteArray> wörter = [] {
        std::set<QByteArray> w;
        PQconninfoOption* vorgaben = PQconndefaults();
        for (PQconninfoOption* o = vorgaben; o && o->keyword; ++o)
            w.insert(QByteArray(o->keyword));
        PQconninfoFree(vorgaben);
        return w;
    }();
    return wörter;
}

// libpq's reasons quote the text they stumbled on, which may be a password:
// only keywords and single characters stay.
QString GrundOhneText(const QString& grund)
{
    static const QRegularExpression zitat(QStringLiteral("\"([^\"]*)\""));
    QString aus;
    qsizetype bis = 0;
    for (auto it = zitat.globalMatch(grund); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inhalt = m.captured(1);
        const bool bleibt = inhalt.size() <= 1 || Schlüsselwörter().count(inhalt.toUtf8()) > 0;
        aus += grund.mid(bis, m.capturedStart() - bis) + QLatin1Char('"') + (bleibt ? inhalt : QStringLiteral("…"))
               + QLatin1Char('"');
        bis = m.capturedEnd();
    }
    return (aus + grund.mid(bis)).trimmed();
}

bool IstGeheimerName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return IstGeheimerSchlüssel(n.toUtf8()) || n == QLatin1String("passwort") || n == QLatin1String("pwd");
}

// Every secret that libpq reads from the text is the mask itself.
bool NurMasken(const QString& text)
{
    const Verbindungsangabe a = VerbindungsangabeLesen(text);
    if (!a.gültig())
        return false;
    for (const auto& [schlüssel, wert] : a.einstellungen)
        if (IstGeheimerSchlüssel(schlüssel) && wert != Maske)
            return false;
    return true;
}

struct Stelle {
    qsizetype anfang;
    qsizetype ende;
};

QString Verdecken(const QString& text, const std::vector<Stelle>& stellen)
{
    QString aus;
    qsizetype bis = 0;
    for (const Stelle& s : stellen) {
        aus += text.mid(bis, s.anfang - bis) + Maske;
        bis = s.ende;
    }
    return aus + text.mid(bis);
}

// A postgresql:// address from anfang to ende: the password of its user part
// and the values of secret query parameters. An address libpq then still
// reads a secret from, or cannot read at all while it may hold one, is
// hidden after its scheme.
void AdresseVerbergen(const QString& text, qsizetype schema, qsizetype anfang, qsizetype ende,
                      std::vector<Stelle>& stellen)
{
    std::vector<Stelle> eigene;
    // the user part ends at the first "@" before any "/", as libpq reads it
    qsizetype at = anfang;
    while (at < ende && text[at] != u'@' && text[at] != u'/')
        ++at;
    qsizetype weiter = anfang;
    if (at < ende && text[at] == u'@') {
        const qsizetype doppelpunkt = text.indexOf(QLatin1Char(':'), anfang);
        if (doppelpunkt >= 0 && doppelpunkt < at)
            eigene.push_back({doppelpunkt + 1, at});
        weiter = at + 1;
    }
    const qsizetype frage = text.indexOf(QLatin1Char('?'), weiter);
    if (frage >= 0 && frage < ende) {
        for (qsizetype teil = frage + 1; teil < ende;) {
            qsizetype schluss = text.indexOf(QLatin1Char('&'), teil);
            if (schluss < 0 || schluss > ende)
                schluss = ende;
            const qsizetype gleich = text.indexOf(QLatin1Char('='), teil);
            if (gleich >= 0 && gleich < schluss
                && IstGeheimerName(QUrl::fromPercentEncoding(text.mid(teil, gleich - teil).toUtf8())))
                eigene.push_back({gleich + 1, schluss});
            teil = schluss + 1;
        }
    }
    const QString adresse = text.mid(schema, ende - schema);
    std::vector<Stelle> relativ;
    for (const Stelle& s : eigene)
        relativ.push_back({s.anfang - schema, s.ende - schema});
    if (NurMasken(Verdecken(adresse, relativ))) {
        stellen.insert(stellen.end(), eigene.begin(), eigene.end());
        return;
    }
    const QString rest = text.mid(anfang, ende - anfang);
    if (!eigene.empty() || rest.contains(QLatin1Char('@')) || rest.contains(QLatin1String("pass"), Qt::CaseInsensitive)
        || rest.contains(QLatin1String("pwd"), Qt::CaseInsensitive))
        stellen.push_back({anfang, ende});
}

// "keyword = value" settings from anfang to ende, read by libpq's rules: a
// value in quotes with backslash escapes, or up to the next blank.
void EinstellungenVerbergen(const QString& text, qsizetype anfang, qsizetype ende, std::vector<Stelle>& stellen)
{
    static const QRegularExpression schlüssel(QStringLiteral("\\b((?:ssl)?password|passwort|pwd)\\s*=\\s*"),
                                              QRegularExpression::CaseInsensitiveOption);
    qsizetype bis = anfang;
    for (auto it = schlüssel.globalMatch(text.left(ende), anfang); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < bis)
            continue;
        const qsizetype wert = m.capturedEnd();
        qsizetype schluss = wert;
        bool offen = false;
        if (schluss < ende && text[schluss] == u'\'') {
            for (++schluss; schluss < ende && text[schluss] != u'\''; ++schluss)
                if (text[schluss] == u'\\')
                    ++schluss;
            offen = schluss >= ende;
            ++schluss;
        } else {
            for (; schluss < ende && !text[schluss].isSpace(); ++schluss)
                if (text[schluss] == u'\\')
                    ++schluss;
        }
        schluss = std::min(schluss, ende);
        // what libpq would not read the same way goes whole
        if (offen || !VerbindungsangabeLesen(QStringLiteral("password=") + text.mid(wert, schluss - wert)).gültig())
            schluss = ende;
        stellen.push_back({wert, schluss});
        bis = schluss;
    }
}

std::vector<Stelle> GeheimeStellen(const QString& text)
{
    std::vector<Stelle> stellen;
    if (!text.contains(QLatin1String("://")) && !text.contains(QLatin1String("pass"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("pwd"), Qt::CaseInsensitive))
        return stellen;
    // libpq's addresses hold no blanks
    static const QRegularExpression adresse(QStringLiteral("postgres(?:ql)?://(\\S*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype bis = 0;
    for (auto it = adresse.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        EinstellungenVerbergen(text, bis, m.capturedStart(), stellen);
        AdresseVerbergen(text, m.capturedStart(), m.capturedStart(1), m.capturedEnd(1), stellen);
        bis = m.capturedEnd();
    }
    EinstellungenVerbergen(text, bis, text.size(), stellen);
    return stellen;
}

} // namespace

bool Verbindungsangabe::hat(const char* schlüssel) const
{
    for (const auto& e : einstellungen)
        if (e.first == schlüssel)
            return true;
    return false;
}

QString Verbindungsangabe::wert(const char* schlüssel) const
{
    for (const auto& e : einstellungen)
        if (e.first == schlüssel)
            return e.second;
    return QString();
}

Verbindungsangabe VerbindungsangabeLesen(const QString& text)
{
    Verbindungsangabe a;
    char* grund = nullptr;
    PQconninfoOption* optionen = PQconninfoParse(text.toUtf8().constData(), &grund);
    if (!optionen) {
        a.fehler = grund ? GrundOhneText(QString::fromUtf8(grund)) : QStringLiteral("kein Speicher");
        if (a.fehler.isEmpty())
            a.fehler = QStringLiteral("unlesbar");
        PQfreemem(grund);
        return a;
    }
    for (PQconninfoOption* o = optionen; o->keyword; ++o)
        if (o->val && *o->val)
            a.einstellungen.emplace_back(QByteArray(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(optionen);
    return a;
}

bool IstGeheimerSchlüssel(const QByteArray& schlüssel)
{
    return schlüssel == "password" || schlüssel == "sslpassword";
}

QString VerbindungOhneGeheimnis(const QString& text)
{
    const Verbindungsangabe a = VerbindungsangabeLesen(text);
    if (!a.gültig())
        return QStringLiteral("(ungültige Verbindungsangabe)");
    QStringList teile;
    for (const auto& [schlüssel, wert] : a.einstellungen)
        if (!IstGeheimerSchlüssel(schlüssel))
            teile << QString::fromUtf8(schlüssel) + QLatin1Char('=') + wert;
    return teile.join(QLatin1Char(' '));
}

QString GeheimnisseVerbergen(const QString& text) { return Verdecken(text, GeheimeStellen(text)); }

QStringList GeheimnisseVerbergen(const QStringList& argumente)
{
    // together, as the program joins them, so a value split by the shell is found whole
    const QString zeile = argumente.join(QLatin1Char(' '));
    const std::vector<Stelle> stellen = GeheimeStellen(zeile);
    QStringList aus;
    qsizetype anfang = 0;
    for (const QString& argument : argumente) {
        const qsizetype ende = anfang + argument.size();
        std::vector<Stelle> eigene;
        for (const Stelle& s : stellen)
            if (s.anfang < ende && s.ende > anfang)
                eigene.push_back({std::max(s.anfang, anfang) - anfang, std::min(s.ende, ende) - anfang});
        aus << Verdecken(argument, eigene);
        anfang = ende + 1;
    }
    return aus;
}

} // namespace stammlader
