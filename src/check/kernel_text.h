// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Reading the kernel's small files as the port check needs them: lines, words
// and whole numbers within their bounds, and the port's values in words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The text without the white space at either end.
[[nodiscard]] std::string trimmed(std::string_view text);
// The parts between each `separator`, empty ones too.
[[nodiscard]] std::vector<std::string> split(std::string_view text, char separator);
// The words between white space.
[[nodiscard]] std::vector<std::string> words(std::string_view text);
// A whole decimal number within [low, high]; none for anything else.
[[nodiscard]] std::optional<long long> number(std::string_view text, long long low, long long high);
// The number N of a name "<prefix>N" (N up to 999, written without leading
// zeros); none for other names.
[[nodiscard]] std::optional<unsigned> numbered(const std::string &name, std::string_view prefix);
// Lower-case hexadecimal without "0x".
[[nodiscard]] std::string hex(long long value, int digits = 0);
// A value as it stands in a file, cut short and on one line, for a message;
// inQuotes() the same between single quotes.
[[nodiscard]] std::string oneLine(std::string_view text);
[[nodiscard]] std::string inQuotes(std::string_view text);
// A device node's permissions as ls shows them ("crw-rw----"), and in octal.
[[nodiscard]] std::string modeText(unsigned mode);
[[nodiscard]] std::string octal(unsigned mode);
// The port's modes in words, from the kernel's list ("PCSPP,TRISTATE,EPP").
[[nodiscard]] std::string modesInWords(const std::string &list);

} // namespace check
