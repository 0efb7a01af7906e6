#include "ProfilDatei.h"

#include "CodePage.h"
#include "Fehler.h"
#include "GrossKleinPfad.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>

#include <sys/stat.h>

namespace stammlader {

namespace {

// What identifies one state of a file on disk; a rename-in replacement changes
// the inode even when size and time stay the same.
struct Stempel {
    bool vorhanden = false;
    qint64 größe = 0;
    qint64 sekunden = 0;
    qint64 nanosekunden = 0;
    quint64 inode = 0;
    friend bool operator==(const Stempel&, const Stempel&) = default;
};

Stempel stempelVon(const QString& pfad)
{
    struct stat st {};
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return {};
    return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), quint64(st.st_ino)};
}

struct Datei {
    Stempel stempel;
    bool lesbar = true;
    QStringList zeilen;
};

std::map<QString, Datei>& cache()
{
    static std::map<QString, Datei> c;
    return c;
}

bool istLeerraum(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimmen(QStringView t)
{
    qsizetype a = 0;
    qsizetype e = t.size();
    while (a < e && istLeerraum(t[a]))
        ++a;
    while (e > a && istLeerraum(t[e - 1]))
        --e;
    return t.mid(a, e - a);
}

bool gleich(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Section name of a "[...]" line; nothing for other lines.
std::optional<QStringView> sektionsName(QStringView zeile)
{
    const QStringView t = trimmen(zeile);
    if (t.isEmpty() || t[0] != u'[')
        return std::nullopt;
    const qsizetype ende = t.indexOf(u']');
    return trimmen(t.mid(1, ende < 0 ? t.size() - 1 : ende - 1));
}

// Key name of a "key=value" line; nothing for lines without "=" and sections.
std::optional<QStringView> schlüsselName(QStringView zeile)
{
    if (sektionsName(zeile))
        return std::nullopt;
    const qsizetype gleichheit = zeile.indexOf(u'=');
    if (gleichheit < 0)
        return std::nullopt;
    return trimmen(zeile.left(gleichheit));
}

QString wertVon(QStringView zeile)
{
    QStringView w = trimmen(zeile.mid(zeile.indexOf(u'=') + 1));
    if (w.size() >= 2 && (w.front() == u'"' || w.front() == u'\'') && w.back() == w.front())
        w = w.mid(1, w.size() - 2);
    return w.toString();
}

QStringList zeilenAus(const QByteArray& bytes)
{
    QStringList zeilen = AusCodePage(bytes).split(u'\n');
    if (!zeilen.isEmpty() && zeilen.back().isEmpty())
        zeilen.removeLast();   // the line end of the last line
    for (QString& z : zeilen) {
        if (z.endsWith(u'\r'))
            z.chop(1);
    }
    return zeilen;
}

// The file as it is on disk now, parsed again when another process changed it.
Datei& laden(const QString& pfad)
{
    Datei& d = cache()[pfad];
    const Stempel jetzt = stempelVon(pfad);
    if (jetzt == d.stempel && d.lesbar)
        return d;
    d.stempel = jetzt;
    d.zeilen.clear();
    d.lesbar = true;
    if (jetzt.vorhanden) {
        QFile f(pfad);
        d.lesbar = f.open(QIODevice::ReadOnly);
        if (d.lesbar)
            d.zeilen = zeilenAus(f.readAll());
    }
    return d;
}

// A file that exists but cannot be read must not be replaced by our few lines.
Datei& ladenZumÄndern(const QString& pfad)
{
    Datei& d = laden(pfad);
    if (!d.lesbar)
        throw Fehler::allgemein(QStringLiteral("Die Konfigurationsdatei %1 kann nicht gelesen werden").arg(pfad));
    return d;
}

void speichern(const QString& pfad, Datei& d)
{
    QByteArray bytes;
    for (const QString& z : std::as_const(d.zeilen)) {
        bytes += InCodePage(z);
        bytes += "\r\n";
    }
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        cache().erase(pfad);
        throw Fehler::allgemein(QStringLiteral("Die Konfigurationsdatei %1 kann nicht geschrieben werden: %2")
                                    .arg(pfad, f.errorString()));
    }
    d.stempel = stempelVon(pfad);
}

// Line range [kopf, ende) of the first section of the name; kopf is the
// "[...]" line. Nothing when the section is missing.
struct Bereich {
    qsizetype kopf;
    qsizetype ende;
};

std::optional<Bereich> sektionFinden(const QStringList& zeilen, QStringView sektion)
{
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const auto name = sektionsName(zeilen[i]);
        if (!name || !gleich(*name, sektion))
            continue;
        qsizetype e = i + 1;
        while (e < zeilen.size() && !sektionsName(zeilen[e]))
            ++e;
        return Bereich{i, e};
    }
    return std::nullopt;
}

