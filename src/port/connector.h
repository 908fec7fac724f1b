// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The 25 pins of the port's socket: for each signal pin its register, bit,
// line name and whether the port inverts it; pins 18 to 25 are ground.
#pragma once

#include "port/control_lines.h"
#include "port/status_lines.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace port {

enum class PinRegister { Data, Status, Control, Ground };

struct Pin {
    int pin;
    PinRegister reg;
    int bit;               // bit of its register; -1 for ground
    std::string_view name; // the line's name in the port's documentation
    bool inverted;
};

inline constexpr int kPinCount = 25;

// Indexed by pin number - 1.
inline constexpr std::array<Pin, kPinCount> kPins{{
    {1, PinRegister::Control, 0, "STROBE", true},
    {2, PinRegister::Data, 0, "D0", false},
    {3, PinRegister::Data, 1, "D1", false},
    {4, PinRegister::Data, 2, "D2", false},
    {5, PinRegister::Data, 3, "D3", false},
    {6, PinRegister::Data, 4, "D4", false},
    {7, PinRegister::Data, 5, "D5", false},
    {8, PinRegister::Data, 6, "D6", false},
    {9, PinRegister::Data, 7, "D7", false},
    {10, PinRegister::Status, 6, "ACK", false},
    {11, PinRegister::Status, 7, "BUSY", true},
    {12, PinRegister::Status, 5, "PAPER END", false},
    {13, PinRegister::Status, 4, "SELECT", false},
    {14, PinRegister::Control, 1, "AUTOFEED", true},
    {15, PinRegister::Status, 3, "ERROR", false},
    {16, PinRegister::Control, 2, "INIT", false},
    {17, PinRegister::Control, 3, "SELECT IN", true},
    {18, PinRegister::Ground, -1, "GND", false},
    {19, PinRegister::Ground, -1, "GND", false},
    {20, PinRegister::Ground, -1, "GND", false},
    {21, PinRegister::Ground, -1, "GND", false},
    {22, PinRegister::Ground, -1, "GND", false},
    {23, PinRegister::Ground, -1, "GND", false},
    {24, PinRegister::Ground, -1, "GND", false},
    {25, PinRegister::Ground, -1, "GND", false},
}};

// The table agrees with the status and control lines' own tables.
[[nodiscard]] constexpr bool pinsAgree()
{
    for (const StatusLine &line : kStatusLines) {
        const Pin &pin = kPins[std::size_t(line.pin - 1)];
        if (pin.reg != PinRegister::Status || pin.bit != line.bit || pin.inverted != line.inverted)
            return false;
    }
    for (const ControlLine &line : kControlLines) {
        const Pin &pin = kPins[std::size_t(line.pin - 1)];
        if (pin.reg != PinRegister::Control || pin.bit != line.bit || pin.inverted != line.inverted)
            return false;
    }
    for (std::size_t i = 0; i < kPins.size(); ++i)
        if (kPins[i].pin != int(i) + 1)
            return false;
    return true;
}
static_assert(pinsAgree());

// The I/O address of a pin's register; 0 for ground.
[[nodiscard]] constexpr int registerAddress(PinRegister reg)
{
    switch (reg) {
    case PinRegister::Data:
        return 888;
    case PinRegister::Status:
        return kStatusRegister;
    case PinRegister::Control:
        return kControlRegister;
    case PinRegister::Ground:
        break;
    }
    return 0;
}

// The pin's level for a register value: true for high.
[[nodiscard]] constexpr bool pinHigh(std::uint8_t value, const Pin &pin)
{
    if (pin.reg == PinRegister::Ground)
        return false;
    return (((value >> pin.bit) & 1u) != 0) != pin.inverted;
}

} // namespace port
