#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace stammlader {

// Error numbers the program raises or passes on. Our own are negative; the
// platform's keep the numbers their callers have always seen.
namespace Fehlernummer {
inline constexpr int Allgemein = -90000;       // usage errors and failed operations of our own
inline constexpr int Dateiende = -90005;       // unexpected end of a file
inline constexpr int ImportGesperrt = -90010;  // another import held the server past the wait
inline constexpr int Überlauf = 6;
inline constexpr int Index = 9;
inline constexpr int Typen = 13;
inline constexpr int NullVerwendung = 94;
inline constexpr int ObjektErstellung = 429;
inline constexpr int NichtUnterstützt = 438;
inline constexpr int ArgumentFehlt = 448;       // the marker of an omitted optional argument
}

// The one error type: a number and a German text. Server errors keep the
// server's number and text.
class Fehler : public std::exception {
public:
    Fehler(int nummer, QString text);

    int nummer() const noexcept { return m_nummer; }
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    static Fehler allgemein(const QString& text) { return {Fehlernummer::Allgemein, text}; }
    static Fehler überlauf();
    static Fehler index();
    static Fehler typen();
    static Fehler nullVerwendung();
    static Fehler objektErstellung();
    static Fehler nichtUnterstützt();

private:
    int m_nummer;
    QString m_text;
    QByteArray m_utf8;
};

// The German text of a fault, or the message of any other exception.
QString Fehlerbeschreibung(const std::exception& e);

} // namespace stammlader
