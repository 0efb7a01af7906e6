#include "Journalpflege.h"

#include "Schluesselvergleich.h"
#include "ServerFehler.h"
#include "Speicher.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace stammlader::objektserver {

namespace {

int abstand(const QString& a, const QString& b)
{
    std::vector<int> zeile(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        zeile[size_t(j)] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int links = int(i);
        int diagonal = zeile[0];
        zeile[0] = links;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int oben = zeile[size_t(j)];
            const int ersetzen = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            links = std::min({oben + 1, links + 1, ersetzen});
            diagonal = oben;
            zeile[size_t(j)] = links;
        }
    }
    return zeile[size_t(b.size())];
}

QString letzterTeil(const QString& name) { return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1); }

} // namespace

QStringList NächsteNamen(const QString& name, const QStringList& namen, int anzahl)
{
    const QString gesucht = name.toCaseFolded();
    std::vector<std::pair<int, QString>> rang;
    rang.reserve(size_t(namen.size()));
    for (const QString& n : namen) {
        const QString gefaltet = n.toCaseFolded();
        rang.emplace_back(std::min(abstand(gesucht, gefaltet), abstand(letzterTeil(gesucht), letzterTeil(gefaltet))), n);
    }
    std::sort(rang.begin(), rang.end());
    rang.erase(std::unique(rang.begin(), rang.end()), rang.end());
    QStringList ergebnis;
    for (size_t i = 0; i < rang.size() && ergebnis.size() < anzahl; ++i)
        ergebnis << rang[i].second;
    return ergebnis;
}

QStringList NeuEinlesenMarkieren(const QString& ort, const QString& name, const QString& benutzer)
{
    const QString gesucht = QString(name).replace(QLatin1Char('/'), QLatin1Char('\\'));
    Speicher sp(ort);
    Datenbank& db = sp.db();
    if (!db.importSperreVersuchen()) {
        const QString inhaber = db.importSperreInhaber();
        throw serverFehler(ServerFehlernummer::Allgemein,
                           QStringLiteral("Die Datei '%1' kann jetzt nicht zum erneuten Einlesen markiert werden: "
                                          "Auf dem Server läuft ein Import%2. Bitte nach seinem Ende wiederholen.")
                               .arg(name, inhaber.isEmpty() ? QString() : QStringLiteral(" (gehalten von %1)").arg(inhaber)));
    }
    struct Freigabe {
        Datenbank& db;
        ~Freigabe() { db.importSperreFreigeben(); }
    } freigabe{db};

    const KlassenDef& journal = *sp.katalog().klasse(QStringLiteral("ImportProtokoll"));
    const QString tabelle = bezeichner(journal.tabelle());
    std::vector<qint64> nummern;
    QStringList getroffen;
    QStringList andere;
    {
        Anweisung a = db.anweisung(QStringLiteral("SELECT \"Nummer\", \"Datei\" FROM %1 ORDER BY \"Nummer\"").arg(tabelle));
        while (a.schritt()) {
            const QString datei = a.istNull(1) ? QString() : a.text(1);
            if (VergleicheSchlüssel(datei, gesucht, false) == 0) {
                nummern.push_back(a.ganzzahl(0));
                getroffen << datei;
            } else {
                andere << datei;
            }
        }
    }
    if (nummern.empty()) {
        const QStringList nah = NächsteNamen(gesucht, andere);
        throw serverFehler(ServerFehlernummer::Daten,
                           QStringLiteral("Die Datei '%1' steht nicht im Importjournal; %2")
                               .arg(name, nah.isEmpty() ? QStringLiteral("das Journal ist leer")
                                                        : QStringLiteral("am nächsten kommen: ") + nah.join(QStringLiteral(", "))));
    }
    sp.schreibAnfang();
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = 1, %3 = ? WHERE \"Nummer\" = ?")
                            .arg(tabelle, bezeichner(journal.feld(u"NeuEinlesen")->spalte()),
                                 bezeichner(journal.feld(u"NeuEinlesenVon")->spalte()));
    for (const qint64 nummer : nummern) {
        Anweisung u = db.anweisung(sql);
        if (benutzer.isEmpty())
            u.bindenNull(1);
        else
            u.binden(1, benutzer);
        u.binden(2, nummer);
        u.ausführen();
    }
    sp.bestätigen();
    getroffen.removeDuplicates();
    return getroffen;
}

} // namespace stammlader::objektserver
