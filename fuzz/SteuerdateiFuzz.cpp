// The import control file: a valid file yields a date of the required form,
// a refused one names the first broken rule, and since the last line of a
// key counts, a file read twice in a row (or after a comment) gives the same.
#include "FuzzHilfe.h"

#include "AnsichtRecorder.h"
#include "Editor.h"
#include "ObjektFabrik.h"
#include "Steuerung.h"
#include "Uhr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace stammlader;
using namespace stammlader::app;

namespace {

class KeinEditor : public Editorstart {
public:
    std::optional<qint64> Starten(const QString&) override { return std::nullopt; }
};

struct Ergebnis {
    bool gültig = false;
    QString fehler, datum;
    QStringList benötigt, zurücksetzen;
    bool operator==(const Ergebnis&) const = default;
};

const QStringList Regeln = {QStringLiteral("In der CFG-Datei fehlt die Zeile <ImportName:>"),
                            QStringLiteral("Der Importname muss mit <DXImport> beginnen"),
                            QStringLiteral("Die Zeichenfolge nach <DXImport> muss das Format <yyyymmdd> haben")};

Ergebnis Lesen(const QByteArray& inhalt)
{
    static QTemporaryDir ordner;
    static QTemporaryDir temp;
    static const bool angelegt = [] {
        QDir().mkpath(ordner.filePath(QStringLiteral("ImportDaten")));
        QFile s(ordner.filePath(QStringLiteral("ImportDaten/ImportStammDaten.kon")));
        return s.open(QIODevice::WriteOnly) && s.write("( $REV: 1 $ )\r\n") > 0;
    }();
    if (!angelegt)
        std::abort();
    {
        QFile f(ordner.filePath(QStringLiteral("DXImport.cfg")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size())
            std::abort();
    }
    AnsichtRecorder ansicht;
    TestUhr uhr{QDateTime(QDate(2024, 3, 18), QTime(14, 30, 15), Qt::UTC)};
    server::LeereObjektFabrik fabrik;
    KeinEditor editor;
    Steuerung st{Umgebung{ansicht, uhr, fabrik, editor, ordner.path(), temp.path()}};
    if (!st.ImportDateiVorhanden() || !st.CfgDateiVorhanden())
        std::abort();
    Ergebnis e;
    e.gültig = st.CfgDateiLesen();
    const Laufzustand& z = st.Zustand();
    e.fehler = z.CfgFehler;
    e.datum = z.ImportDatum;
    e.benötigt = z.BenötigtListe;
    e.zurücksetzen = z.ZurücksetzenListe;
    return e;
}

QString Zeigen(const Ergebnis& e)
{
    return QStringLiteral("%1 '%2' '%3' [%4] [%5]")
        .arg(e.gültig).arg(e.fehler, e.datum, e.benötigt.join(u';'), e.zurücksetzen.join(u';'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t größe)
{
    const QByteArray inhalt = Eingabe(daten, größe);
    const Ergebnis e = Lesen(inhalt);
    if (e.gültig) {
        PRUEFEN(e.fehler.isEmpty(), e.fehler);
        const QString& d = e.datum;
        bool ziffern = d.size() == 8;
        for (QChar c : d)
            ziffern = ziffern && c >= u'0' && c <= u'9';
        PRUEFEN(ziffern && d.left(4).toInt() > 2012 && d.mid(4, 2).toInt() >= 1 && d.mid(4, 2).toInt() <= 12
                    && d.mid(6, 2).toInt() >= 1 && d.mid(6, 2).toInt() <= 31,
                Zeigen(e));
    } else {
        PRUEFEN(Regeln.contains(e.fehler) || e.fehler.startsWith(QStringLiteral("Die CFG-Datei kann nicht gelesen werden: ")),
                Zeigen(e));
        PRUEFEN(e.benötigt.isEmpty() && e.zurücksetzen.isEmpty(), Zeigen(e));
    }

    // the last line of each key counts: the file twice over reads the same
    if (inhalt.endsWith("\r\n")) {
        const Ergebnis doppelt = Lesen(inhalt + inhalt);
        PRUEFEN(doppelt == e, QStringLiteral("once: %1\ntwice: %2").arg(Zeigen(e), Zeigen(doppelt)));
    }
    // a comment in front changes nothing, written with the file's own line
    // end (a file's line end is decided once, from its first one; a lone CR
    // or a byte-order mark make that decision depend on the position)
    bool einsamesCr = false;
    for (qsizetype i = 0; i < inhalt.size(); ++i)
        einsamesCr = einsamesCr || (inhalt[i] == '\r' && (i + 1 == inhalt.size() || inhalt[i + 1] != '\n'));
    if (!inhalt.startsWith('\xEF') && !einsamesCr) {
        const qsizetype lf = inhalt.indexOf('\n');
        const QByteArray ende = lf > 0 && inhalt[lf - 1] == '\r' ? "\r\n" : "\n";
        const Ergebnis kommentiert = Lesen("; Lieferung" + ende + inhalt);
        PRUEFEN(kommentiert == e, QStringLiteral("plain: %1\ncommented: %2").arg(Zeigen(e), Zeigen(kommentiert)));
    }
    return 0;
}
