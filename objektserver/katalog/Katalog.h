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
    bool istText() const { return typ == FeldTyp::String || typ == FeldTyp::ListeString; }   // a text column
    QString spalte() const;          // the column's name in the storage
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
    // Names in the storage (speichername): table, part tables and indexes.
    QString tabelle() const;
    QString teilTabelle(const TeilDef& t) const;
    QString kennungsIndex() const;      // over the identification fields
    QString eindeutigIndex() const;     // the unique one of "eindeutig"
    QString teilIndex(const TeilDef& t) const;
};

// The classes of one server: the built-in ones and those of its catalogue.
class Katalog {
public:
    Katalog();   // the built-in classes only
    // Adds the classes of a JSON catalogue; a class of the same name gains
    // the new fields. Raises a server error for a malformed catalogue.
    void hinzufügen(const QByteArray& json);
    const KlassenDef* klasse(const QString& name) const;   // without regard to case
    const std::vector<std::shared_ptr<KlassenDef>>& klassen() const { return m_klassen; }
    // Raises a server error naming both when two tables, two indexes or two
    // columns of one table get the same name in the storage (without regard
    // to case, as SQLite compares them).
    void namenPrüfen() const;

private:
    void prüfen() const;
    std::vector<std::shared_ptr<KlassenDef>> m_klassen;
};

// Names become SQL identifiers; only letters, digits and "_" pass.
bool gültigerName(const QString& name);
QString bezeichner(const QString& name);   // double-quoted identifier

// A name as both storages keep it, within PostgreSQL's 63 bytes of UTF-8, so
// that a server moves between them: a name that fits stays as it is; a longer
// one keeps its first whole characters and ends in "_" and 8 hex digits of
// the SHA-256 of the whole name.
constexpr int MaxNamenBytes = 63;
QString speichername(const QString& name);

} // namespace stammlader::objektserver
