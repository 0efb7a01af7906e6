#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace stammlader {

// A PostgreSQL connection text ("host=db user=x", "postgresql://x@db/dx")
// as libpq itself reads it. Every part of the program that reads one, or
// shows one, goes through here, so there is one reading and one masking.
struct Verbindungsangabe {
    // The settings that carry a value, in libpq's order.
    std::vector<std::pair<QByteArray, QString>> einstellungen;
    // Empty when libpq could read the text; its reason otherwise, without
    // any part of the text itself.
    QString fehler;

    bool gültig() const { return fehler.isEmpty(); }
    bool hat(const char* schlüssel) const;
    QString wert(const char* schlüssel) const;
};

Verbindungsangabe VerbindungsangabeLesen(const QString& text);

// password, sslpassword: values no text of the program may show.
bool IstGeheimerSchlüssel(const QByteArray& schlüssel);

// The settings as "keyword=value" pairs for people, the secrets left out,
// so the text names the place alone; "(ungültige Verbindungsangabe)" for a
// text libpq cannot read.
QString VerbindungOhneGeheimnis(const QString& text);

// Any text that may hold connection texts (a command line, a message): the
// password of every postgresql:// address and the value of every password
// or sslpassword setting become "***"; the rest stays as it is. A value
// whose end cannot be told is masked to the end of the text.
QString GeheimnisseVerbergen(const QString& text);
// The same over arguments that the program joins with blanks.
QStringList GeheimnisseVerbergen(const QStringList& argumente);

} // namespace stammlader
