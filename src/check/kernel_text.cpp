// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port check's reading of the kernel's small files.
#include "check/kernel_text.h"

#include "check/shown_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace check {

namespace {

// A value from a file is shown up to this many characters; a list of modes
// up to about this many bytes.
constexpr std::size_t kMostValue = 40;
constexpr std::size_t kMostModes = 200;

} // namespace

std::string trimmed(std::string_view text)
{
    // Empty or all-white text has no first character to keep and gives an empty string.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The `<=` lets the text's end close one more part: "a,b," gives {"a","b",""} and "" gives
    // {""}.
    while (from <= text.size()) {
        const auto to = std::min(text.find(separator, from), text.size());
        parts.emplace_back(text.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> found;
    std::size_t from = 0;
    while (true) {
        from = text.find_first_not_of(" \t\r\n", from);
        if (from == std::string_view::npos)
            return found;
        // Where no white space follows, npos is clamped to the text's end, so the last word is cut
        // at its true length.
        const auto to = std::min(text.find_first_of(" \t\r\n", from), text.size());
        found.emplace_back(text.substr(from, to - from));
        from = to;
    }
}

std::optional<long long> number(std::string_view text, long long low, long long high)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts no leading '+' or white space. Its end must reach the text's end, so
    // "12a" fails; an empty text or a value out of the range of long long fails too.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<unsigned> numbered(const std::string &name, std::string_view prefix)
{
    // One to three characters must follow the prefix: "parport" and "parport1000" give none.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const auto value = number(std::string_view(name).substr(prefix.size()), 0, 999);
    // Converting back refuses leading zeros: "parport01" parses as 1, but "1" differs from "01".
    if (!value || std::to_string(*value) != name.substr(prefix.size()))
        return std::nullopt;
    return static_cast<unsigned>(*value);
}

std::string hex(long long value, int digits)
{
    char text[32];
    // `digits` is a minimum width padded with zeros: hex(255, 4) gives "00ff", hex(255) gives
    // "ff".
    std::snprintf(text, sizeof text, "%0*llx", digits, value);
    return text;
}

std::string oneLine(std::string_view text)
{
    // White space between words becomes a space; every other control
    // character is escaped, and the value is cut at a character's end.
    std::string spaced(trimmed(text));
    // Trimming first keeps a final newline from turning into a trailing space.
    std::replace_if(spaced.begin(), spaced.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return shown(spaced, kMostValue);
}

std::string inQuotes(std::string_view text)
{
    return "'" + oneLine(text) + "'";
}

std::string modeText(unsigned mode)
{
    std::string text = "c";
    constexpr std::string_view letters = "rwx";
    // Bits 8 to 0 are read in ls order; bit % 3 picks the letter (bit 8 gives 'r', 7 'w', 6 'x').
    // For example 0660 gives "crw-rw----". The leading "c" is written whatever the mode.
    for (int bit = 8; bit >= 0; --bit)
        text += (mode & (1u << bit)) ? letters[static_cast<std::size_t>(2 - bit % 3)] : '-';
    return text;
}

std::string octal(unsigned mode)
{
    char text[8];
    // The mask keeps the set-id and sticky bits, so four digits always fit the buffer: 0660 gives
    // "0660".
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

std::string modesInWords(const std::string &list)
{
    struct Word {
        std::string_view mode;
        std::string_view words;
    };
    constexpr std::array kWords{
        Word{"PCSPP", "Standard"},
        Word{"TRISTATE", "bidirektional (das Einlesen kann die Datenleitungen lesen)"},
        Word{"COMPAT", "Druckerausgabe mit FIFO"},
        Word{"EPP", "EPP"},
        Word{"ECP", "ECP"},
        Word{"DMA", "DMA"},
    };
    std::string text;
    bool bidirectional = false;
    bool cut = false;
    // Parts left empty by ",," or by white space alone are skipped.
    for (const std::string &part : split(trimmed(list), ',')) {
        const std::string mode = trimmed(part);
        if (mode.empty())
            continue;
        // TRISTATE is still looked for after the list is cut, so the note about bidirectional
        // reading stays right for long lists.
        bidirectional = bidirectional || mode == "TRISTATE";
        if (cut)
            continue;
        // However many modes a file lists, the line stays short.
        if (text.size() > kMostModes) {
            text += ", …";
            cut = true;
            continue;
        }
        const auto known = std::find_if(kWords.begin(), kWords.end(), [&mode](const Word &word) { return word.mode == mode; });
        // A mode missing from kWords is shown as the kernel wrote it, quoted and cut by oneLine().
        text += (text.empty() ? "" : ", ") + (known == kWords.end() ? inQuotes(mode) : std::string(known->words));
    }
    // This happens only where the list has no mode at all.
    if (text.empty())
        return "unbekannt (modes ist leer)";
    if (!bidirectional)
        text += "; nicht bidirektional (das Einlesen liest nur die Statusleitungen)";
    return text;
}

} // namespace check
