#include "Vorschauliste.h"

namespace stammlader::cli {

const QString VorschauAnfang =
    QStringLiteral("Vorschau: Es wird nichts geändert – kein Objekt, kein Importprotokoll, keine Registrierung, "
                   "kein Dauerauftrag, keine Protokolldatei.");
const QString VorschauEnde = QStringLiteral("Vorschau beendet: Es wurde nichts geändert.");

namespace {

QString entscheidung(import::Entscheidung e)
{
    switch (e) {
    case import::Entscheidung::Importieren: return QStringLiteral("würde importiert");
    case import::Entscheidung::BereitsImportiert: return QStringLiteral("bereits importiert");
    case import::Entscheidung::RevisionKleiner: return QStringLiteral("Revision kleiner");
    case import::Entscheidung::Fehler: return QStringLiteral("Fehler");
    case import::Entscheidung::Übergangen: return QStringLiteral("übergangen");
    }
    return QString();
}

QString journal(const import::Dateiergebnis& e)
{
    if (!e.imJournal)
        return QStringLiteral("-");
    return e.journal.status.isEmpty() ? QString::number(e.journal.revision)
                                      : QString::number(e.journal.revision) + QLatin1Char(' ') + e.journal.status;
}

} // namespace

QStringList Vorschauliste(const std::vector<import::Dateiergebnis>& dateien)
{
    const QStringList kopf{QStringLiteral("Datei"), QStringLiteral("Revision"), QStringLiteral("Journal"),
                           QStringLiteral("Entscheidung"), QStringLiteral("Sätze")};
    std::vector<QStringList> zeilen{kopf};
    int anzahl[5] = {};
    qint64 sätze = 0;
    for (const import::Dateiergebnis& e : dateien) {
        ++anzahl[int(e.entscheidung)];
        if (e.sätze > 0)
            sätze += e.sätze;
        zeilen.push_back({e.importName.isEmpty() ? e.pfad : e.importName, e.revision.isEmpty() ? QStringLiteral("-") : e.revision,
                          journal(e), entscheidung(e.entscheidung),
                          e.sätze < 0 ? QStringLiteral("?") : QString::number(e.sätze)});
    }
    std::vector<qsizetype> breite(kopf.size(), 0);
    for (const QStringList& z : zeilen)
        for (qsizetype i = 0; i < z.size(); ++i)
            breite[size_t(i)] = std::max(breite[size_t(i)], z[i].size());

    QStringList aus;
    for (size_t n = 0; n < zeilen.size(); ++n) {
        QString zeile;
        for (qsizetype i = 0; i < zeilen[n].size(); ++i)
            zeile += i + 1 < zeilen[n].size() ? zeilen[n][i].leftJustified(breite[size_t(i)] + 2) : zeilen[n][i];
        aus << zeile;
        if (n > 0 && !dateien[n - 1].grund.isEmpty()) {
            QString grund = dateien[n - 1].grund;
            grund.replace(QStringLiteral("\r\n"), QStringLiteral("\n    "));
            aus << QStringLiteral("    ") + grund;
        }
    }
    aus << QStringLiteral("Zusammenfassung: %1 Dateien – %2 würden importiert, %3 bereits importiert, "
                          "%4 mit kleinerer Revision, %5 mit Fehler, %6 übergangen; %7 Sätze")
               .arg(dateien.size())
               .arg(anzahl[int(import::Entscheidung::Importieren)])
               .arg(anzahl[int(import::Entscheidung::BereitsImportiert)])
               .arg(anzahl[int(import::Entscheidung::RevisionKleiner)])
               .arg(anzahl[int(import::Entscheidung::Fehler)])
               .arg(anzahl[int(import::Entscheidung::Übergangen)])
               .arg(sätze);
    return aus;
}

} // namespace stammlader::cli
