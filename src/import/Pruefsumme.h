#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

namespace stammlader {
class Sha256;
}

namespace stammlader::server {
class ObjektFabrik;
}

namespace stammlader::import {

// SHA-256 of a script's decoded text in a form that survives re-saving: line
// ends unified, blanks and tabs at the end of each line dropped. It is fed
// the lines as the reader hands them out, so it costs no read of its own. A
// line that still holds line feeds (a reader that knows only CR LF) is split
// at them, so a file with LF line ends gives the same sum.
class Prüfsumme {
public:
    Prüfsumme();
    ~Prüfsumme();
    Prüfsumme(const Prüfsumme&) = delete;
    Prüfsumme& operator=(const Prüfsumme&) = delete;

    void zeileHinzufügen(QStringView zeile);
    // Lower-case hex digits; the sum is finished by the call.
    QString ergebnis();

private:
    void stück(QStringView zeile);

    std::unique_ptr<Sha256> m_hash;
    // The lines go to the hash in large pieces: one call per line costs more
    // than hashing the line itself.
    QByteArray m_puffer;
};

// What one whole read of a script tells: its sum and its record headers.
struct Dateiinhalt {
    QString prüfsumme;
    int sätze = 0;
};

// Reads the script through File (fabrik as for File) once to its end.
// Raises File's errors.
Dateiinhalt DateiinhaltLesen(const QString& pfad, server::ObjektFabrik* fabrik);

} // namespace stammlader::import
