#pragma once

#include <QString>
#include <QStringList>

namespace stammlader::objektserver {

// Marks a file of the import journal so that the next run imports it
// whatever its revision; the mark keeps who set it (benutzer). The name is
// compared as the run compares it, without regard to case, with "/" taken
// for "\". Refused while a run holds the import lock, since that run would
// overwrite or miss the mark; a name the journal does not hold is a fault
// that lists the nearest names. Answers the marked names as the journal
// writes them (more than one when records differ only in case).
QStringList NeuEinlesenMarkieren(const QString& ort, const QString& name, const QString& benutzer);

// Up to anzahl names of the list nearest to name, nearest first: by edit
// distance without regard to case, of the whole name or of its last part.
QStringList NächsteNamen(const QString& name, const QStringList& namen, int anzahl = 5);

} // namespace stammlader::objektserver
