#pragma once

#include <libpq-fe.h>

namespace stammlader::objektserver {

// Fault trials of the shared server: DEXTRION_TRENNEN_NACH=k has PostgreSQL
// end the connection right after the process's k-th round trip (counted over
// all its connections), as a restart of the server or an ended backend
// would: a second connection calls pg_terminate_backend and waits until the
// backend is gone. The point is named on standard error. The setting is
// read once; without it this does nothing.
void RundreiseGetan(PGconn* verbindung);

} // namespace stammlader::objektserver
