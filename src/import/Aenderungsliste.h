#pragma once

#include "Laufbericht.h"
#include "Satzvorschau.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace stammlader::import {

// How many objects of a file's own records a preview of changes finds.
struct Änderungszahlen {
    qint64 angelegt = 0;
    qint64 geändert = 0;
    qint64 unverändert = 0;
};

struct Objektänderung {
    server::Satzvorschau satz;   // Anlegen or Ändern
    bool verglichen = true;      // false: the server could not compare the fields
};

// A file's part of a preview of changes, handed on at the file's end.
struct Dateiänderungen {
    QString importName;
    Änderungszahlen zahlen;
    std::vector<Objektänderung> erste;   // the first objects created or changed, in record order
};

// Collects a preview of changes: per open file its figures and its first
// objects created or changed, handed on when the file ends or fails; every
// such object is handed on as it comes as well. Memory thus does not grow
// with the records.
class Änderungsliste final : public Laufbeobachter {
public:
    static constexpr size_t Grenze = 20;   // objects a file keeps for its end
    using Dateiende = std::function<void(const Dateiänderungen& datei)>;
    using Objekt = std::function<void(const QString& importName, const server::Satzvorschau& satz, bool verglichen)>;

    explicit Änderungsliste(Dateiende dateiende, Objekt objekt = {});

    // The figures of every file that had records, by case-folded import name.
    const QHash<QString, Änderungszahlen>& Zahlen() const { return m_zahlen; }

    bool SätzeGewünscht() const override { return true; }
    void Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen) override;
    void Beendet(const QString& pfad, const QString& importName, const QString& revision, bool revisionErledigt,
                 bool bisZumEnde, int eigeneSätze, qint32 gelesen, qint32 geändert, qint32 neu) override;
    void Gescheitert(const QString& pfad, const QString& importName, const QString& revision, int zeile,
                     qint32 nummer, const QString& text, qint32 gelesen, qint32 geändert, qint32 neu) override;
    void Neubeginn() override {}
    void Geprüft(const QString&, const QString&, const QString&, const Journalstand&, bool, bool,
                 const QString&) override {}
    void Übergangen(const QString&, const QString&, const QString&) override {}
    void Eingetragen(const QString&, const QString&, qint64) override {}
    void Verloren(const QString&, qint32, const QString&) override {}

private:
    void abschließen(const QString& importName);

    Dateiende m_dateiende;
    Objekt m_objekt;
    QHash<QString, Dateiänderungen> m_offen;   // the files being read, by case-folded import name
    QHash<QString, Änderungszahlen> m_zahlen;
};

} // namespace stammlader::import
