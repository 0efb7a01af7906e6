#include "Aufruf.h"

namespace stammlader::cli {

namespace {

const Option kOptionen[] = {
    {"--help", "-h", nullptr, "diese Hilfe zeigen und enden",
     [](Aufruf& a, const QString&) { a.art = Aufruf::Art::Hilfe; }},
    {"--version", nullptr, nullptr, "die Version zeigen und enden",
     [](Aufruf& a, const QString&) { a.art = Aufruf::Art::Version; }},
    {"--vorschau", nullptr, nullptr, "zeigen, was ein Lauf täte, ohne etwas zu ändern",
     [](Aufruf& a, const QString&) { a.vorschau = true; }},
    {"--aenderungen", nullptr, nullptr, "mit --vorschau: jedes Objekt, das angelegt oder geändert würde",
     [](Aufruf& a, const QString&) { a.änderungen = true; }},
    {"--bericht", nullptr, "DATEI.json", "am Ende einen Bericht im JSON-Format schreiben",
     [](Aufruf& a, const QString& wert) {
         if (wert.isEmpty()) {
             a.art = Aufruf::Art::Fehler;
             a.fehler = QStringLiteral("die Option '--bericht' braucht einen Dateinamen");
         }
         a.bericht = wert;
     }},
};

const Option* finden(const QString& name)
{
    for (const Option& o : kOptionen)
        if (name == QLatin1String(o.lang) || (o.kurz && name == QLatin1String(o.kurz)))
            return &o;
    return nullptr;
}

} // namespace

std::span<const Option> Optionen() { return kOptionen; }

Aufruf AufrufLesen(const QStringList& argumente)
{
    // In order, as getopt does: the first help, version or fault ends the reading.
    Aufruf aufruf;
    QStringList zeile;
    auto fehler = [&](const QString& text) {
        aufruf.art = Aufruf::Art::Fehler;
        aufruf.fehler = text;
        return aufruf;
    };
    bool optionenZuEnde = false;
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString& arg = argumente[i];
        if (optionenZuEnde || !arg.startsWith(QLatin1Char('-'))) {
            zeile << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionenZuEnde = true;
            continue;
        }
        const qsizetype gleich = arg.startsWith(QLatin1String("--")) ? arg.indexOf(QLatin1Char('=')) : -1;
        const QString name = gleich < 0 ? arg : arg.left(gleich);
        const Option* o = finden(name);
        if (!o)
            return fehler(QStringLiteral("unbekannte Option '%1'").arg(arg));
        QString wert;
        if (o->wert) {
            if (gleich >= 0)
                wert = arg.mid(gleich + 1);
            else if (i + 1 < argumente.size())
                wert = argumente[++i];
            else
                return fehler(QStringLiteral("die Option '%1' braucht einen Wert (%2)").arg(name, QLatin1String(o->wert)));
        } else if (gleich >= 0) {
            return fehler(QStringLiteral("die Option '%1' nimmt keinen Wert").arg(name));
        }
        o->anwenden(aufruf, wert);
        if (aufruf.art != Aufruf::Art::Lauf)
            return aufruf;
    }
    if (aufruf.änderungen && !aufruf.vorschau)
        return fehler(QStringLiteral("die Option '--aenderungen' gilt nur mit '--vorschau'"));
    aufruf.kommandozeile = zeile.join(QLatin1Char(' '));
    return aufruf;
}

QString Hilfetext()
{
    QString optionen;
    for (const Option& o : kOptionen) {
        QString spalte = o.kurz ? QStringLiteral("%1, %2").arg(QLatin1String(o.kurz), QLatin1String(o.lang))
                                : QStringLiteral("    ") + QLatin1String(o.lang);
        if (o.wert)
            spalte += QLatin1Char(' ') + QLatin1String(o.wert);
        optionen += QStringLiteral("  ") + spalte.leftJustified(22) + QLatin1Char(' ') + QString::fromUtf8(o.text)
                    + QLatin1Char('\n');
    }
    return QStringLiteral(
               "Aufruf: stammlader-batch [OPTION ...] [S:SERVER P:PROTOKOLL L:LOGORDNER]\n"
               "\n"
               "Lädt eine Stammdatenlieferung (DXImport.cfg und ImportDaten/ImportStammDaten.kon)\n"
               "ohne Fenster in den Dextrion-Server: die in STAMMLADER_PROGRAMMPFAD, sonst die\n"
               "neben dem Programm, sonst die im aktuellen Ordner, sonst die zuletzt im Fenster\n"
               "gewählte.\n"
               "\n"
               "  stammlader-batch\n"
               "      Wie \"Starten\" im Fenster: wartet bis zu 100 Sekunden auf die Anmeldung\n"
               "      des laufenden Dextrion-Clients und übernimmt dessen Verbindung.\n"
               "  stammlader-batch S:SERVER P:PROTOKOLL L:LOGORDNER\n"
               "      Wie der Aufruf durch den Updater: sofortiger Lauf mit diesen\n"
               "      Verbindungsdaten, das Protokoll geht in den Logordner.\n"
               "  stammlader-batch /?\n"
               "      Die Regeln der Steuerdatei DXImport.cfg.\n"
               "\n"
               "Optionen:\n")
           + optionen
           + QStringLiteral(
               "  --                     alles Folgende ist Kommandozeile, auch wenn es mit - beginnt\n"
               "\n"
               "Ausgabe: die Protokollzeilen und danach die Details auf der Standardausgabe;\n"
               "Status, Fortschritt und Meldungen auf der Standardfehlerausgabe.\n"
               "\n"
               "Rückgabewert:\n"
               "  0  importiert oder bereits importiert (auch --help, --version, /?)\n"
               "  1  importiert mit fehlerhaften Importsätzen oder ohne Registrierung,\n"
               "     oder der Import brach ab\n"
               "  2  nicht ausgeführt (Importskript fehlt, keine Verbindung) oder falscher Aufruf\n"
               "\n"
               "Protokolldatei: \"Protokoll Import <Datum Uhrzeit>.txt\" im Logordner von L:;\n"
               "ohne L:, oder wenn der Logordner fehlt oder nicht beschreibbar ist,\n"
               "\"Stammlader.Log\" im Programmordner.\n"
               "\n"
               "Umgebungsvariablen:\n"
               "  STAMMLADER_PROGRAMMPFAD  Programmordner mit der Lieferung\n"
               "                           (sonst der Ordner des Programms)\n"
               "  DEXTRION_SERVER_DB       der eingebettete Server, den die lokale Anmeldung\n"
               "                           erreicht (sonst $XDG_DATA_HOME/dextrion/server.db)\n"
               "  STAMMLADER_LOCALE        en-US statt der deutschen Einstellungen\n"
               "  STAMMLADER_EDITOR        das Programm, das Details und Protokoll zeigt\n");
}

QString Versionstext() { return QStringLiteral("stammlader-batch " STAMMLADER_VERSION); }

} // namespace stammlader::cli
