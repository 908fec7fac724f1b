// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Counts the pulses on the ACK line (pin 10): the port's interrupts where it
// has an interrupt line, else the rising edges of ACK seen in the sampled
// status bytes (a pulse shorter than the sampling interval goes unseen then),
// with the rate per second since the count began.
#pragma once

#include <chrono>
#include <cstdint>

namespace recording {

class AckCounter {
public:
    using Clock = std::chrono::steady_clock;

    // The count begins again at `from` (0, or the count a restored
    // recording's last row holds); the next sampled byte gives ACK's level
    // to compare with, it is no edge itself.
    void restart(Clock::time_point now, std::uint32_t from = 0);
    // After a pause: the count and its beginning stay, the next sampled
    // byte gives ACK's level anew (an edge in the pause is not counted).
    void resume() { m_lastAck = -1; }
    // Interrupts the port counted since the last call.
    void addInterrupts(int count);
    // A sampled status byte: a rising edge of ACK counts one.
    void addSample(std::uint8_t status);

    [[nodiscard]] std::uint32_t count() const { return m_count; }
    // Pulses per second since restart(); 0 within its first tenth of a second.
    [[nodiscard]] double perSecond(Clock::time_point now) const;

private:
    std::uint32_t m_count = 0;
    int m_lastAck = -1; // the level of the last sample, -1 before the first
    Clock::time_point m_since{};
};

} // namespace recording
