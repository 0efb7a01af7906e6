#pragma once

namespace stammlader {

// Operations on an open file's descriptor (QFile::handle()) that Qt does not offer.

// Flushes the operating system's buffers of the file to the disk.
bool DateiAufPlatteSchreiben(int handle);

// Takes an advisory lock without waiting: shared lets other shared holders in,
// exclusive nobody. False when another opener holds a conflicting lock.
bool DateiSperren(int handle, bool exklusiv);

} // namespace stammlader