QString auflösen(const QString& datei) { return GroßKleinPfad(datei); }

void zeilenPrüfen(const QString& text)
{
    if (text.contains(u'\n') || text.contains(u'\r'))
        throw Fehler::allgemein(QStringLiteral("Ein Zeilenumbruch kann nicht in einer Konfigurationsdatei stehen: %1")
                                    .arg(text.left(80)));
}

} // namespace

std::optional<QString> ProfilLesen(const QString& datei, const QString& sektion, const QString& schlüssel)
{
    const Datei& d = laden(auflösen(datei));
    const auto bereich = sektionFinden(d.zeilen, sektion);
    if (!bereich)
        return std::nullopt;
    for (qsizetype i = bereich->kopf + 1; i < bereich->ende; ++i) {
        const auto name = schlüsselName(d.zeilen[i]);
        if (name && gleich(*name, schlüssel))
            return wertVon(d.zeilen[i]);
    }
    return std::nullopt;
}

QStringList ProfilSchlüssel(const QString& datei, const QString& sektion)
{
    const Datei& d = laden(auflösen(datei));
    QStringList namen;
    const auto bereich = sektionFinden(d.zeilen, sektion);
    if (!bereich)
        return namen;
    for (qsizetype i = bereich->kopf + 1; i < bereich->ende; ++i) {
        const auto name = schlüsselName(d.zeilen[i]);
        if (!name || name->isEmpty())
            continue;
        const QString n = name->toString();
        if (!namen.contains(n, Qt::CaseInsensitive))
            namen.append(n);
    }
    return namen;
}

void ProfilSchreiben(const QString& datei, const QString& sektion, const QString& schlüssel,
                     const QString& wert)
{
    zeilenPrüfen(sektion);
    zeilenPrüfen(schlüssel);
    zeilenPrüfen(wert);
    const QString pfad = auflösen(datei);
    Datei& d = ladenZumÄndern(pfad);
    const auto bereich = sektionFinden(d.zeilen, sektion);
    if (!bereich) {
        d.zeilen.append(QLatin1Char('[') + sektion + QLatin1Char(']'));
        d.zeilen.append(schlüssel + QLatin1Char('=') + wert);
        speichern(pfad, d);
        return;
    }
    qsizetype einfügen = bereich->kopf + 1;
    for (qsizetype i = bereich->kopf + 1; i < bereich->ende; ++i) {
        const auto name = schlüsselName(d.zeilen[i]);
        if (name && gleich(*name, schlüssel)) {
            // keep the spelling the file has for the key
            d.zeilen[i] = name->toString() + QLatin1Char('=') + wert;
            speichern(pfad, d);
            return;
        }
        if (!trimmen(d.zeilen[i]).isEmpty())
            einfügen = i + 1;   // new keys go after the last line of the section, before blank lines
    }
    d.zeilen.insert(einfügen, schlüssel + QLatin1Char('=') + wert);
    speichern(pfad, d);
}

void ProfilLöschen(const QString& datei, const QString& sektion, const QString& schlüssel)
{
    const QString pfad = auflösen(datei);
    Datei& d = ladenZumÄndern(pfad);
    const auto bereich = sektionFinden(d.zeilen, sektion);
    if (!bereich)
        return;
    bool geändert = false;
    // every line of the key, so that a later duplicate does not come back to life
    for (qsizetype i = bereich->ende - 1; i > bereich->kopf; --i) {
        const auto name = schlüsselName(d.zeilen[i]);
        if (name && gleich(*name, schlüssel)) {
            d.zeilen.removeAt(i);
            geändert = true;
        }
    }
    if (geändert)
        speichern(pfad, d);
}

void ProfilZurückschreiben(const QString& datei)
{
    // Changes were committed (written, synced, renamed) when they were made.
    Q_UNUSED(datei);
}

void ProfilCacheLeeren() { cache().clear(); }

} // namespace stammlader
