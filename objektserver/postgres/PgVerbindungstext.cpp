#include "PgVerbindungstext.h"

#include "ServerFehler.h"

#include <QStringList>

namespace stammlader::objektserver {

namespace {

[[noreturn]] void ungültig(const QString& grund)
{
    throw serverFehler(ServerFehlernummer::Allgemein, QStringLiteral("Ungültiger Servername: %1").arg(grund));
}

QString wert(const QString& w)
{
    // a value of a connection text in quotes, so blanks and quotes pass
    QString t = w;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}


bool LokalerHost(const QString& host)
{
    return host.isEmpty() || host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@'))
           || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

} // namespace

QString NetzVerbindung(const QString& servername)
{
    const QString name = servername.trimmed();
    if (name.isEmpty())
        ungültig(QStringLiteral("es ist kein Server angegeben"));
    QString verbindung;
    if (name.contains(QLatin1String("://")) || name.contains(QLatin1Char('='))) {
        verbindung = name;
    } else {
        QString host = name;
        QString port;
        if (host.startsWith(QLatin1Char('['))) {
            const qsizetype ende = host.indexOf(QLatin1Char(']'));
            if (ende < 0)
                ungültig(name);
            port = host.mid(ende + 1);
            host = host.mid(1, ende - 1);
            if (!port.isEmpty() && !port.startsWith(QLatin1Char(':')))
                ungültig(name);
            port = port.mid(1);
        } else if (host.count(QLatin1Char(':')) == 1) {
            port = host.section(QLatin1Char(':'), 1);
            host = host.section(QLatin1Char(':'), 0, 0);
        }
        bool zahl = true;
        if (!port.isEmpty())
            port.toUShort(&zahl);
        if (host.isEmpty() || !zahl)
            ungültig(name);
        verbindung = QStringLiteral("host=") + wert(host);
        if (!port.isEmpty())
            verbindung += QStringLiteral(" port=") + port;
    }
    const Verbindungsangabe angabe = VerbindungsangabeLesen(verbindung);
    if (!angabe.gültig())
        ungültig(angabe.fehler);
    if (angabe.hat("password"))
        ungültig(QStringLiteral("ein Passwort gehört nicht in den Servernamen (PGPASSWORD, ~/.pgpass oder PGSERVICE)"));
    return verbindung;
}

bool VerschlüsselungVorgeben(const Verbindungsangabe& angabe)
{
    if (angabe.hat("sslmode") || angabe.hat("service") || qEnvironmentVariableIsSet("PGSSLMODE")
        || qEnvironmentVariableIsSet("PGSERVICE"))
        return false;
    const QString host = angabe.hat("host") ? angabe.wert("host") : qEnvironmentVariable("PGHOST");
    const QString adresse = angabe.hat("hostaddr") ? angabe.wert("hostaddr") : qEnvironmentVariable("PGHOSTADDR");
    for (const QString& h : (host + QLatin1Char(',') + adresse).split(QLatin1Char(',')))
        if (!LokalerHost(h.trimmed()))
            return true;
    return false;
}

} // namespace stammlader::objektserver
