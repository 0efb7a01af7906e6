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

QString LeerzeichenTrimmen(QString&& text)
{
    const qsizetype a = ersterNichtLeer(text);
    const qsizetype e = letzterNichtLeerPlusEins(text, a);
    text.truncate(e);
    text.remove(0, a);
    return std::move(text);
}

QString LinksTrimmen(QStringView text) { return text.mid(ersterNichtLeer(text)).toString(); }

QString RechtsTrimmen(QStringView text) { return text.left(letzterNichtLeerPlusEins(text, 0)).toString(); }

bool GleichAußerGroßKlein(QStringView a, QStringView b)
{
    // Case folding maps one character to one, so lengths must match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // Beyond ASCII a character may fold onto an ASCII one (KELVIN SIGN onto k).
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x == y)
            continue;
        const char16_t kx = (x >= u'A' && x <= u'Z') ? char16_t(x + 32) : x;
        const char16_t ky = (y >= u'A' && y <= u'Z') ? char16_t(y + 32) : y;
        if (kx != ky)
            return false;
    }
    return true;
}

bool GleichOhneGroßKlein(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.toString().toUpper() == b.toString().toUpper();
}

} // namespace stammlader
