#pragma once

#include <QByteArray>
#include <QString>

namespace stammlader::objektserver {

// Creates a server, or adds the catalogue's new classes and fields to an
// existing one. A new server file is built under a temporary name beside its
// place, missing parent folders included, and renamed into place when
// complete, so that a catalogue that fails leaves no file that looks like a
// server. Faults raise with a German text.
void ServerAnlegen(const QString& db, const QByteArray& katalogJson, const QString& servicePasswort = {});

// The same with the catalogue read from a file.
void ServerAnlegenAusDatei(const QString& db, const QString& katalogDatei, const QString& servicePasswort = {});

} // namespace stammlader::objektserver
