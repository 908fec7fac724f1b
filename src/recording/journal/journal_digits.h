// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The fixed-width digits and the check of the journal's header and lines,
// shared by their writing and reading; not for use outside the journal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace recording::journal_digits {

// CRC-8 (polynomial 0x07) over a line's bytes before its check: a changed
// digit or a swapped pair of digits changes it.
inline constexpr std::array<std::uint8_t, 256> kCrcTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? ((crc << 1) ^ 0x07) : (crc << 1);
        table[i] = std::uint8_t(crc);
    }
    return table;
}();

inline std::uint8_t crc(const char *bytes, std::size_t count)
{
    std::uint8_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = kCrcTable[value ^ std::uint8_t(bytes[i])];
    return value;
}

inline constexpr char kHex[] = "0123456789ABCDEF";

inline void putDecimal(char *at, std::size_t width, std::uint64_t value)
{
    for (std::size_t i = width; i-- > 0; value /= 10)
        at[i] = char('0' + value % 10);
}

inline void putHex(char *at, std::size_t width, unsigned value)
{
    for (std::size_t i = width; i-- > 0; value >>= 4)
        at[i] = kHex[value & 0xF];
}

inline std::optional<std::uint64_t> getDecimal(const char *at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        if (at[i] < '0' || at[i] > '9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(at[i] - '0');
    }
    return value;
}

inline std::optional<unsigned> getHex(const char *at, std::size_t width)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = at[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

} // namespace recording::journal_digits
