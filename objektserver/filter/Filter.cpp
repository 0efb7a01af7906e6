#include "Filter.h"

#include "FilterParser.h"
#include "ServerFehler.h"
#include "Text.h"

#include <cmath>

namespace stammlader::objektserver {

using namespace filter;

namespace {

// The shape of a clause: its tokens with the literal values left out. Empty
// when a name could be mistaken for the separator.
void formSchlüssel(const std::vector<Token>& tokens, QString& schlüssel)
{
    schlüssel.resize(0);   // keeps the capacity
    for (const Token& t : tokens) {
        schlüssel += QChar(u'a' + int(t.art));
        const bool literal = t.art == Token::Art::Text || t.art == Token::Art::Zahl || t.art == Token::Art::Zeit;
        if (literal)
            continue;
        if (t.text.contains(QChar(0))) {
            schlüssel.resize(0);
            return;
        }
        schlüssel += t.text;
        schlüssel += QChar(0);
    }
}

} // namespace

FilterLeser::FilterLeser(const KlassenDef& klasse) : m_klasse(klasse) {}
FilterLeser::~FilterLeser() = default;

namespace {

// Where the text of a clause's only literal begins, when that literal is a
// text that ends the clause and holds no quote; -1 otherwise.
qsizetype schlussText(const QString& klausel, const std::vector<Token>& tokens,
                      const std::vector<std::pair<int, const FeldDef*>>& literale)
{
    if (literale.size() != 1 || tokens.size() < 2 || literale.front().first != int(tokens.size()) - 2)
        return -1;
    const Token& t = tokens[tokens.size() - 2];
    const qsizetype anfang = t.position + 1;
    if (t.art != Token::Art::Text || klausel.size() < anfang + 1 || !klausel.endsWith(QLatin1Char('\''))
        || QStringView(klausel).mid(anfang, klausel.size() - 1 - anfang).contains(QLatin1Char('\'')))
        return -1;
    return anfang;
}

} // namespace

const FilterForm& FilterLeser::lesen(const QString& klausel, std::vector<SqlWert>& parameter)
{
    // A bulk load asks the same question with another key for every record.
    if (const Eintrag* e = m_letzte.eintrag) {
        const qsizetype anfang = m_letzte.vorsatz.size();
        if (klausel.size() > anfang && klausel.endsWith(QLatin1Char('\'')) && klausel.startsWith(m_letzte.vorsatz)) {
            const QStringView text = QStringView(klausel).mid(anfang, klausel.size() - 1 - anfang);
            if (ZeichenSuchen(text, u'\'') < 0) {
                Token t;
                t.art = Token::Art::Text;
                // a long literal is read in place, as the tokenizer reads it
                t.text = text.size() >= LangerText ? QString::fromRawData(text.data(), text.size()) : text.toString();
                t.position = int(anfang - 1);
                parameter.push_back(literalWert(*e->literale.front().second, t, klausel));
                return e->form;
            }
        }
    }
    const std::vector<Token> tokens = Zerleger(klausel).alle();
    QString& schlüssel = m_schlüssel;
    formSchlüssel(tokens, schlüssel);
    if (!schlüssel.isEmpty()) {
        const auto it = m_formen.find(schlüssel);
        if (it != m_formen.end()) {
            for (const auto& [index, feld] : it->second.literale)
                parameter.push_back(literalWert(*feld, tokens[size_t(index)], klausel));
            const qsizetype anfang = schlussText(klausel, tokens, it->second.literale);
            m_letzte = anfang < 0 ? Letzte() : Letzte{klausel.left(anfang), &it->second};
            return it->second.form;
        }
    }
    const Filter filter = FilterLesen(m_klasse, klausel, tokens);
    Eintrag eintrag;
    std::vector<const FilterKnoten*> vergleiche;
    eintrag.form.where = filter.where(parameter, vergleiche);
    eintrag.form.orderBy = filter.orderBy();
    eintrag.form.ordnung = filter.ordnung;
    eintrag.form.nummer = ++m_zähler;
    for (const FilterKnoten* k : vergleiche)
        eintrag.literale.emplace_back(k->literal, k->feld);
    if (schlüssel.isEmpty()) {
        m_einzeln = std::move(eintrag.form);
        return m_einzeln;
    }
    // a script builds few shapes; a bound keeps a pathological one from growing without end
    if (m_formen.size() >= 256) {
        m_formen.clear();
        m_letzte = Letzte();
    }
    const Eintrag& neu = m_formen.emplace(schlüssel, std::move(eintrag)).first->second;
    const qsizetype anfang = schlussText(klausel, tokens, neu.literale);
    m_letzte = anfang < 0 ? Letzte() : Letzte{klausel.left(anfang), &neu};
    return neu.form;
}

std::optional<SqlWert> TextAlsSpaltenwert(const FeldDef& feld, QStringView text)
{
    switch (feld.typ) {
    case FeldTyp::String:
    case FeldTyp::ListeString:
        return SqlWert(text.toString());
    case FeldTyp::Boolean:
        if (auto b = WahrheitLesen(text))
            return SqlWert(qint64(*b ? 1 : 0));
        return std::nullopt;
    case FeldTyp::Date:
        if (auto d = DatumLesen(text))
            return SqlWert(*d);
        return std::nullopt;
    case FeldTyp::Double:
        if (auto d = ZahlLesen(text))
            return SqlWert(*d);
        return std::nullopt;
    default:
        if (auto n = GanzzahlLesen(text))
            return SqlWert(*n);
        return std::nullopt;
    }
}

} // namespace stammlader::objektserver
