#include "ServerKlassenObjekt.h"

#include "ServerFehler.h"
#include "Sitzungshilfen.h"
#include "Text.h"

namespace stammlader::objektserver {

using namespace sitzung;

namespace {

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

QString ServerKlassenObjekt::ort(const TeilDef* teil) const
{
    return teil ? QStringLiteral("im Teil '%1' der Klasse '%2'").arg(teil->name, m_klasse.name)
                : QStringLiteral("der Klasse '%1'").arg(m_klasse.name);
}

SqlWert ServerKlassenObjekt::feldWert(const FeldDef& f, QStringView text, const TeilDef* teil) const
{
    auto ungültig = [&]() -> SqlWert {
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
        return ungültig();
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
        return ungültig();
    case FeldTyp::Long:
        if (auto n = GanzzahlLesen(text); n && *n >= INT32_MIN && *n <= INT32_MAX)
            return *n;
        return ungültig();
    default:
        if (auto v = TextAlsSpaltenwert(f, text))
            return *v;
        return ungültig();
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
    bool überspringen = false;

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
            überspringen = nurNeu && !neu;
            if (überspringen)
                continue;
            if (teile.empty())
                teile = m_teile;
            if (!teile[teilIndex])
                teile[teilIndex].emplace();   // replaces the stored rows of the part
            teile[teilIndex]->emplace_back(teil->felder.size());
            continue;
        }
        if (teil && überspringen)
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
        m_änderungen[index] = std::move(wert);
    if (!teile.empty())
        m_teile = std::move(teile);
}

} // namespace stammlader::objektserver
