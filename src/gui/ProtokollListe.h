#pragma once

#include <QListWidget>

namespace stammlader::gui {

// The protocol list. Like a list box with a fixed horizontal extent, it can
// be scrolled sideways up to that width whatever its lines hold.
class ProtokollListe : public QListWidget {
public:
    explicit ProtokollListe(QWidget* eltern);

    // Width in pixels that the horizontal scroll bar covers; 0 follows the lines.
    void HorizontalerUmfangSetzen(int pixel);
    int HorizontalerUmfang() const { return m_umfang; }

protected:
    void updateGeometries() override;

private:
    int m_umfang = 0;
};

} // namespace stammlader::gui
