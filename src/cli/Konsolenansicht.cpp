#include "Konsolenansicht.h"

#include <algorithm>

namespace stammlader::cli {

namespace {

// Texts of the program carry CR LF; a console wants plain line feeds.
QByteArray Konsole(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.toUtf8();
}

void Schreiben(std::FILE* f, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
}

} // namespace

Konsolenansicht::Konsolenansicht(std::FILE* aus, std::FILE* fehler, bool terminal)
    : m_aus(aus), m_fehler(fehler), m_terminal(terminal)
{
}

void Konsolenansicht::StatusSetzen(const QString& text)
{
    m_status = text;
    Anzeigen(text);
}

bool Konsolenansicht::FortschrittZeigen(const QString& text)
{
    static const QString marke = QStringLiteral("\r\nFortschritt: ");
    if (m_terminal || !text.startsWith(QStringLiteral("Importiere: ")))
        return true;
    const qsizetype i = text.indexOf(marke);
    if (i < 0)
        return true;
    // "42,0" or "42.0": the whole percent before the separator
    const QStringView zahl = QStringView(text).mid(i + marke.size());
    int prozent = 0;
    qsizetype k = 0;
    for (; k < zahl.size() && zahl[k].isDigit(); ++k)
        prozent = std::min(prozent * 10 + zahl[k].digitValue(), 1000);
    if (k == 0)
        return true;
    const int zehntel = std::min(prozent, 100) / 10;
    if (zehntel == m_fortschrittZehntel)
        return false;
    m_fortschrittZehntel = zehntel;
    return true;
}

void Konsolenansicht::InfoSetzen(const QString& text)
{
    m_info = text;
    if (!FortschrittZeigen(text))
        return;
    // the info line's two lines become one
    QString zeile = text;
    zeile.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    Anzeigen(zeile);
}

void Konsolenansicht::KnopfText(app::Knopf knopf, const QString& text)
{
    // the countdown before the repetition
    if (knopf == app::Knopf::Starten && text.startsWith(QStringLiteral("Wiederholen (")))
        Anzeigen(text);
}

void Konsolenansicht::Anzeigen(const QString& text)
{
    if (text.isEmpty() || text == m_letzteAnzeige)
        return;
    m_letzteAnzeige = text;
    if (m_terminal) {
        Schreiben(m_fehler, "\r\x1b[K" + Konsole(text));
        m_zeileOffen = true;
    } else {
        Schreiben(m_fehler, Konsole(text) + '\n');
    }
    std::fflush(m_fehler);
}

void Konsolenansicht::ZeileSchließen()
{
    if (m_zeileOffen) {
        Schreiben(m_fehler, "\r\x1b[K");
        std::fflush(m_fehler);
        m_zeileOffen = false;
        m_letzteAnzeige.clear();
    }
}

void Konsolenansicht::ProtokollzeileAnhängen(const QString& zeile)
{
    m_protokoll.append(zeile);
    ZeileSchließen();
    std::FILE* ziel = m_protokollAufFehler ? m_fehler : m_aus;
    Schreiben(ziel, Konsole(zeile) + '\n');
    std::fflush(ziel);
}

void Konsolenansicht::ZeileAusgeben(const QString& text)
{
    ZeileSchließen();
    Schreiben(m_aus, Konsole(text) + '\n');
    std::fflush(m_aus);
}

app::Antwort Konsolenansicht::Meldung(const QString& text, app::Knöpfe, app::Symbol, app::Antwort vorgabe)
{
    ZeileSchließen();
    QString antwort;
    switch (vorgabe) {
    case app::Antwort::Ok: antwort = QStringLiteral("OK"); break;
    case app::Antwort::Ja: antwort = QStringLiteral("Ja"); break;
    case app::Antwort::Nein: antwort = QStringLiteral("Nein"); break;
    }
    Schreiben(m_fehler, Konsole(QStringLiteral("Stammlader: ") + text) + '\n'
                            + Konsole(QStringLiteral("[") + antwort + QStringLiteral("]")) + '\n');
    std::fflush(m_fehler);
    m_letzteAnzeige.clear();
    return vorgabe;
}

void Konsolenansicht::DetailsAusgeben(const QString& text)
{
    ZeileSchließen();
    QByteArray bytes = '\n' + Konsole(text);
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    Schreiben(m_aus, bytes);
    std::fflush(m_aus);
}

void Konsolenansicht::Hinweis(const QString& text)
{
    ZeileSchließen();
    Schreiben(m_fehler, Konsole(text) + '\n');
    std::fflush(m_fehler);
    m_letzteAnzeige.clear();
}

void Konsolenansicht::ProgrammEnde(int code)
{
    ZeileSchließen();
    std::fflush(m_aus);
    std::fflush(m_fehler);
    throw Programmende{code};
}

} // namespace stammlader::cli
