#include "Text.h"

namespace stammlader {

namespace {
qsizetype ersterNichtLeer(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    return i;
}
qsizetype letzterNichtLeerPlusEins(QStringView t, qsizetype ab)
{
    qsizetype e = t.size();
    while (e > ab && t[e - 1] == u' ')
        --e;
    return e;
}
} // namespace

QString LeerzeichenTrimmen(QStringView text)
{
    const qsizetype a = ersterNichtLeer(text);
    return text.mid(a, letzterNichtLeerPlusEins(text, a) - a).toString();
}

QString LinksTrimmen(QStringView text) { return text.mid(ersterNichtLeer(text)).toString(); }

QString RechtsTrimmen(QStringView text) { return text.left(letzterNichtLeerPlusEins(text, 0)).toString(); }

bool GleichOhneGrossKlein(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.toString().toUpper() == b.toString().toUpper();
}

} // namespace stammlader
