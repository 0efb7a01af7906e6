#include "Filter.h"

#include "ServerFehler.h"
#include "Text.h"

#include <cmath>

namespace stammlader::objektserver {

namespace {

struct Token {
    enum class Art { Ende, Name, Text, Zahl, Zeit, Op, Auf, Zu, Komma };
    Art art = Art::Ende;
    QString text;
    double zahl = 0;
    bool ganz = false;
    int position = 0;
    int index = 0;   // in the clause's token list
};

// Splits a clause into tokens; the last one is the end.
class Zerleger {
public:
    explicit Zerleger(const QString& text) : m_text(text) {}

    std::vector<Token> alle()
    {
        std::vector<Token> tokens;
        tokens.reserve(8);
        do {
            weiter();
            m_token.index = int(tokens.size());
            tokens.push_back(std::move(m_token));
        } while (tokens.back().art != Token::Art::Ende);
        return tokens;
    }

private:
    [[noreturn]] void fehler(const QString& was) const
    {
        throw serverFehler(ServerFehlernummer::Bedingung,
                           QStringLiteral("Fehlerhafte Bedingung \"%1\": %2 (Position %3)")
                               .arg(m_text, was)
                               .arg(m_token.position + 1));
    }

    void weiter()
    {
        const int n = int(m_text.size());
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = Token();
        m_token.position = m_pos;
        if (m_pos >= n)
            return;
        const QChar c = m_text.at(m_pos);
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int anfang = m_pos;
            while (m_pos < n && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
                ++m_pos;
            m_token.art = Token::Art::Name;
            m_token.text = m_text.mid(anfang, m_pos - anfang);
            return;
        }
        if (c == QLatin1Char('[')) {
            const int ende = int(m_text.indexOf(QLatin1Char(']'), m_pos));
            if (ende < 0)
                fehler(QStringLiteral("']' fehlt"));
            m_token.art = Token::Art::Name;
            m_token.text = m_text.mid(m_pos + 1, ende - m_pos - 1);
            m_pos = ende + 1;
            return;
        }
        if (c == QLatin1Char('\'')) {
            m_token.art = Token::Art::Text;
            m_token.text = textLesen();
            return;
        }
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_pos + 1 < n
                            && (m_text.at(m_pos + 1).isDigit() || m_text.at(m_pos + 1) == QLatin1Char('.')))) {
            const int anfang = m_pos;
            ++m_pos;
            bool punkt = c == QLatin1Char('.');
            while (m_pos < n && (m_text.at(m_pos).isDigit() || (!punkt && m_text.at(m_pos) == QLatin1Char('.')))) {
                punkt = punkt || m_text.at(m_pos) == QLatin1Char('.');
                ++m_pos;
            }
            m_token.text = m_text.mid(anfang, m_pos - anfang);
            bool ok = false;
            m_token.zahl = m_token.text.toDouble(&ok);
            if (!ok)
                fehler(QStringLiteral("ungültige Zahl '%1'").arg(m_token.text));
            m_token.ganz = !punkt && std::fabs(m_token.zahl) < 9.0e15;
            m_token.art = Token::Art::Zahl;
            if (m_pos < n && (m_text.at(m_pos).isLetter() || m_text.at(m_pos) == QLatin1Char('_')))
                fehler(QStringLiteral("ungültige Zahl"));
            return;
        }
        if (c == QLatin1Char('{')) {
            ++m_pos;
            while (m_pos < n && m_text.at(m_pos).isSpace())
                ++m_pos;
            const int anfang = m_pos;
            while (m_pos < n && m_text.at(m_pos).isLetter())
                ++m_pos;
            const QString art = m_text.mid(anfang, m_pos - anfang).toLower();
            while (m_pos < n && m_text.at(m_pos).isSpace())
                ++m_pos;
            if ((art != QLatin1String("ts") && art != QLatin1String("d")) || m_pos >= n
                || m_text.at(m_pos) != QLatin1Char('\''))
                fehler(QStringLiteral("ungültiger Zeitpunkt"));
            const QString inhalt = textLesen();
            while (m_pos < n && m_text.at(m_pos).isSpace())
                ++m_pos;
            if (m_pos >= n || m_text.at(m_pos) != QLatin1Char('}'))
                fehler(QStringLiteral("'}' fehlt"));
            ++m_pos;
            const auto d = DatumLesen(inhalt);
            if (!d)
                fehler(QStringLiteral("ungültiger Zeitpunkt '%1'").arg(inhalt));
            m_token.art = Token::Art::Zeit;
            m_token.zahl = *d;
            m_token.text = QStringLiteral("{%1 '%2'}").arg(art, inhalt);
            return;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            m_token.art = c == QLatin1Char('(')   ? Token::Art::Auf
                        : c == QLatin1Char(')') ? Token::Art::Zu
                                                : Token::Art::Komma;
            m_token.text = c;
            ++m_pos;
            return;
        }
        static const QString ops[] = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                      QStringLiteral(">="), QStringLiteral("="),  QStringLiteral("<"),
                                      QStringLiteral(">")};
        for (const QString& op : ops) {
            if (QStringView(m_text).mid(m_pos).startsWith(op)) {
                m_token.art = Token::Art::Op;
                m_token.text = op;
                m_pos += int(op.size());
                return;
            }
        }
        fehler(QStringLiteral("unerwartetes Zeichen '%1'").arg(c));
    }

    QString textLesen()
    {
        const int n = int(m_text.size());
        QString wert;
        int anfang = ++m_pos;
        for (;;) {
            const int ende = int(m_text.indexOf(QLatin1Char('\''), m_pos));
            if (ende < 0)
                fehler(QStringLiteral("der Text ist nicht abgeschlossen"));
            m_pos = ende + 1;
            if (m_pos < n && m_text.at(m_pos) == QLatin1Char('\'')) {
                // a doubled quote stands for one
                wert += QStringView(m_text).mid(anfang, m_pos - anfang);
                anfang = ++m_pos;
                continue;
            }
            if (wert.isEmpty()) {
                // A long text stays where it is in the clause until its
                // literal is converted.
                if (ende - anfang >= LangerText)
                    return QString::fromRawData(m_text.constData() + anfang, ende - anfang);
                return m_text.mid(anfang, ende - anfang);
            }
            wert += QStringView(m_text).mid(anfang, ende - anfang);
            return wert;
        }
    }

    const QString& m_text;
    int m_pos = 0;
    Token m_token;
};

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
        if (schluesselwort("WHERE"))
            weiter();
        if (!(m_token.art == Token::Art::Ende || schluesselwort("ORDER")))
            f.wurzel = ausdruck();
        if (schluesselwort("ORDER")) {
            weiter();
            if (!schluesselwort("BY"))
                fehler(QStringLiteral("nach ORDER wird BY erwartet"));
            weiter();
            for (;;) {
                if (m_token.art != Token::Art::Name)
                    fehler(QStringLiteral("ein Feldname wird erwartet"));
                Sortierung s;
                s.feld = feld(m_token.text);
                weiter();
                if (schluesselwort("ASC")) {
                    weiter();
                } else if (schluesselwort("DESC")) {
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
    [[noreturn]] void fehler(const QString& was) const
    {
        throw serverFehler(ServerFehlernummer::Bedingung,
                           QStringLiteral("Fehlerhafte Bedingung \"%1\": %2 (Position %3)")
                               .arg(m_text, was)
                               .arg(m_token.position + 1));
    }

    const FeldDef* feld(const QString& name) const
    {
        const FeldDef* f = m_klasse.feld(name);
        if (!f)
            throw serverFehler(ServerFehlernummer::Bedingung,
                               QStringLiteral("Unbekanntes Feld '%1' in der Bedingung \"%2\" der Klasse '%3'")
                                   .arg(name, m_text, m_klasse.name));
        return f;
    }

    bool schluesselwort(const char* wort) const
    {
        return m_token.art == Token::Art::Name && m_token.text.compare(QLatin1String(wort), Qt::CaseInsensitive) == 0;
    }

    // A chain of operands joined by one keyword becomes one node with every
    // operand as a child: the SQL stays flat however long the chain is.
    template <typename Operand>
    std::unique_ptr<FilterKnoten> kette(const char* wort, FilterKnoten::Art art, Operand operand)
    {
        auto erstes = (this->*operand)();
        if (!schluesselwort(wort))
            return erstes;
        auto k = std::make_unique<FilterKnoten>();
        k->art = art;
        anhaengen(*k, std::move(erstes));
        while (schluesselwort(wort)) {
            weiter();
            anhaengen(*k, (this->*operand)());
        }
        return k;
    }

    // "(a AND b) AND c" is the chain "a AND b AND c"
    static void anhaengen(FilterKnoten& kette, std::unique_ptr<FilterKnoten> kind)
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
        while (schluesselwort("NOT")) {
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
            || schluesselwort("TRUE") || schluesselwort("FALSE");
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
        if (feldLinks && schluesselwort("IS")) {
            weiter();
            k->art = FilterKnoten::Art::IstNull;
            k->feld = feld(links.text);
            if (schluesselwort("NOT")) {
                k->negiert = true;
                weiter();
            }
            if (!schluesselwort("NULL"))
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
        m_token = m_tokens[std::min(m_naechstes, m_tokens.size() - 1)];
        ++m_naechstes;
    }

    const KlassenDef& m_klasse;
    const QString& m_text;
    const std::vector<Token>& m_tokens;
    size_t m_naechstes = 0;
    Token m_token;
    int m_klammern = 0;
    int m_vergleiche = 0;
};

void schreiben(const FilterKnoten& k, QString& sql, std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche);

// Operands first..last of a chain; a long chain in balanced groups, so that
// neither storage's parser nests deeper than a few levels.
void schreibeKette(const FilterKnoten& k, size_t erstes, size_t anzahl, QString& sql, std::vector<SqlWert>& parameter,
                   std::vector<const FilterKnoten*>& vergleiche)
{
    constexpr size_t flach = 64;
    const QLatin1String op = k.art == FilterKnoten::Art::Und ? QLatin1String(" AND ") : QLatin1String(" OR ");
    sql += QLatin1Char('(');
    if (anzahl <= flach) {
        for (size_t i = 0; i < anzahl; ++i) {
            if (i)
                sql += op;
            schreiben(*k.kinder[erstes + i], sql, parameter, vergleiche);
        }
    } else {
        const size_t gruppe = (anzahl + flach - 1) / flach;
        for (size_t i = 0; i < anzahl; i += gruppe) {
            if (i)
                sql += op;
            schreibeKette(k, erstes + i, std::min(gruppe, anzahl - i), sql, parameter, vergleiche);
        }
    }
    sql += QLatin1Char(')');
}

void schreiben(const FilterKnoten& k, QString& sql, std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche)
{
    switch (k.art) {
    case FilterKnoten::Art::Und:
    case FilterKnoten::Art::Oder:
        schreibeKette(k, 0, k.kinder.size(), sql, parameter, vergleiche);
        break;
    case FilterKnoten::Art::Nicht: {
        // a chain brings its own parentheses
        const FilterKnoten& kind = *k.kinder[0];
        const bool kette = kind.art == FilterKnoten::Art::Und || kind.art == FilterKnoten::Art::Oder;
        sql += kette ? QLatin1String("NOT ") : QLatin1String("NOT (");
        schreiben(kind, sql, parameter, vergleiche);
        if (!kette)
            sql += QLatin1Char(')');
        break;
    }
    case FilterKnoten::Art::IstNull:
        sql += bezeichner(k.feld->spalte()) + (k.negiert ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL"));
        break;
    case FilterKnoten::Art::Vergleich:
        sql += bezeichner(k.feld->spalte()) + QLatin1Char(' ') + k.op + QLatin1String(" ?");
        parameter.push_back(k.wert);
        vergleiche.push_back(&k);
        break;
    }
}

} // namespace

QString Filter::where(std::vector<SqlWert>& parameter, std::vector<const FilterKnoten*>& vergleiche) const
{
    QString sql;
    if (wurzel)
        schreiben(*wurzel, sql, parameter, vergleiche);
    return sql;
}

QString Filter::orderBy() const
{
    QString sql;
    for (const Sortierung& s : ordnung) {
        if (!sql.isEmpty())
            sql += QLatin1String(", ");
        sql += bezeichner(s.feld->spalte()) + (s.absteigend ? QLatin1String(" DESC") : QLatin1String(""));
    }
    if (!sql.isEmpty())
        sql += QLatin1String(", ");
    return sql + QLatin1String("\"Nummer\"");
}

namespace {

// The shape of a clause: its tokens with the literal values left out. Empty
// when a name could be mistaken for the separator.
void formSchluessel(const std::vector<Token>& tokens, QString& schluessel)
{
    schluessel.resize(0);   // keeps the capacity
    for (const Token& t : tokens) {
        schluessel += QChar(u'a' + int(t.art));
        const bool literal = t.art == Token::Art::Text || t.art == Token::Art::Zahl || t.art == Token::Art::Zeit;
        if (literal)
            continue;
        if (t.text.contains(QChar(0))) {
            schluessel.resize(0);
            return;
        }
        schluessel += t.text;
        schluessel += QChar(0);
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
    QString& schluessel = m_schluessel;
    formSchluessel(tokens, schluessel);
    if (!schluessel.isEmpty()) {
        const auto it = m_formen.find(schluessel);
        if (it != m_formen.end()) {
            for (const auto& [index, feld] : it->second.literale)
                parameter.push_back(literalWert(*feld, tokens[size_t(index)], klausel));
            const qsizetype anfang = schlussText(klausel, tokens, it->second.literale);
            m_letzte = anfang < 0 ? Letzte() : Letzte{klausel.left(anfang), &it->second};
            return it->second.form;
        }
    }
    const Filter filter = Leser(m_klasse, klausel, tokens).lesen();
    Eintrag eintrag;
    std::vector<const FilterKnoten*> vergleiche;
    eintrag.form.where = filter.where(parameter, vergleiche);
    eintrag.form.orderBy = filter.orderBy();
    eintrag.form.ordnung = filter.ordnung;
    eintrag.form.nummer = ++m_zaehler;
    for (const FilterKnoten* k : vergleiche)
        eintrag.literale.emplace_back(k->literal, k->feld);
    if (schluessel.isEmpty()) {
        m_einzeln = std::move(eintrag.form);
        return m_einzeln;
    }
    // a script builds few shapes; a bound keeps a pathological one from growing without end
    if (m_formen.size() >= 256) {
        m_formen.clear();
        m_letzte = Letzte();
    }
    const Eintrag& neu = m_formen.emplace(schluessel, std::move(eintrag)).first->second;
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

