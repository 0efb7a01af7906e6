#pragma once

#include <QDateTime>

namespace stammlader {

// The one source of time. Waits go through it too, so tests never sleep.
class Uhr {
public:
    virtual ~Uhr();
    // Present local date and time (a plain wall-clock time, no zone).
    virtual QDateTime jetzt() = 0;
    // A millisecond counter for measuring waits.
    virtual qint64 millisekunden() = 0;
    virtual void schlafen(int ms) = 0;
};

class SystemUhr final : public Uhr {
public:
    QDateTime jetzt() override;
    qint64 millisekunden() override;
    void schlafen(int ms) override;
};

// A clock that only moves when told to, or when someone sleeps on it.
class TestUhr final : public Uhr {
public:
    explicit TestUhr(QDateTime start) : m_jetzt(std::move(start)) {}
    QDateTime jetzt() override { return m_jetzt; }
    qint64 millisekunden() override { return m_ms; }
    void schlafen(int ms) override { vorstellen(ms); }
    void vorstellen(qint64 ms)
    {
        m_ms += ms;
        m_jetzt = m_jetzt.addMSecs(ms);
    }

private:
    QDateTime m_jetzt;
    qint64 m_ms = 0;
};

// The program's clock: the system clock unless a test put its own in place.
Uhr& ProgrammUhr();
void SetzeProgrammUhr(Uhr* uhr);   // nullptr restores the system clock

} // namespace stammlader
