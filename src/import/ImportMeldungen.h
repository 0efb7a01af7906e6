#pragma once

#include <QString>

#include <vector>

namespace stammlader::import {

// One entry of the fault list or the hint list.
struct ImportMeldung {
    QString Datei;    // import name of the file (for a declined run: main script + "(" + i + ")")
    QString Rev;      // the file's revision as read; may be empty
    QString RevDB;    // hints only: the revision the journal holds; may be empty
    QString Text;     // error text or hint text
    qint32 Nummer = 0;   // faults only: the error number

    friend bool operator==(const ImportMeldung&, const ImportMeldung&) = default;
};

// A list used from index 1 as the program's lists are: index 0 exists and is
// never used, so the upper index is the number of entries.
class Meldungsliste {
public:
    Meldungsliste() : m_einträge(1) {}

    int Obergrenze() const { return int(m_einträge.size()) - 1; }
    bool istLeer() const { return Obergrenze() == 0; }
    // Entries 1..Obergrenze(); anything else raises the index error.
    const ImportMeldung& operator[](int index) const;
    ImportMeldung& operator[](int index);
    void Anhängen(ImportMeldung meldung) { m_einträge.push_back(std::move(meldung)); }
    void Leeren() { m_einträge.resize(1); }

    // Over the entries 1..Obergrenze().
    auto begin() const { return m_einträge.begin() + 1; }
    auto end() const { return m_einträge.end(); }

private:
    std::vector<ImportMeldung> m_einträge;
};

// The fault and hint lists of the import. One object lives for the program;
// a run empties them at its start, the run sequence reads and empties them.
struct ImportMeldungen {
    Meldungsliste ImportFehler;     // one entry per failure of a file
    Meldungsliste ImportHinweise;   // one entry per Datei, the last hint

    // Replaces Text, Rev and RevDB of the hint whose Datei equals datei
    // (compared with case), or appends one.
    void HinweisHinzufügen(const QString& text, const QString& datei, const QString& rev, const QString& revDB);
    void FehlerHinzufügen(const QString& datei, const QString& rev, const QString& text, qint32 nummer);

    // Datei "   Rev: " Rev CR LF "Fehler " Nummer ": " Text CR LF CR LF per
    // fault; "Es liegt keine Fehlermeldung vor!" without faults.
    QString FehlerlisteText() const;
    // Datei "   Rev: " Rev "   RevDB: " RevDB CR LF "Hinweis: " Text CR LF
    // CR LF per hint; "Es liegen keine Hinweise vor!" without hints.
    QString HinweislisteText() const;
};

} // namespace stammlader::import
