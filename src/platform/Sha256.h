#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace stammlader {

// SHA-256 over data handed in pieces, through the system's crypto library,
// which uses the processor's hash instructions where it has them.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void hinzufügen(QByteArrayView daten);
    // The 32 bytes of the sum; the object starts again empty.
    QByteArray ergebnis();

private:
    struct Zustand;
    std::unique_ptr<Zustand> m_zustand;
};

} // namespace stammlader
