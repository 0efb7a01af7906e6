#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace stammlader {

// Operations on an open file's descriptor (QFile::handle()) that Qt does not offer.

// Flushes the operating system's buffers of the file to the disk.
bool DateiAufPlatteSchreiben(int handle);

// Reads up to anzahl bytes from the given offset without moving the file
// pointer; fewer only at the end of the file. The count read, -1 on failure.
qint64 DateiLesenAb(int handle, qint64 position, char* ziel, qint64 anzahl);

// Writes all of the content at the file pointer, again after an interrupted
// call. False, with the system's error number set, when the system writes no
// more.
bool DateiGanzSchreiben(int handle, const QByteArray& inhalt);

// Takes an advisory lock without waiting: shared lets other shared holders in,
// exclusive nobody. False when another opener holds a conflicting lock.
bool DateiSperren(int handle, bool exklusiv);

} // namespace stammlader
