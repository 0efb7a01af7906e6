#include "Symbol.h"

#include <QPainter>
#include <QPainterPath>

namespace stammlader::gui {

QImage SymbolBild(int größe)
{
    QImage bild(größe, größe, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    const double e = größe / 64.0;   // drawn on a 64-unit grid

    QPainterPath rand;
    rand.addRoundedRect(QRectF(2 * e, 2 * e, 60 * e, 60 * e), 8 * e, 8 * e);
    p.setClipPath(rand);
    p.fillPath(rand, QColor(240, 240, 240));

    // The brand stripe down the left edge: dark grey, white, blue.
    const QColor streifen[3] = {QColor(64, 64, 64), Qt::white, QColor(0, 0, 255)};
    for (int n = 0; n < 3; ++n)
        p.fillRect(QRectF(2 * e, (2 + n * 20) * e, 12 * e, 20 * e), streifen[n]);
    p.setPen(QPen(QColor(64, 64, 64), 0.75 * e));
    p.drawLine(QPointF(14 * e, 2 * e), QPointF(14 * e, 62 * e));

    // Three records loaded into the server, and the step indicator beneath.
    for (int n = 0; n < 3; ++n)
        p.fillRect(QRectF(20 * e, (10 + n * 10) * e, 36 * e, 6 * e), QColor(0, 0, 128));
    const QColor schritte[3] = {QColor(0, 0, 255), QColor(0, 0, 255), QColor(212, 208, 200)};
    for (int n = 0; n < 3; ++n) {
        const QRectF r((20 + n * 12.5) * e, 46 * e, 11 * e, 6 * e);
        p.fillRect(r, schritte[n]);
        p.setPen(QPen(QColor(0, 0, 255), 0.75 * e));
        p.drawRect(r);
    }
    p.end();
    return bild;
}

} // namespace stammlader::gui
