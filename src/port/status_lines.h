// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The status register of the first parallel port and its five input lines:
// which bit of the byte read carries which pin, and whether the port inverts it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace port {

// I/O address of the status register (hex 379), read with PortIn.
inline constexpr int kStatusRegister = 889;

struct StatusLine {
    int bit;               // bit of the status byte
    int pin;               // pin of the 25-pin connector
    std::string_view name; // the line's name in the port's documentation
    bool inverted;         // the port reads a high pin as 0
};

// In the order of their bits.
inline constexpr std::array<StatusLine, 5> kStatusLines{{
    {3, 15, "ERROR", false},
    {4, 13, "SELECT", false},
    {5, 12, "PAPER END", false},
    {6, 10, "ACK", false},
    {7, 11, "BUSY", true},
}};

// The level of the line's pin in a status byte: true for high.
[[nodiscard]] constexpr bool pinHigh(std::uint8_t status, const StatusLine &line)
{
    const bool set = (status >> line.bit) & 1u;
    return set != line.inverted;
}

// The status byte for the given pin levels (in the order of kStatusLines). The
// three low bits carry no line and read as 1, as on a port with nothing plugged in.
[[nodiscard]] constexpr std::uint8_t statusFor(const std::array<bool, kStatusLines.size()> &high)
{
    unsigned byte = 0b111;
    for (std::size_t i = 0; i < kStatusLines.size(); ++i)
        if (high[i] != kStatusLines[i].inverted)
            byte |= 1u << kStatusLines[i].bit;
    return static_cast<std::uint8_t>(byte);
}

// Nothing plugged in: every input pulled high.
inline constexpr std::uint8_t kStatusUnplugged = statusFor({true, true, true, true, true});
static_assert(kStatusUnplugged == 127);

} // namespace port
