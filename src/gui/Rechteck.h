#pragma once

#include <QColor>
#include <QWidget>

namespace stammlader::gui {

// A filled rectangle with a one-pixel border, the window's step indicator,
// wait bar and brand stripe.
class Rechteck : public QWidget {
public:
    explicit Rechteck(QWidget* eltern, QColor füllung, QColor rahmen);

    void FüllungSetzen(const QColor& farbe);
    void RahmenSetzen(const QColor& farbe);
    QColor Füllung() const { return m_füllung; }
    QColor Rahmen() const { return m_rahmen; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QColor m_füllung;
    QColor m_rahmen;
};

} // namespace stammlader::gui
