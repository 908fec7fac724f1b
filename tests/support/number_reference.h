// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A second, plain reading of the value field's number rules for the tests to
// hold the toolkit's conversion against: it walks the text's UTF-8 bytes
// through explicit states and knows nothing of Qt.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace reference {

// Past this a magnitude is too big either way; capping keeps the sums small.
inline constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 32;

// The number in the text, or nothing: optional blanks, then a sign and decimal
// digits, or "$", "x", "X", "0x", "0X" and hexadecimal digits; nothing after;
// within the 32-bit signed range.
[[nodiscard]] constexpr std::optional<std::int32_t> wholeNumber(std::string_view text)
{
    enum class State { Blanks, Sign, Zero, Decimal, HexStart, Hex };
    State state = State::Blanks;
    bool negative = false;
    std::uint64_t magnitude = 0;
    auto add = [&magnitude](std::uint64_t base, int digit) {
        magnitude = std::min(magnitude * base + static_cast<std::uint64_t>(digit), kMagnitudeCap);
    };

    for (const char c : text) {
        const int decimal = c >= '0' && c <= '9' ? c - '0' : -1;
        const int hex = decimal >= 0          ? decimal
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
        switch (state) {
        case State::Blanks:
            if (c == ' ')
                break;
            if (c == '+' || c == '-') {
                negative = c == '-';
                state = State::Sign;
            } else if (c == '$' || c == 'x' || c == 'X') {
                state = State::HexStart;
            } else if (c == '0') {
                state = State::Zero; // a decimal 0, or the start of "0x"
            } else if (decimal >= 0) {
                add(10, decimal);
                state = State::Decimal;
            } else {
                return std::nullopt;
            }
            break;
        case State::Zero:
            if (c == 'x' || c == 'X') {
                state = State::HexStart;
                break;
            }
            [[fallthrough]];
        case State::Sign:
        case State::Decimal:
            if (decimal < 0)
                return std::nullopt;
            add(10, decimal);
            state = State::Decimal;
            break;
        case State::HexStart:
        case State::Hex:
            if (hex < 0)
                return std::nullopt;
            add(16, hex);
            state = State::Hex;
            break;
        }
    }

    constexpr std::uint64_t kLargest = 0x7FFF'FFFF;
    switch (state) {
    case State::Zero:
        return 0;
    case State::Decimal:
        if (magnitude > kLargest + (negative ? 1 : 0))
            return std::nullopt;
        return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                  : static_cast<std::int64_t>(magnitude));
    case State::Hex:
        if (magnitude > kLargest)
            return std::nullopt;
        return static_cast<std::int32_t>(magnitude);
    case State::Blanks:
    case State::Sign:
    case State::HexStart:
        break;
    }
    return std::nullopt;
}

} // namespace reference
