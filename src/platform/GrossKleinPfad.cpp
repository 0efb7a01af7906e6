#include "GrossKleinPfad.h"

#include <QDir>
#include <QFileInfo>

namespace stammlader {

namespace {
QString findeImOrdner(const QString& ordner, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(ordner.isEmpty() ? QStringLiteral(".") : ordner);
    const QStringList einträge = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : einträge) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return {};
}
} // namespace

QString GroßKleinPfad(const QString& pfad)
{
    const QFileInfo info(pfad);
    if (info.exists() || pfad.isEmpty())
        return pfad;
    const QString gefunden = findeImOrdner(info.path(), info.fileName());
    return gefunden.isEmpty() ? pfad : QDir::toNativeSeparators(gefunden);
}

Namensfund NamenSuchen(const QString& pfad)
{
    QString gegeben = pfad;
    gegeben.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString nativ = QDir::toNativeSeparators(gegeben);
    if (pfad.isEmpty() || QFileInfo::exists(gegeben) || QFileInfo(gegeben).isSymLink())
        return {nativ, {}};
    const QStringList teile = gegeben.split(QLatin1Char('/'));
    QString weg = gegeben.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < teile.size(); ++i) {
        const QString& teil = teile[i];
        if (teil.isEmpty())
            continue;
        const QString genau = weg + teil;
        QString nächster = genau;
        if (teil != QLatin1String(".") && teil != QLatin1String("..") && !QFileInfo::exists(genau)
            && !QFileInfo(genau).isSymLink()) {
            const QDir ordner(weg.isEmpty() ? QStringLiteral(".") : weg);
            QStringList treffer;
            const QStringList einträge =
                ordner.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& e : einträge)
                if (e.compare(teil, Qt::CaseInsensitive) == 0)
                    treffer << weg + e;
            if (treffer.isEmpty())
                return {nativ, {}};
            if (treffer.size() > 1) {
                for (QString& t : treffer)
                    t = QDir::toNativeSeparators(t);
                return {nativ, treffer};
            }
            nächster = treffer.front();
        }
        weg = nächster;
        if (i + 1 < teile.size())
            weg += QLatin1Char('/');
    }
    return {QDir::toNativeSeparators(weg), {}};
}

QString MehrdeutigText(const QStringList& pfade)
{
    QStringList namen;
    for (const QString& p : pfade)
        namen << QFileInfo(p).fileName();
    const QString ordner = pfade.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(pfade.front()).path());
    return QStringLiteral("Name nicht eindeutig: Im Verzeichnis ") + ordner + QStringLiteral(" unterscheiden sich ")
           + namen.join(QStringLiteral(" und ")) + QStringLiteral(" nur in der Groß-/Kleinschreibung");
}

bool DateiImOrdnerOhneGroßKlein(const QString& ordner, const QString& name)
{
    const QString gefunden = findeImOrdner(ordner, name);
    return !gefunden.isEmpty() && QFileInfo(gefunden).isFile();
}

} // namespace stammlader
