// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Text to whole number, the one rule for every field: optional leading blanks, then
// an optional sign and decimal digits, or a hexadecimal number introduced by
// "$", "x", "X", "0x" or "0X" (no sign). Nothing may follow, and the result must
// fit a 32-bit signed integer.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace toolkit {

[[nodiscard]] std::optional<std::int32_t> tryStrToInt(QStringView text);

// As tryStrToInt, but raises EConvertError "'text' ist kein gültiger Integerwert".
[[nodiscard]] std::int32_t StrToInt(const QString &text);

[[nodiscard]] inline QString IntToStr(std::int32_t value) { return QString::number(value); }

} // namespace toolkit
