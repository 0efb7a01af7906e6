#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace stammlader {

// Paths may use "/" and "\" alike: deliveries write "\", the platform "/".
bool IstPfadtrenner(QChar c);
// The separator the platform writes.
QChar NativerTrenner();
// The path with every "\" turned into the platform's separator.
QString NativerPfad(const QString& pfad);

// Up to and including the last separator; the whole path when there is none.
QString Verzeichnisteil(const QString& pfad);
// What follows the last separator; the whole path when there is none.
QString Dateiteil(const QString& pfad);
// Up to and including the last separator before the last character; the path
// unchanged when there is none (a root), so walks upwards stop there.
QString Elternverzeichnis(const QString& pfad);
// The last component, one trailing separator ignored; the path as given when
// the rest has no separator.
QString LetzterPfadteil(const QString& pfad);
// Text from a platform call: up to the first NUL, with a separator appended
// when it is not empty and does not already end with one.
QString PfadAusPuffer(const QString& puffer);

} // namespace stammlader
