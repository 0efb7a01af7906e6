#include "Katalog.h"

#include "ServerFehler.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <map>

namespace stammlader::objektserver {

namespace {

struct TypName {
    const char* name;
    FeldTyp typ;
};
constexpr TypName typNamen[] = {
    {"String", FeldTyp::String},         {"Long", FeldTyp::Long},           {"Double", FeldTyp::Double},
    {"Date", FeldTyp::Date},             {"Byte", FeldTyp::Byte},           {"Boolean", FeldTyp::Boolean},
    {"ListeString", FeldTyp::ListeString}, {"ListeLong", FeldTyp::ListeLong}, {"ListeByte", FeldTyp::ListeByte},
};

[[noreturn]] void katalogFehler(const QString& text)
{
    throw serverFehler(ServerFehlernummer::Allgemein, QStringLiteral("Klassenkatalog: ") + text);
}

FeldDef feld(const char* name, FeldTyp typ) { return FeldDef{QString::fromUtf8(name), typ, {}, {}}; }

FeldDef feldAusJson(const QJsonValue& wert, const QString& klasse)
{
    const QJsonObject o = wert.toObject();
    FeldDef f;
    f.name = o.value(QLatin1String("name")).toString();
    if (!gültigerName(f.name))
        katalogFehler(QStringLiteral("ungültiger Feldname '%1' in der Klasse '%2'").arg(f.name, klasse));
    const QString typ = o.value(QLatin1String("typ")).toString(QStringLiteral("String"));
    bool gefunden = false;
    for (const auto& t : typNamen) {
        if (typ.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            f.typ = t.typ;
            gefunden = true;
        }
    }
    if (!gefunden) {
        if (!gültigerName(typ))
            katalogFehler(QStringLiteral("ungültiger Typ '%1' des Feldes '%2'").arg(typ, f.name));
        f.typ = FeldTyp::Verweis;
        f.ziel = typ;
    }
    const QJsonArray werte = o.value(QLatin1String("werte")).toArray();
    for (const QJsonValue& w : werte) {
        const QJsonArray paar = w.toArray();
        if (paar.size() != 2)
            katalogFehler(QStringLiteral("ein Eintrag der Werteliste des Feldes '%1' ist kein Paar").arg(f.name));
        const QJsonValue g = paar.at(0);
        ListenWert lw;
        lw.gespeichert = g.isDouble() ? QString::number(qint64(g.toDouble())) : g.toString();
        lw.text = paar.at(1).toString();
        f.werte.push_back(lw);
    }
    return f;
}

void feldHinzufügen(std::vector<FeldDef>& felder, FeldDef neu)
{
    for (const FeldDef& f : felder)
        if (f.name.compare(neu.name, Qt::CaseInsensitive) == 0)
            return;
    felder.push_back(std::move(neu));
}

} // namespace

QString FeldDef::typName() const
{
    if (typ == FeldTyp::Verweis)
        return ziel;
    for (const auto& t : typNamen)
        if (t.typ == typ)
            return QLatin1String(t.name);
    return {};
}

bool FeldDef::istGanzzahl() const
{
    switch (typ) {
    case FeldTyp::Long:
    case FeldTyp::Byte:
    case FeldTyp::Boolean:
    case FeldTyp::ListeLong:
    case FeldTyp::ListeByte:
    case FeldTyp::Verweis:
        return true;
    default:
        return false;
    }
}

QString FeldDef::spalte() const { return speichername(name); }

QString KlassenDef::tabelle() const { return speichername(QStringLiteral("k_") + name); }
QString KlassenDef::teilTabelle(const TeilDef& t) const
{
    return speichername(QStringLiteral("t_") + name + QLatin1Char('_') + t.name);
}
QString KlassenDef::kennungsIndex() const { return speichername(QStringLiteral("i_") + name); }
QString KlassenDef::eindeutigIndex() const { return speichername(QStringLiteral("u_") + name); }
QString KlassenDef::teilIndex(const TeilDef& t) const
{
    return speichername(QStringLiteral("i_") + name + QLatin1Char('_') + t.name);
}

const FeldDef* TeilDef::feld(QStringView n) const
{
    for (const FeldDef& f : felder)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const FeldDef* KlassenDef::feld(QStringView n) const
{
    const int i = feldIndex(n);
    return i < 0 ? nullptr : &felder[size_t(i)];
}

int KlassenDef::feldIndex(QStringView n) const
{
    // names almost always come spelled as in the catalogue
    for (size_t i = 0; i < felder.size(); ++i)
        if (felder[i].name == n)
            return int(i);
    for (size_t i = 0; i < felder.size(); ++i)
        if (felder[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TeilDef* KlassenDef::teil(QStringView n) const
{
    for (const TeilDef& t : teile)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

Katalog::Katalog()
{
    auto klasse = [this](const char* name, const char* kreis, QStringList id, std::vector<FeldDef> felder) {
        auto k = std::make_shared<KlassenDef>();
        k->name = QString::fromUtf8(name);
        k->bezeichnungen = {k->name};
        k->nummernkreis = QString::fromUtf8(kreis);
        k->identifikation = std::move(id);
        k->felder.push_back(feld("Nummer", FeldTyp::Long));
        for (FeldDef& f : felder)
            k->felder.push_back(std::move(f));
        m_klassen.push_back(k);
        return k;
    };
    const QString kennung = QStringLiteral("Kennung");
    klasse("NummernkreisTyp", "", {kennung}, {feld("Kennung", FeldTyp::String), feld("Zähler", FeldTyp::Long)});
    klasse("ImportProtokoll", "IMPROT", {QStringLiteral("Datei")},
           {feld("Datei", FeldTyp::String), feld("Revision", FeldTyp::String), feld("Status", FeldTyp::String),
            feld("SammelDatei", FeldTyp::Boolean), feld("ZeitpunktStart", FeldTyp::Date),
            feld("ZeitpunktEnde", FeldTyp::Date), feld("Eingelesen", FeldTyp::Long),
            feld("Geaendert", FeldTyp::Long), feld("Angelegt", FeldTyp::Long), feld("Prüfsumme", FeldTyp::String),
            feld("Benutzer", FeldTyp::String), feld("Rechner", FeldTyp::String),
            feld("Programmversion", FeldTyp::String), feld("DauerMs", FeldTyp::Long),
            feld("Dateigroesse", FeldTyp::Double), feld("Dateizeit", FeldTyp::Date),
            feld("NeuEinlesen", FeldTyp::Boolean), feld("NeuEinlesenVon", FeldTyp::String)});
    auto einstellung = klasse("EinstellungsTyp", "EINSTELLUNGSTYP", {kennung},
                              {feld("Kennung", FeldTyp::String), feld("Beschreibung", FeldTyp::String),
                               feld("DatenTyp", FeldTyp::Long)});
    einstellung->teile.push_back(TeilDef{QStringLiteral("Einstellungen"),
                                         {feld("LfdNr", FeldTyp::String), feld("Reihenfolge", FeldTyp::String),
                                          feld("Wert", FeldTyp::String)}});
    klasse("ObjektTyp", "OBJEKTTYP", {QStringLiteral("Bezeichnung")},
           {feld("Bezeichnung", FeldTyp::String), feld("KlassenName", FeldTyp::String)});
    klasse("Dauerauftrag", "DAUERAUFTRAG", {kennung},
           {feld("Kennung", FeldTyp::String), feld("StartZeitpunkt", FeldTyp::Date),
            feld("LetzterZeitpunkt", FeldTyp::Date)});
    klasse("Verfahren", "VERFAHREN", {kennung},
           {feld("Kennung", FeldTyp::String), feld("Bezeichnung", FeldTyp::String),
            feld("Übersetzt", FeldTyp::Boolean), feld("ÜbersetztAm", FeldTyp::Date)});
}

void Katalog::hinzufügen(const QByteArray& json)
{
    QJsonParseError fehler;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &fehler);
    if (doc.isNull())
        katalogFehler(QStringLiteral("kein gültiges JSON (%1 bei Zeichen %2)")
                          .arg(fehler.errorString())
                          .arg(fehler.offset));
    if (!doc.isObject() || !doc.object().value(QLatin1String("klassen")).isArray())
        katalogFehler(QStringLiteral("es fehlt die Liste \"klassen\""));
    const QJsonArray klassen = doc.object().value(QLatin1String("klassen")).toArray();
    for (const QJsonValue& kv : klassen) {
        const QJsonObject o = kv.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        if (!gültigerName(name))
            katalogFehler(QStringLiteral("ungültiger Klassenname '%1'").arg(name));
        std::shared_ptr<KlassenDef> k;
        for (auto& vorhanden : m_klassen)
            if (vorhanden->name.compare(name, Qt::CaseInsensitive) == 0)
                k = vorhanden;
        if (!k) {
            k = std::make_shared<KlassenDef>();
            k->name = name;
            k->nummernkreis = o.value(QLatin1String("nummernkreis")).toString(name.toUpper());
            k->felder.push_back(feld("Nummer", FeldTyp::Long));
            m_klassen.push_back(k);
        }
        for (const QJsonValue& b : o.value(QLatin1String("bezeichnungen")).toArray())
            if (!k->bezeichnungen.contains(b.toString(), Qt::CaseInsensitive))
                k->bezeichnungen.append(b.toString());
        if (!k->bezeichnungen.contains(k->name, Qt::CaseInsensitive))
            k->bezeichnungen.prepend(k->name);
        for (const QJsonValue& f : o.value(QLatin1String("felder")).toArray())
            feldHinzufügen(k->felder, feldAusJson(f, name));
        if (o.contains(QLatin1String("identifikation"))) {
            k->identifikation.clear();
            for (const QJsonValue& i : o.value(QLatin1String("identifikation")).toArray())
                k->identifikation.append(i.toString());
        }
        if (o.contains(QLatin1String("eindeutig")))
            k->eindeutig = o.value(QLatin1String("eindeutig")).toBool();
        for (const QJsonValue& tv : o.value(QLatin1String("teile")).toArray()) {
            const QJsonObject to = tv.toObject();
            const QString tname = to.value(QLatin1String("name")).toString();
            if (!gültigerName(tname))
                katalogFehler(QStringLiteral("ungültiger Teilname '%1' in der Klasse '%2'").arg(tname, name));
            TeilDef* teil = nullptr;
            for (TeilDef& t : k->teile)
                if (t.name.compare(tname, Qt::CaseInsensitive) == 0)
                    teil = &t;
            if (!teil) {
                k->teile.push_back(TeilDef{tname, {}});
                teil = &k->teile.back();
            }
            for (const QJsonValue& f : to.value(QLatin1String("felder")).toArray()) {
                FeldDef fd = feldAusJson(f, name);
                if (fd.name.compare(QLatin1String("Besitzer"), Qt::CaseInsensitive) == 0
                    || fd.name.compare(QLatin1String("Position"), Qt::CaseInsensitive) == 0)
                    katalogFehler(QStringLiteral("der Feldname '%1' ist den Teilen vorbehalten").arg(fd.name));
                feldHinzufügen(teil->felder, std::move(fd));
            }
        }
    }
    prüfen();
}

void Katalog::prüfen() const
{
    for (const auto& k : m_klassen) {
        for (const QString& id : k->identifikation)
            if (!k->feld(id))
                katalogFehler(QStringLiteral("das Identifikationsfeld '%1' fehlt in der Klasse '%2'").arg(id, k->name));
        for (const FeldDef& f : k->felder)
            if (f.typ == FeldTyp::Verweis && !klasse(f.ziel))
                katalogFehler(QStringLiteral("das Feld '%1' der Klasse '%2' verweist auf die unbekannte Klasse '%3'")
                                  .arg(f.name, k->name, f.ziel));
        for (const TeilDef& t : k->teile)
            for (const FeldDef& f : t.felder)
                if (f.typ == FeldTyp::Verweis && !klasse(f.ziel))
                    katalogFehler(QStringLiteral("das Feld '%1' des Teils '%2' verweist auf die unbekannte Klasse '%3'")
                                      .arg(f.name, t.name, f.ziel));
    }
}

const KlassenDef* Katalog::klasse(const QString& name) const
{
    for (const auto& k : m_klassen)
        if (k->name.compare(name, Qt::CaseInsensitive) == 0)
            return k.get();
    return nullptr;
}

bool gültigerName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ok = c.isLetter() || c == QLatin1Char('_') || (i > 0 && c.isDigit());
        if (!ok)
            return false;
    }
    return true;
}

QString bezeichner(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

QString speichername(const QString& name)
{
    // three bytes at most per UTF-16 unit: short names need no encoding
    if (name.size() * 3 <= MaxNamenBytes)
        return name;
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= MaxNamenBytes)
        return name;
    const QByteArray streuwert = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(8);
    const int platz = MaxNamenBytes - 1 - int(streuwert.size());
    QString kopf;
    int bytes = 0;
    for (int i = 0; i < name.size();) {
        const int länge = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const int zeichenBytes = int(name.mid(i, länge).toUtf8().size());
        if (bytes + zeichenBytes > platz)
            break;
        kopf += name.mid(i, länge);
        bytes += zeichenBytes;
        i += länge;
    }
    return kopf + QLatin1Char('_') + QString::fromLatin1(streuwert);
}

void Katalog::namenPrüfen() const
{
    // by the name in lower case: what carries it
    std::map<QString, QString> relationen;
    auto eintragen = [](std::map<QString, QString>& namen, const QString& name, const QString& träger) {
        const auto [it, neu] = namen.emplace(name.toLower(), träger);
        if (!neu && it->second != träger)
            katalogFehler(QStringLiteral("%1 und %2 ergeben in der Datenbank denselben Namen '%3'")
                              .arg(it->second, träger, name));
    };
    eintragen(relationen, QStringLiteral("meta"), QStringLiteral("die Tabelle 'meta'"));
    eintragen(relationen, QStringLiteral("katalog"), QStringLiteral("die Tabelle 'katalog'"));
    eintragen(relationen, QStringLiteral("i_ImportProtokoll_Zeit"), QStringLiteral("der Zeitindex des Importprotokolls"));
    for (const auto& k : m_klassen) {
        const QString klasse = QStringLiteral("der Klasse '%1'").arg(k->name);
        eintragen(relationen, k->tabelle(), QStringLiteral("die Tabelle ") + klasse);
        if (!k->identifikation.isEmpty())
            eintragen(relationen, k->kennungsIndex(), QStringLiteral("der Identifikationsindex ") + klasse);
        if (!k->identifikation.isEmpty() && k->eindeutig)
            eintragen(relationen, k->eindeutigIndex(), QStringLiteral("der eindeutige Index ") + klasse);
        std::map<QString, QString> spalten;
        for (const FeldDef& f : k->felder)
            eintragen(spalten, f.spalte(), QStringLiteral("das Feld '%1' ").arg(f.name) + klasse);
        for (const TeilDef& t : k->teile) {
            const QString teil = QStringLiteral("des Teils '%1' ").arg(t.name) + klasse;
            eintragen(relationen, k->teilTabelle(t), QStringLiteral("die Tabelle ") + teil);
            eintragen(relationen, k->teilIndex(t), QStringLiteral("der Index ") + teil);
            std::map<QString, QString> teilSpalten;
            eintragen(teilSpalten, QStringLiteral("Besitzer"), QStringLiteral("die Spalte 'Besitzer' ") + teil);
            eintragen(teilSpalten, QStringLiteral("Position"), QStringLiteral("die Spalte 'Position' ") + teil);
            for (const FeldDef& f : t.felder)
                eintragen(teilSpalten, f.spalte(), QStringLiteral("das Feld '%1' ").arg(f.name) + teil);
        }
    }
}

} // namespace stammlader::objektserver
