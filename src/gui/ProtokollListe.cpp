#include "ProtokollListe.h"

#include <QScrollBar>

namespace stammlader::gui {

ProtokollListe::ProtokollListe(QWidget* eltern) : QListWidget(eltern)
{
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ProtokollListe::HorizontalerUmfangSetzen(int pixel)
{
    m_umfang = qMax(0, pixel);
    // A bar that came and went with the range would resize the viewport, which
    // sets the range anew, without end; the extent is wider than the list anyway.
    setHorizontalScrollBarPolicy(m_umfang > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    updateGeometries();
}

void ProtokollListe::updateGeometries()
{
    QListWidget::updateGeometries();
    if (m_umfang <= 0)
        return;
    // The list view sets the range from its lines; the fixed extent replaces it.
    QScrollBar* leiste = horizontalScrollBar();
    const int breite = viewport()->width();
    leiste->setPageStep(breite);
    leiste->setSingleStep(qMax(1, fontMetrics().averageCharWidth()));
    leiste->setRange(0, qMax(0, m_umfang - breite));
}

} // namespace stammlader::gui
