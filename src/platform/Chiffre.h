#pragma once

#include <QString>

namespace stammlader {

// Protected configuration values: AES-256-GCM. The result is Base64 (no ";"
// and no line breaks); every call uses a fresh nonce, so the same text
// enciphers differently each time.
//
// A value of a profile file shared by an installation is enciphered with the
// installation's key, kept beside that file with the file's own access
// rights: whoever may read the file may read its protected values, as with
// the original, which kept them only from the eye. Without a profile file
// the value takes the user's own key (a private file, created on first use).
QString Verschlüsseln(const QString& klartext, const QString& profilDatei = QString());

// The reverse of Verschluesseln. Values of either key read, so that values
// written with the user's own key by earlier versions still read for that
// user. A text that does not decipher (another user's own key, damaged text,
// a missing key) raises error -90000.
QString Entschlüsseln(const QString& geheimtext, const QString& profilDatei = QString());

// The installation's key beside a profile file.
QString InstallationsSchlüsselPfad(const QString& profilDatei);

// Where the key lives: the user's configuration folder, below "quiLOGA".
QString SchlüsselDateiPfad();

} // namespace stammlader
