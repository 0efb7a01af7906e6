#pragma once

#include "Wert.h"

#include <QString>

#include <memory>

namespace stammlader {

class Mapping;

// One setting of the client installation: a key of a profile file (the
// installation's configuration file, the per-user copy, WIN.INI as the old
// place of global settings) with its type, default and description. The value
// is read on first use, kept, and read again when another process changes the
// configuration file.
class KonfigVar final : public Objekt {
public:
    // Type codes besides the value kinds 2, 3, 4, 5, 7, 8, 11, 17.
    static constexpr qint16 Verzeichnis = 100;
    static constexpr qint16 Dateipfad = 101;
    static constexpr qint16 Auswahl = 102;
    static constexpr qint16 Liste = 103;
    static constexpr qint16 Geschützt = 104;

    // Where the current value came from.
    enum Herkunft : quint8 { Default = 0, WinIni = 1, QuilogaIni = 2, HkeyCurrentUser = 3, HkeyLocalMachine = 4 };

    QString KlassenName() const override { return QStringLiteral("KonfigVar"); }

    QString ProtectString(const QString& src) const;
    QString UnprotectString(const QString& src) const;
    // The placeholders "$Name$" expanded through the variables table.
    QString pathDefaultEintragen(const QString& sPath) const;

    void Init(std::shared_ptr<Mapping> Variablen, const QString& sSection, const QString& sVariable, qint16 iType,
              const QString& sKommentar, const Wert& vDefault = Wert::nichtAngegeben());

    Wert Value();
    // An empty value deletes the stored one.
    void Value(const Wert& vValue);
    void Delete();

    const QString& Sektion() const { return m_sektion; }
    const QString& Variable() const { return m_variable; }
    qint16 Typ() const { return m_typ; }
    const QString& Kommentar() const { return m_kommentar; }
    const Wert& Vorgabe() const { return m_vorgabe; }
    quint8 Quelle() const { return m_quelle; }
    static QString QuellenName(quint8 quelle);
    const QString& BenutzerName();

private:
    struct Gelesen {
        QString text;       // empty: nothing found
        QString kommentar;
    };

    QString aufgelösteSektion();
    bool nutztBenutzerdatei() const;
    QString konfigurationsdatei() const;
    QString gewählteDatei() const;
    Wert eintrag(const QString& name) const;
    QString eintragText(const QString& name) const;

    static Gelesen zerlegen(QString text);
    Gelesen iniSchlüsselLesen(const QString& sektion, const QString& schlüssel) const;
    Gelesen winIniSchlüsselLesen(const QString& schlüssel) const;

    void laden();
    void einzelwertLesen();
    void listeLesen();
    void schlüsselnamenLesen();
    Wert textUmwandeln(const QString& text);
    Wert ohneGespeichertenWert() const;
    Wert datumLesen(const QString& text) const;
    int auswahlIndex(const QString& text) const;
    QString auswahlText(const Wert& index) const;
    QString gespeicherterText() const;

    void einzelwertSchreiben();
    void listeSchreiben();
    void zurückschreiben(bool winIni) const;

    QString m_sektion;
    QString m_variable;
    qint16 m_typ = 0;
    Wert m_aktuellerWert;
    QString m_kommentar;
    Wert m_vorgabe;
    quint8 m_quelle = Default;
    double m_letztePrüfung = 0;
    std::shared_ptr<Mapping> m_variablen;
    QString m_benutzerName;
    bool m_lädt = false;   // guards against a value whose placeholders lead back to itself
};

} // namespace stammlader
