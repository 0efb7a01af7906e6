#pragma once

#include "Werte.h"

#include <QString>

#include <vector>

namespace stammlader::objektserver {

namespace filter {

struct Token {
    enum class Art { Ende, Name, Text, Zahl, Zeit, Op, Auf, Zu, Komma };
    Art art = Art::Ende;
    QString text;
    double zahl = 0;
    bool ganz = false;
    int position = 0;
    int index = 0;   // in the clause's token list
};

// Raises the server error of a malformed clause at the token.
[[noreturn]] void BedingungFehlerhaft(const QString& klausel, const Token& token, const QString& was);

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
    [[noreturn]] void fehler(const QString& was) const { BedingungFehlerhaft(m_text, m_token, was); }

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

} // namespace filter

} // namespace stammlader::objektserver
