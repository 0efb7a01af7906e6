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

constexpr qsizetype LängsterWert = 60;   // characters of a value the text shows

QString gekürzt(const QString& text)
{
    return text.size() <= LängsterWert ? text : text.left(LängsterWert) + QStringLiteral("…");
}

// A field's value: texts in quotes, so blanks and the empty text show.
QString feldwert(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return QStringLiteral("(leer)");
    if (w.istText())
        return QLatin1Char('\'') + gekürzt(w.textRef()) + QLatin1Char('\'');
    return w.text();
}

// An identification value as the protocol writes it.
QString kennwert(const Wert& w)
{
    if (w.istLeer() || w.istNull())
        return QStringLiteral("(leer)");
    return gekürzt(w.istText() ? w.textRef() : w.text());
}

QString zeilen(qint64 n) { return n == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(n); }

} // namespace

QStringList Änderungsblock(const import::Dateiänderungen& datei)
{
    QStringList aus{QStringLiteral("Änderungen in %1:").arg(datei.importName)};
    for (const import::Objektänderung& o : datei.erste) {
        const server::Satzvorschau& s = o.satz;
        const bool neu = s.art == server::Satzvorschau::Art::Anlegen;
        QString zeile = (neu ? QStringLiteral("  neu       ") : QStringLiteral("  geändert  ")) + s.klasse;
        QStringList kennung;
        for (const auto& [feld, wert] : s.kennung)
            kennung << feld + QStringLiteral(" = ") + kennwert(wert);
        if (!kennung.isEmpty())
            zeile += QLatin1Char(' ') + kennung.join(QStringLiteral(", "));
        if (s.nummer > 0)
            zeile += QStringLiteral(" (Nummer = %1)").arg(s.nummer);
        if (!neu && !o.verglichen)
            zeile += QStringLiteral(" (Felder nicht verglichen: hängt von einem früheren Satz dieser Lieferung ab)");
        aus << zeile;
        for (const server::Feldänderung& f : s.felder)
            aus << QStringLiteral("              %1: %2 → %3").arg(f.feld, feldwert(f.gespeichert), feldwert(f.geliefert));
        for (const server::Teilersatz& t : s.teile)
            aus << QStringLiteral("              <%1>: %2 → %3").arg(t.teil, zeilen(t.gespeichert), zeilen(t.geliefert));
    }
    const import::Änderungszahlen& z = datei.zahlen;
    const qint64 weitere = z.angelegt + z.geändert - qint64(datei.erste.size());
    if (weitere > 0)
        aus << QStringLiteral("  … und %1 weitere").arg(weitere);
    aus << QStringLiteral("  %1 neu, %2 geändert, %3 unverändert").arg(z.angelegt).arg(z.geändert).arg(z.unverändert);
    return aus;
}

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
