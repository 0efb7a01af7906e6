#include "Muster.h"

namespace stammlader {

namespace {

bool Gleich(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

} // namespace

bool PasstZuMuster(QStringView name, QStringView muster)
{
    // Greedy matching with one backtrack point per "*": linear in practice, no recursion.
    qsizetype n = 0, m = 0, sternM = -1, sternN = 0;
    while (n < name.size()) {
        if (m < muster.size() && muster[m] == u'*') {
            sternM = m++;
            sternN = n;
        } else if (m < muster.size() && (muster[m] == u'?' || Gleich(muster[m], name[n]))) {
            ++m;
            ++n;
        } else if (sternM >= 0) {
            m = sternM + 1;
            n = ++sternN;
        } else {
            return false;
        }
    }
    while (m < muster.size() && muster[m] == u'*')
        ++m;
    return m == muster.size();
}

bool HatPlatzhalter(QStringView name) { return name.contains(u'*') || name.contains(u'?'); }

} // namespace stammlader
