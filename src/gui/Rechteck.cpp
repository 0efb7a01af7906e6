/*
 * Paints a widget in two colours and asks for a repaint only when one of them really changes.
 */
#include "Rechteck.h"

#include <QPainter>

namespace stammlader::gui {

Rechteck::Rechteck(QWidget* eltern, QColor füllung, QColor rahmen)
    : QWidget(eltern), m_füllung(std::move(füllung)), m_rahmen(std::move(rahmen))
{
    // Shapes take no clicks; they belong to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Rechteck::FüllungSetzen(const QColor& farbe)
{
    if (farbe == m_füllung)
        return;
    m_füllung = farbe;
    update();
}

void Rechteck::RahmenSetzen(const QColor& farbe)
{
    if (farbe == m_rahmen)
        return;
    m_rahmen = farbe;
    update();
}

void Rechteck::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_füllung);
    p.setPen(m_rahmen);
    p.setBrush(Qt::NoBrush);
    // The outline of drawRect reaches one pixel past the rectangle's size: at width 10, the
    // reduced width 9 puts the right edge on column 9, the last visible one.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace stammlader::gui
