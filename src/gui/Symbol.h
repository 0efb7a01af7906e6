#pragma once

#include <QImage>

namespace stammlader::gui {

// The program's symbol, drawn rather than shipped, so the window icon and
// the desktop's icon files come from one place.
QImage SymbolBild(int größe);

} // namespace stammlader::gui
