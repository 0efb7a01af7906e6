#pragma once

#include "DatenDatei.h"
#include "ObjektFabrik.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace stammlader::import {

// An 8-bit text file, read and written character by character and line by
// line. Every import script, the control file and the protocol file go
// through it.
//
// Two ways behind one interface: when the server installation offers the file
// component "quiLOGAData.File" (asked for through the factory given to the
// constructor), each open file is served by one such component object;
// otherwise the file is worked on locally: input files are mapped read-only
// and scanned in memory, output files are written with one write call per
// ZeichenSchreiben. Callers see no difference apart from the error texts.
//
// A byte becomes a character through the read table and then the code page
// (Windows-1252); a character becomes a byte through the code page and then
// the write table. Both tables start as the identity, the line end as CR LF.
//
// Errors are stammlader::Fehler: -90000 for misuse and failed opening,
// -90005 "Unerwartetes Dateiende !" for reading past the end. In the
// component state the class adds no checks of its own.
//
// Positions and sizes are 64-bit byte offsets, so files of 2 GiB and more
// work in the local way.
class File {
public:
    // fabrik: where the file component is asked for; nullptr or a factory
    // that does not know it means the local way. Not owned.
    explicit File(server::ObjektFabrik* fabrik = nullptr);
    ~File();   // CloseFile
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes whatever the object held and opens FileName: for writing when Wr
    // (created if missing, contents kept, writing starts at offset 0), else
    // for reading (must exist). bKeineDataDLL (default false) skips the
    // component; bShared (default: !Wr) lets other openers in. Raises -90000
    // "Kann Datei <name> nicht öffnen" or, when an input file cannot be
    // mapped, "Kann Datei <name> nicht lesen"; the object is then closed.
    void OpenFile(const QString& FileName, bool Wr, std::optional<bool> bKeineDataDLL = std::nullopt,
                  std::optional<bool> bShared = std::nullopt);
    // Releases the component; flushes a local output file to the disk; safe
    // on a closed object.
    void CloseFile();

    // The name given to OpenFile; empty while closed.
    const QString& NameFile() const { return m_name; }

    // 512 characters: read table (characters 1..256), then write table.
    QString Zeichencode() const;
    // Raises -90000 "Kein Zeichencode" unless Trans has exactly 512 characters.
    void setzeZeichencode(const QString& Trans);

    const QString& ZeilenendeKennung() const { return m_zeilenende; }
    void setzeZeilenendeKennung(const QString& kennung);
    // The line end with each character put through the read table: what
    // ZeileSchreiben appends and line reading on an output file looks for.
    const QString& ÜbersetztesZeilenende() const { return m_uebersetztesZeilenende; }
    // The line-end automaton handed to the component's SetDFA.
    const server::ZeilenendeTabelle& Zeilenendetabelle() const;

    bool Eof();
    // On an output file true cuts the file at the current position; false
    // does nothing.
    void setzeEof(bool wert);
    qint64 Position();
    // Local output file: also moves the file pointer and raises the end to
    // Pos. A negative Pos is refused.
    void setzePosition(qint64 Pos);
    qint64 Länge();

    // One character, or the component's text for it.
    QString NächstesZeichen();        // input files: without moving
    void ZeichenAkzeptieren();         // input files: one character on
    QString ZeichenLesen();
    // Up to the next line end, which is consumed and not returned. At the end
    // of the data without a line end the rest is returned and Eof() is true;
    // at the end it returns the empty text. With an empty line end the whole
    // rest is one line.
    QString ZeileLesen();
    // Output files only; one write call. A failed write raises -90000.
    void ZeichenSchreiben(const QString& Zeichen);
    void ZeileSchreiben(const QString& Zeile);
    void Sync();

    bool istOffen() const { return m_zustand != Zustand::Geschlossen; }
    bool istAusgabe() const { return m_wr; }
    // The open file is served by the file component.
    bool überKomponente() const { return m_zustand == Zustand::Komponente; }
    // Creating the component failed once; this object will not try again.
    bool komponenteFehlt() const { return m_komponenteFehlt; }

private:
    enum class Zustand { Geschlossen, Komponente, LokalEingabe, LokalAusgabe };

    void lokalOeffnen(const QString& name, bool shared);
    void tabellenNeuBerechnen();
    void pruefeOffen(const char* text) const;
    QString zeileLesenEingabe();
    QString zeileLesenAusgabe();
    QString zeichenAusgabeLesen();
    QByteArray schreibBytes(const QString& zeichen) const;
    [[noreturn]] void fehler(const QString& text) const;

    server::ObjektFabrik* m_fabrik;
    Zustand m_zustand = Zustand::Geschlossen;
    bool m_wr = false;
    bool m_komponenteFehlt = false;
    QString m_name;

    std::shared_ptr<server::DatenDatei> m_komponente;
    QFile m_datei;
    const uchar* m_ansicht = nullptr;   // mapped input file
    qint64 m_pos = 0;
    qint64 m_ende = 0;

    std::array<uchar, 256> m_lese{};
    std::array<uchar, 256> m_schreib{};
    std::array<char16_t, 256> m_dekodieren{};   // read table, then code page
    bool m_asciiUnveraendert = true;             // m_dekodieren keeps bytes below 0x80
    bool m_schreibAsciiUnveraendert = true;      // m_schreib keeps bytes below 0x80
    QString m_zeilenende;
    QByteArray m_zeilenendeBytes;                // untranslated, as searched in the data
    QString m_uebersetztesZeilenende;
    mutable server::ZeilenendeTabelle m_tabelle;   // built on first use
    QString m_zeile;                             // reused by line reading
};

} // namespace stammlader::import
