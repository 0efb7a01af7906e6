#pragma once

namespace stammlader::objektserver {

// Fault trials of the embedded server, as SQLite's own I/O-error and
// full-disk tests make them: DEXTRION_SCHREIBFEHLER_NACH=k makes the
// process's k-th xWrite, xSync or xTruncate fail, counted over every file
// SQLite writes (database, log, journal). DEXTRION_SCHREIBFEHLER_ART=voll
// answers SQLITE_FULL from the k-th point on, as a full disk does; anything
// else answers that one point with an I/O error (SQLITE_IOERR_WRITE, _FSYNC,
// _TRUNCATE). The failing point is named on standard error. Both settings
// are read once.
//
// The name of the VFS to open databases with: a shim around the default VFS
// while the setting is present, else null (the default itself).
const char* SchreibfehlerVfs();

} // namespace stammlader::objektserver
