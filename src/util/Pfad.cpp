#include "Pfad.h"

namespace stammlader {

namespace {

qsizetype LetzterTrenner(QStringView pfad, qsizetype ab)
{
    for (qsizetype i = ab; i >= 0; --i)
        if (IstPfadtrenner(pfad[i]))
            return i;
    return -1;
}

} // namespace

bool IstPfadtrenner(QChar c) { return c == u'\\' || c == u'/'; }

QChar NativerTrenner()
{
#ifdef Q_OS_WIN
    return u'\\';
#else
    return u'/';
#endif
}

QString NativerPfad(const QString& pfad)
{
    QString p = pfad;
    p.replace(u'\\', NativerTrenner());
    p.replace(u'/', NativerTrenner());
    return p;
}

QString Verzeichnisteil(const QString& pfad)
{
    const qsizetype i = LetzterTrenner(pfad, pfad.size() - 1);
    return i < 0 ? pfad : pfad.left(i + 1);
}

QString Dateiteil(const QString& pfad)
{
    const qsizetype i = LetzterTrenner(pfad, pfad.size() - 1);
    return i < 0 ? pfad : pfad.mid(i + 1);
}

QString Elternverzeichnis(const QString& pfad)
{
    const qsizetype i = LetzterTrenner(pfad, pfad.size() - 2);
    return i < 0 ? pfad : pfad.left(i + 1);
}

QString LetzterPfadteil(const QString& pfad)
{
    QStringView rest(pfad);
    if (!rest.isEmpty() && IstPfadtrenner(rest.back()))
        rest.chop(1);
    const qsizetype i = LetzterTrenner(rest, rest.size() - 1);
    return i < 0 ? pfad : rest.mid(i + 1).toString();
}

QString PfadAusPuffer(const QString& puffer)
{
    const qsizetype nul = puffer.indexOf(QChar(0));
    QString p = nul < 0 ? puffer : puffer.left(nul);
    if (!p.isEmpty() && !IstPfadtrenner(p.back()))
        p += NativerTrenner();
    return p;
}

} // namespace stammlader
