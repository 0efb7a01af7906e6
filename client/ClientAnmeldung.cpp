#include "ClientAnmeldung.h"

#include "PrivatDatei.h"
#include "ProzessListe.h"

#include <QByteArrayList>

namespace stammlader::client {

namespace {

std::optional<ClientAnmeldung> dateiLesen()
{
    const std::optional<QByteArray> inhalt = PrivatDateiLesen(AnmeldungsDatei());
    if (!inhalt)
        return std::nullopt;
    ClientAnmeldung a;
    const QByteArrayList zeilen = inhalt->split('\n');
    for (const QByteArray& zeile : zeilen) {
        const qsizetype gleich = zeile.indexOf('=');
        if (gleich <= 0)
            continue;
        const QByteArray schlüssel = zeile.left(gleich);
        const QString wert = QString::fromUtf8(zeile.mid(gleich + 1));
        if (schlüssel == "prozess")
            a.prozess = wert.toLongLong();
        else if (schlüssel == "benutzer")
            a.benutzer = wert;
        else if (schlüssel == "version")
            a.version = wert;
    }
    if (a.prozess <= 0 || a.benutzer.isEmpty())
        return std::nullopt;
    return a;
}

} // namespace

QString AnmeldungsDatei()
{
    return PrivaterLaufzeitOrdner(QStringLiteral("dextrion")) + QStringLiteral("/client-anmeldung");
}

void AnmeldungVeröffentlichen(const ClientAnmeldung& anmeldung)
{
    QByteArray inhalt;
    inhalt += "prozess=" + QByteArray::number(anmeldung.prozess) + '\n';
    inhalt += "benutzer=" + anmeldung.benutzer.toUtf8() + '\n';
    inhalt += "version=" + anmeldung.version.toUtf8() + '\n';
    PrivatDateiSchreiben(AnmeldungsDatei(), inhalt);
}

std::optional<ClientAnmeldung> AnmeldungLesen()
{
    std::optional<ClientAnmeldung> a = dateiLesen();
    // A client that ended without withdrawing (killed) leaves its file behind.
    if (a && !ProzessExistiert(a->prozess))
        return std::nullopt;
    return a;
}

bool AnmeldungZurückziehen(qint64 prozess)
{
    const std::optional<ClientAnmeldung> a = dateiLesen();
    if (!a || a->prozess != prozess)
        return false;
    return PrivatDateiEntfernen(AnmeldungsDatei());
}

} // namespace stammlader::client
