#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace stammlader::objektserver {

enum class FeldTyp { String, Long, Double, Date, Byte, Boolean, ListeString, ListeLong, ListeByte, Verweis };

// One entry of a value list: the stored value (text or number as text) and
// its text, possibly "long;short".
struct ListenWert {
    QString gespeichert;
    QString text;
};

struct FeldDef {
    QString name;
    FeldTyp typ = FeldTyp::String;
    QString ziel;                    // target class of a reference
    std::vector<ListenWert> werte;   // value list of the Liste* types

    QString typName() const;         // "String", ..., or the target class
    bool istGanzzahl() const;        // stored as an integer column
};

// A dependent part ("<Termine>"): rows of its own below an object.
struct TeilDef {
    QString name;
    std::vector<FeldDef> felder;
    const FeldDef* feld(QStringView name) const;   // without regard to case
};

struct KlassenDef {
    QString name;
    QStringList bezeichnungen;        // designations for "ObjektTyp"
    QString nummernkreis;             // Kennung of its number range; empty: none
    QStringList identifikation;
    bool eindeutig = false;           // no two objects share their identification values
    std::vector<FeldDef> felder;      // "Nummer" first
    std::vector<TeilDef> teile;

    const FeldDef* feld(QStringView name) const;   // without regard to case
    const TeilDef* teil(QStringView name) const;
    int feldIndex(QStringView name) const;        // -1 when missing
    QString tabelle() const { return QStringLiteral("k_") + name; }
    QString teilTabelle(const TeilDef& t) const { return QStringLiteral("t_") + name + QLatin1Char('_') + t.name; }
};

// The classes of one server: the built-in ones and those of its catalogue.
class Katalog {
public:
    Katalog();   // the built-in classes only
    // Adds the classes of a JSON catalogue; a class of the same name gains
    // the new fields. Raises a server error for a malformed catalogue.
    void hinzufuegen(const QByteArray& json);
    const KlassenDef* klasse(const QString& name) const;   // without regard to case
    const std::vector<std::shared_ptr<KlassenDef>>& klassen() const { return m_klassen; }

private:
    void pruefen() const;
    std::vector<std::shared_ptr<KlassenDef>> m_klassen;
};

// Names become SQL identifiers; only letters, digits and "_" pass.
bool gueltigerName(const QString& name);
QString bezeichner(const QString& name);   // double-quoted identifier

} // namespace stammlader::objektserver
