#pragma once

#include "Wert.h"

#include <QString>

#include <optional>

namespace stammlader::server {

// Named arguments of the class-specific operations. An unset optional is an
// argument the caller did not pass.

struct EinstellungsTypSchreibenArgumente {
    qint16 Nummer = 0;                 // by reference: the server may write a new number
    std::optional<QString> Kennung;
    std::optional<QString> Beschreibung;
    std::optional<qint32> DatenTyp;
    std::optional<Wert> Einstellungen; // entry list 0..m, position 0 not an entry
};

struct EinstellungsTypLesenArgumente {
    qint16 Nummer = 0;
    Wert Einstellungen;                // by reference: filled by the server
};

struct DeleteArgumente {
    qint16 Nummer = 0;
};

struct DauerauftragSchreibenArgumente {
    std::optional<QString> StartZeitpunkt;
    std::optional<QString> LetzterZeitpunkt;
};

struct ImportProtokollSchreibenArgumente {
    QString Datei;
    QString Revision;
    QString Status;
    bool SammelDatei = false;
    double ZeitpunktStart = 0;   // date kind: days since 30.12.1899
    double ZeitpunktEnde = 0;
    qint32 Eingelesen = 0;
    qint32 Geändert = 0;
    qint32 Angelegt = 0;
    std::optional<QString> Prüfsumme;   // left out: the record keeps what it holds
    // The file's size in bytes and its modification time (date kind) as it
    // was read for the sum: written with the sum, null when left out, so
    // that a record never pairs a sum with another version's size and time.
    std::optional<double> Dateigröße;
    std::optional<double> Dateizeit;
    // Who wrote the record, where, with what, and how long the file took:
    // written with every record, empty (-1) as null.
    QString Benutzer;
    QString Rechner;
    QString Programmversion;
    qint64 DauerMs = -1;
};

} // namespace stammlader::server
