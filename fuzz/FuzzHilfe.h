#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken property ends the run like a crash, so libFuzzer keeps the input.
#define PRUEFEN(bedingung, was)                                                                    \
    do {                                                                                           \
        if (!(bedingung)) {                                                                        \
            std::fprintf(stderr, "Eigenschaft verletzt (%s:%d): %s\n  %s\n", __FILE__, __LINE__,  \
                         #bedingung, qPrintable(QString(was)));                                    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

inline QByteArray Eingabe(const uint8_t* daten, size_t größe)
{
    return QByteArray(reinterpret_cast<const char*>(daten), qsizetype(größe));
}
