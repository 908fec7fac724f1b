// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The control register of the first parallel port and its four output lines:
// which bit drives which pin, and which of them the port inverts, so that the
// tool shows and sets pin levels only. Bits 4 (interrupt enable) and 5 (data
// direction) belong to the port's driver and are never changed by a line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace port {

// I/O address of the control register (hex 37A).
inline constexpr int kControlRegister = 890;

inline constexpr std::uint8_t kControlInterruptEnable = 0x10;
inline constexpr std::uint8_t kControlDataInput = 0x20;
// The bits that carry a line; the rest of the register is left as it is.
inline constexpr std::uint8_t kControlLineMask = 0x0F;

struct ControlLine {
    int bit;               // bit of the control register
    int pin;               // pin of the 25-pin connector
    std::string_view name; // the line's name in the port's documentation
    bool inverted;         // a set bit puts the pin low
};

// In the order of their bits.
inline constexpr std::array<ControlLine, 4> kControlLines{{
    {0, 1, "STROBE", true},
    {1, 14, "AUTOFEED", true},
    {2, 16, "INIT", false},
    {3, 17, "SELECT IN", true},
}};

// The level of the line's pin for a control register value: true for high.
[[nodiscard]] constexpr bool pinHigh(std::uint8_t control, const ControlLine &line)
{
    const bool set = (control >> line.bit) & 1u;
    return set != line.inverted;
}

// The control register value that puts the line's pin to the level, every
// other bit as in `control`.
[[nodiscard]] constexpr std::uint8_t withPin(std::uint8_t control, const ControlLine &line, bool high)
{
    const unsigned bit = 1u << line.bit;
    const bool set = high != line.inverted;
    return static_cast<std::uint8_t>(set ? (control | bit) : (control & ~bit));
}

} // namespace port
