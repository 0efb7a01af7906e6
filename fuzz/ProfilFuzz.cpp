// Profile files: a key written reads back, every other key keeps its value
// and every other line of the file stays as it was; a key removed is gone and
// takes nothing else with it. The first input line is "section|key|value",
// the rest is the file.
#include "FuzzHilfe.h"

#include "CodePage.h"
#include "Fehler.h"
#include "ProfilDatei.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <optional>

using namespace stammlader;

namespace {

using Bestand = std::map<std::pair<QString, QString>, std::optional<QString>>;

QString Klein(const QString& s) { return s.toCaseFolded(); }

bool Blank(QChar c) { return c == u' ' || c == u'\t'; }

QString Trimmen(const QString& s)
{
    qsizetype a = 0, e = s.size();
    while (a < e && Blank(s[a]))
        ++a;
    while (e > a && Blank(s[e - 1]))
        --e;
    return s.mid(a, e - a);
}

// Section names the file has; every key of each with its value.
Bestand Lesen(const QString& datei, const QByteArray& inhalt, const QString& auch)
{
    QStringList sektionen{auch};
    for (const QString& zeile : AusCodePage(inhalt).split(u'\n')) {
        const QString t = Trimmen(zeile);
        const qsizetype zu = t.indexOf(u']');
        if (t.startsWith(u'[') && zu > 0)
            sektionen.append(Trimmen(t.mid(1, zu - 1)));
    }
    Bestand b;
    for (const QString& s : sektionen)
        for (const QString& k : ProfilSchlüssel(datei, s))
            b[{Klein(s), Klein(k)}] = ProfilLesen(datei, s, k);
    return b;
}

// The file's lines without their ends. A last line without a line end is a
// line, even when it is a lone CR.
QList<QByteArray> Zeilen(QByteArray inhalt)
{
    QList<QByteArray> z = inhalt.split('\n');
    if (!z.isEmpty() && z.last().isEmpty())
        z.removeLast();
    for (QByteArray& zeile : z)
        if (zeile.endsWith('\r'))
            zeile.chop(1);
    return z;
}

QByteArray DateiLesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// NUL and CR shown as escapes, so a report is not cut short or overprinted
QString Zeigen(const QList<QByteArray>& z)
{
    QString s = QString::fromLatin1(z.join("|"));
    s.replace(QChar(0), QStringLiteral("\\0")).replace(u'\r', QStringLiteral("\\r"));
    return s;
}

bool Gültig(const QString& name)
{
    return !name.isEmpty() && Trimmen(name) == name && !name.contains(u'\r') && !name.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t größe)
{
    const QByteArray roh = Eingabe(daten, größe);
    const qsizetype zeilenende = roh.indexOf('\n');
    if (zeilenende < 0)
        return 0;
    const QList<QByteArray> teile = roh.left(zeilenende).split('|');
    if (teile.size() != 3)
        return 0;
    const QString sektion = AusCodePage(teile[0]);
    const QString schlüssel = AusCodePage(teile[1]);
    const QString wert = AusCodePage(teile[2]);
    if (!Gültig(sektion) || sektion.contains(u']') || !Gültig(schlüssel) || schlüssel.contains(u'=')
        || schlüssel.startsWith(u'[') || wert.contains(u'\r') || wert.contains(u'\n'))
        return 0;
    const QByteArray inhalt = roh.mid(zeilenende + 1);

    static QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("quiLOGA.ini"));
    {
        QFile f(datei);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size())
            std::abort();
    }
    ProfilCacheLeeren();

    const Bestand vorher = Lesen(datei, inhalt, sektion);
    const QList<QByteArray> alt = Zeilen(inhalt);
    ProfilSchreiben(datei, sektion, schlüssel, wert);
    const QByteArray geschrieben = DateiLesen(datei);

    // the key reads back as written (less the blanks and quotes a reader drops)
    const std::optional<QString> gelesen = ProfilLesen(datei, sektion, schlüssel);
    PRUEFEN(gelesen.has_value(), QStringLiteral("[%1] %2 missing after writing").arg(sektion, schlüssel));
    QString erwartet = Trimmen(wert);
    if (erwartet.size() >= 2 && (erwartet.front() == u'"' || erwartet.front() == u'\'') && erwartet.back() == erwartet.front())
        erwartet = erwartet.mid(1, erwartet.size() - 2);
    PRUEFEN(*gelesen == erwartet, QStringLiteral("[%1] %2 reads '%3' instead of '%4'").arg(sektion, schlüssel, *gelesen, erwartet));

    // every other key keeps its value
    Bestand nachher = Lesen(datei, geschrieben, sektion);
    for (const auto& [name, w] : vorher) {
        if (name == std::pair{Klein(sektion), Klein(schlüssel)})
            continue;
        PRUEFEN(nachher.count(name) && nachher[name] == w,
                QStringLiteral("[%1] %2 changed by writing [%3] %4").arg(name.first, name.second, sektion, schlüssel));
    }

    // one line changed or inserted, or a section added at the end
    const QList<QByteArray> neu = Zeilen(geschrieben);
    qsizetype vorn = 0;
    while (vorn < alt.size() && vorn < neu.size() && alt[vorn] == neu[vorn])
        ++vorn;
    qsizetype hinten = 0;
    while (hinten < alt.size() - vorn && hinten < neu.size() - vorn
           && alt[alt.size() - 1 - hinten] == neu[neu.size() - 1 - hinten])
        ++hinten;
    PRUEFEN(alt.size() - vorn - hinten <= 1 && neu.size() - vorn - hinten <= 2,
            QStringLiteral("before: %1\nafter: %2").arg(Zeigen(alt), Zeigen(neu)));

    // removing the key takes only its own lines
    ProfilLöschen(datei, sektion, schlüssel);
    PRUEFEN(!ProfilLesen(datei, sektion, schlüssel).has_value(), QStringLiteral("[%1] %2 still there").arg(sektion, schlüssel));
    const QList<QByteArray> danach = Zeilen(DateiLesen(datei));
    qsizetype j = 0;
    for (const QByteArray& zeile : neu)
        if (j < danach.size() && danach[j] == zeile)
            ++j;
    PRUEFEN(j == danach.size(), QStringLiteral("removing changed other lines:\n%1\n%2").arg(Zeigen(neu), Zeigen(danach)));
    nachher = Lesen(datei, DateiLesen(datei), sektion);
    for (const auto& [name, w] : vorher) {
        if (name == std::pair{Klein(sektion), Klein(schlüssel)})
            continue;
        PRUEFEN(nachher.count(name) && nachher[name] == w,
                QStringLiteral("[%1] %2 changed by removing [%3] %4").arg(name.first, name.second, sektion, schlüssel));
    }
    return 0;
}
