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
// otherwise the file is worked on locally: input files are read in pieces
// into a buffer and scanned there, output files are written with one write
// call per ZeichenSchreiben. Callers see no difference apart from the error
// texts.
//
// A byte becomes a character through the read table and then the code page
// (Windows-1252); a character becomes a byte through the code page and then
// the write table. Both tables start as the identity, the line end as CR LF.
//
// Local input files may come from Windows or from Linux. With the line end
// CR LF, a file whose first line feed has no carriage return before it is a
// file of line feeds: a line ends at a line feed, a carriage return directly
// before it dropped. A file that starts with the UTF-8 byte-order mark, or
// that is valid UTF-8 and holds a multi-byte sequence, is read as UTF-8 (the
// read table the identity). Both are decided once per file: the line end when
// the first line feed is met, the code page when the first byte above 0x7F is
// met, each before a line that depends on it is handed out. Output
// files always take the tables and the line end as set.
//
// A file that gets shorter while it is read raises -90000 instead of handing
// out bytes beyond its new end.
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
    const QString& ÜbersetztesZeilenende() const { return m_übersetztesZeilenende; }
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

    enum class Kodierung { Offen, Windows1252, Utf8 };

    void lokalÖffnen(const QString& name, bool shared);
    // Makes the buffer hold the file from position on, at least bis (both
    // within the file); raises when the file has got shorter.
    void puffern(qint64 position, qint64 bis);
    qint64 lesenAb(qint64 position, char* ziel, qint64 anzahl);
    void kodierungBestimmen();
    bool istUtf8();
    qint64 zeichenLänge();
    const uchar* pufferBei(qint64 position) const
    {
        return reinterpret_cast<const uchar*>(m_puffer.constData()) + (position - m_pufferAnfang);
    }
    void tabellenNeuBerechnen();
    void prüfeOffen(const char* text) const;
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
    qint64 m_pos = 0;
    qint64 m_ende = 0;
    // Local input file: the bytes of the file from m_pufferAnfang on.
    QByteArray m_puffer;
    qint64 m_pufferAnfang = 0;
    qint64 m_pufferEnde = 0;
    bool m_zeilenvorschub = false;           // lines end at a line feed
    bool m_zeilenendeOffen = false;          // no line feed met yet to decide it
    Kodierung m_kodierung = Kodierung::Offen;
    qint64 m_asciiBis = 0;                   // the bytes before it are known to be ASCII

    std::array<uchar, 256> m_lese{};
    std::array<uchar, 256> m_schreib{};
    std::array<char16_t, 256> m_dekodieren{};   // read table, then code page
    bool m_asciiUnverändert = true;              // m_dekodieren keeps bytes below 0x80
    bool m_leseIdentisch = true;                 // the read table is the identity
    bool m_schreibAsciiUnverändert = true;       // m_schreib keeps bytes below 0x80
    QString m_zeilenende;
    QByteArray m_zeilenendeBytes;                // untranslated, as searched in the data
    QString m_übersetztesZeilenende;
    mutable server::ZeilenendeTabelle m_tabelle;   // built on first use
    QString m_zeile;                             // reused by line reading
};

} // namespace stammlader::import
