// Writes the program's symbol as PNG files for the desktop: symbol SIZE FILE...
#include "Symbol.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The program name counts too, so complete pairs give an odd count: one pair makes 3, two make
    // 5.
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "Aufruf: %s GROESSE DATEI [GROESSE DATEI ...]\n", argv[0]);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const int größe = QString::fromLocal8Bit(argv[i]).toInt();
        // Text that is no number converts to 0 and is refused before drawing.
        if (größe <= 0 || !stammlader::gui::SymbolBild(größe).save(QString::fromLocal8Bit(argv[i + 1]), "PNG")) {
            std::fprintf(stderr, "Kann %s nicht schreiben\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
