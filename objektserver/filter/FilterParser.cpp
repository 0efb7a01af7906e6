#include "FilterParser.h"

#include "ServerFehler.h"
#include "Text.h"

#include <cmath>

namespace stammlader::objektserver {

namespace filter {

namespace {

class Leser {
public:
    Leser(const KlassenDef& klasse, const QString& text, const std::vector<Token>& tokens)
        : m_klasse(klasse), m_text(text), m_tokens(tokens)
    {
        weiter();
    }

    Filter lesen()
    {
        Filter f;
        if (schlüsselwort("WHERE"))
            weiter();
        if (!(m_token.art == Token::Art::Ende || schlüsselwort("ORDER")))
            f.wurzel = ausdruck();
        if (schlüsselwort("ORDER")) {
            weiter();
            if (!schlüsselwort("BY"))
                fehler(QStringLiteral("nach ORDER wird BY erwartet"));
            weiter();
            for (;;) {
                if (m_token.art != Token::Art::Name)
                    fehler(QStringLiteral("ein Feldname wird erwartet"));
                Sortierung s;
                s.feld = feld(m_token.text);
                weiter();
                if (schlüsselwort("ASC")) {
                    weiter();
                } else if (schlüsselwort("DESC")) {
                    s.absteigend = true;
                    weiter();
                }
                f.ordnung.push_back(s);
                if (m_token.art != Token::Art::Komma)
                    break;
                weiter();
            }
        }
        if (m_token.art != Token::Art::Ende)
            fehler(QStringLiteral("unerwartetes '%1'").arg(m_token.text));
        return f;
    }

private:
    [[noreturn]] void fehler(const QString& was) const { BedingungFehlerhaft(m_text, m_token, was); }

    const FeldDef* feld(const QString& name) const
    {
        const FeldDef* f = m_klasse.feld(name);
        if (!f)
            throw serverFehler(ServerFehlernummer::Bedingung,
                               QStringLiteral("Unbekanntes Feld '%1' in der Bedingung \"%2\" der Klasse '%3'")
                                   .arg(name, m_text, m_klasse.name));
        return f;
    }

    bool schlüsselwort(const char* wort) const
    {
        return m_token.art == Token::Art::Name && m_token.text.compare(QLatin1String(wort), Qt::CaseInsensitive) == 0;
    }

    // A chain of operands joined by one keyword becomes one node with every
    // operand as a child: the SQL stays flat however long the chain is.
    template <typename Operand>
    std::unique_ptr<FilterKnoten> kette(const char* wort, FilterKnoten::Art art, Operand operand)
    {
        auto erstes = (this->*operand)();
        if (!schlüsselwort(wort))
            return erstes;
        auto k = std::make_unique<FilterKnoten>();
        k->art = art;
        anhängen(*k, std::move(erstes));
        while (schlüsselwort(wort)) {
            weiter();
            anhängen(*k, (this->*operand)());
        }
        return k;
    }

    // "(a AND b) AND c" is the chain "a AND b AND c"
    static void anhängen(FilterKnoten& kette, std::unique_ptr<FilterKnoten> kind)
    {
        if (kind->art != kette.art) {
            kette.kinder.push_back(std::move(kind));
            return;
        }
        for (auto& enkel : kind->kinder)
            kette.kinder.push_back(std::move(enkel));
    }

    std::unique_ptr<FilterKnoten> ausdruck() { return kette("OR", FilterKnoten::Art::Oder, &Leser::und); }
    std::unique_ptr<FilterKnoten> und() { return kette("AND", FilterKnoten::Art::Und, &Leser::nicht); }

    std::unique_ptr<FilterKnoten> nicht()
    {
        // NOT NOT x is x, also where x is unknown (NULL)
        bool negiert = false;
        while (schlüsselwort("NOT")) {
            negiert = !negiert;
            weiter();
        }
        std::unique_ptr<FilterKnoten> k;
        if (m_token.art == Token::Art::Auf) {
            if (++m_klammern > MaxKlammerebenen)
                fehler(QStringLiteral("mehr als %1 Klammerebenen").arg(MaxKlammerebenen));
            weiter();
            k = ausdruck();
            if (m_token.art != Token::Art::Zu)
                fehler(QStringLiteral("')' fehlt"));
            weiter();
            --m_klammern;
        } else {
            k = vergleich();
        }
        if (!negiert)
            return k;
        if (k->art == FilterKnoten::Art::Nicht)
            return std::move(k->kinder.front());
        auto n = std::make_unique<FilterKnoten>();
        n->art = FilterKnoten::Art::Nicht;
        n->kinder.push_back(std::move(k));
        return n;
    }

    bool istLiteral() const
    {
        return m_token.art == Token::Art::Text || m_token.art == Token::Art::Zahl || m_token.art == Token::Art::Zeit
            || schlüsselwort("TRUE") || schlüsselwort("FALSE");
    }

