// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// When a capture begins: at once, on an edge of one input pin, or when given
// pins stand at given levels. Readings are words of the status byte (low 8
// bits) and the data byte (high 8 bits); a pin's level follows the port's
// inversion, so "pin11=1" means the BUSY pin high, its bit 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace capture {

// A reading: the status byte in bits 0-7, the data byte in bits 8-15.
using Word = std::uint16_t;

[[nodiscard]] constexpr Word wordOf(std::uint8_t status, std::uint8_t data)
{
    return static_cast<Word>(status | (unsigned(data) << 8));
}

enum class Edge { Rise, Fall, Either };

struct Trigger {
    enum class Kind { Immediate, Edge, Pattern };
    Kind kind = Kind::Immediate;
    Edge edge = Edge::Either;
    Word mask = 0;  // Edge: the pin's bit; Pattern: the pins' bits
    Word value = 0; // Pattern: the bits' values for the levels asked
    bool inverted = false; // Edge: the port inverts the pin

    // Whether the reading `word`, after `previous`, fires the trigger.
    [[nodiscard]] bool fires(Word previous, Word word) const
    {
        switch (kind) {
        case Kind::Immediate:
            return true;
        case Kind::Pattern:
            return (word & mask) == value;
        case Kind::Edge:
            break;
        }
        if (((previous ^ word) & mask) == 0)
            return false;
        const bool high = ((word & mask) != 0) != inverted;
        return edge == Edge::Either || (edge == Edge::Rise) == high;
    }
    // Whether it looks at a data pin.
    [[nodiscard]] bool usesData() const { return (mask & 0xFF00) != 0; }
};

// The bit of an input pin in a word (pins 2-9 and 10-13, 15); nullopt for another pin.
[[nodiscard]] std::optional<Word> pinBit(int pin);

// "pinN:rise", "pinN:fall", "pinN:edge", a pattern "pin10=1,pin11=0", or
// "now"/empty for at once. On a fault, nullopt and a German `error`.
[[nodiscard]] std::optional<Trigger> parseTrigger(std::string_view text, std::string &error);

} // namespace capture
