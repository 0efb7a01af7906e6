#pragma once

#include <QString>

namespace stammlader {

// Protected configuration values: AES-256-GCM with a random key of the user,
// kept in a file only the user can read (created on first use, mode 0600).
// The result is Base64 (no ";" and no line breaks); every call uses a fresh
// nonce, so the same text enciphers differently each time.
QString Verschluesseln(const QString& klartext);

// The reverse of Verschluesseln. A text that does not decipher with the key of
// this user (another user's value, damaged text) raises error -90000.
QString Entschluesseln(const QString& geheimtext);

// Where the key lives: the user's configuration folder, below "quiLOGA".
QString SchluesselDateiPfad();

} // namespace stammlader