    std::unique_ptr<FilterKnoten> vergleich()
    {
        if (++m_vergleiche > MaxVergleiche)
            fehler(QStringLiteral("mehr als %1 Vergleiche").arg(MaxVergleiche));
        auto k = std::make_unique<FilterKnoten>();
        Token links = m_token;
        const bool feldLinks = links.art == Token::Art::Name && !istLiteral();
        if (!feldLinks && !istLiteral())
            fehler(QStringLiteral("ein Feldname oder Wert wird erwartet"));
        weiter();
        if (feldLinks && schlüsselwort("IS")) {
            weiter();
            k->art = FilterKnoten::Art::IstNull;
            k->feld = feld(links.text);
            if (schlüsselwort("NOT")) {
                k->negiert = true;
                weiter();
            }
            if (!schlüsselwort("NULL"))
                fehler(QStringLiteral("NULL wird erwartet"));
            weiter();
            return k;
        }
        if (m_token.art != Token::Art::Op)
            fehler(QStringLiteral("ein Vergleichsoperator wird erwartet"));
        QString op = m_token.text == QLatin1String("!=") ? QStringLiteral("<>") : m_token.text;
        weiter();
        Token rechts = m_token;
        const bool feldRechts = rechts.art == Token::Art::Name && !istLiteral();
        if (feldLinks == feldRechts)
            fehler(feldLinks ? QStringLiteral("ein Feld kann nur mit einem Wert verglichen werden")
                             : QStringLiteral("die Bedingung vergleicht kein Feld"));
        if (!feldRechts && !istLiteral())
            fehler(QStringLiteral("ein Wert wird erwartet"));
        weiter();
        if (feldRechts) {
            std::swap(links, rechts);
            if (op.startsWith(QLatin1Char('<')) && op != QLatin1String("<>"))
                op.replace(0, 1, QLatin1Char('>'));
            else if (op.startsWith(QLatin1Char('>')))
                op.replace(0, 1, QLatin1Char('<'));
        }
        k->feld = feld(links.text);
        k->op = op;
        k->wert = literalWert(*k->feld, rechts, m_text);
        k->literal = rechts.index;
        return k;
    }

    void weiter()
    {
        m_token = m_tokens[std::min(m_nächstes, m_tokens.size() - 1)];
        ++m_nächstes;
    }

    const KlassenDef& m_klasse;
    const QString& m_text;
    const std::vector<Token>& m_tokens;
    size_t m_nächstes = 0;
    Token m_token;
    int m_klammern = 0;
    int m_vergleiche = 0;
};

} // namespace

// A literal converted to the field's column type.
SqlWert literalWert(const FeldDef& f, const Token& t, const QString& klausel)
{
    auto passtNicht = [&]() -> SqlWert {
        throw serverFehler(ServerFehlernummer::Bedingung,
                           QStringLiteral("Der Wert %1 passt nicht zum Feld '%2' (%3) in der Bedingung \"%4\"")
                               .arg(t.text, f.name, f.typName(), klausel));
    };
    const bool wahr = t.art == Token::Art::Name && t.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    const bool istWahrheit = t.art == Token::Art::Name;
    switch (f.typ) {
    case FeldTyp::String:
    case FeldTyp::ListeString:
        // a long text leaves the clause as one UTF-8 copy, so that nobody
        // keeps the clause for it
        if (t.art == Token::Art::Text && t.text.size() >= LangerText)
            return Utf8Text{KnappesUtf8(t.text)};
        if (t.art == Token::Art::Text)
            return t.text;
        if (t.art == Token::Art::Zahl)
            return t.ganz ? QString::number(qint64(t.zahl)) : QString::number(t.zahl);
        return passtNicht();
    case FeldTyp::Boolean:
        if (istWahrheit)
            return qint64(wahr ? 1 : 0);
        if (t.art == Token::Art::Zahl)
            return qint64(t.zahl != 0 ? 1 : 0);
        if (t.art == Token::Art::Text) {
            if (auto b = WahrheitLesen(t.text))
                return qint64(*b ? 1 : 0);
        }
        return passtNicht();
    case FeldTyp::Date:
        if (t.art == Token::Art::Zeit || t.art == Token::Art::Zahl)
            return t.zahl;
        if (t.art == Token::Art::Text) {
            if (auto d = DatumLesen(t.text))
                return *d;
        }
        return passtNicht();
    case FeldTyp::Double:
        if (t.art == Token::Art::Zahl)
            return t.zahl;
        if (t.art == Token::Art::Text) {
            if (auto d = ZahlLesen(t.text))
                return *d;
        }
        return passtNicht();
    default:   // integer columns
        if (t.art == Token::Art::Zahl)
            return t.ganz ? SqlWert(qint64(t.zahl)) : SqlWert(t.zahl);
        if (istWahrheit)
            return qint64(wahr ? 1 : 0);
        if (t.art == Token::Art::Text) {
            if (auto n = GanzzahlLesen(t.text))
                return *n;
        }
        return passtNicht();
    }
}

Filter FilterLesen(const KlassenDef& klasse, const QString& klausel, const std::vector<Token>& tokens)
{
    return Leser(klasse, klausel, tokens).lesen();
}

} // namespace filter

} // namespace stammlader::objektserver
