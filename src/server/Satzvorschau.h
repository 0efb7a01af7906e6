#pragma once

#include "Wert.h"

#include <QString>

#include <utility>
#include <vector>

namespace stammlader::server {

// A field of a stored object that Update would write.
struct Feldänderung {
    QString feld;
    Wert gespeichert;   // empty: the field holds no value
    Wert geliefert;     // empty: the record clears it
};

// A dependent part whose stored rows Update would replace: it replaces them
// whenever a record names the part, without comparing the rows.
struct Teilersatz {
    QString teil;
    qint64 gespeichert = 0;   // rows
    qint64 geliefert = 0;
};

// What Update would do with the pending record, decided as Update decides it.
// Values are the server's own: a reference shows the identification of the
// object it names, or its key when that class has no identification.
struct Satzvorschau {
    enum class Art { Anlegen, Ändern, Unverändert };
    Art art = Art::Anlegen;
    QString klasse;
    // identification fields and their values: the delivered ones for a new
    // object, the stored ones for a stored object
    std::vector<std::pair<QString, Wert>> kennung;
    qint64 nummer = 0;   // a stored object's key; 0 for a new one
    std::vector<Feldänderung> felder;   // Ändern only
    std::vector<Teilersatz> teile;      // Ändern only
};

// Told by a class object what Update would do, record by record.
class Satzbeobachter {
public:
    virtual ~Satzbeobachter();
    virtual void Vorgesehen(const Satzvorschau& satz) = 0;
};

} // namespace stammlader::server
