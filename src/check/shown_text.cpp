// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Escaping text from outside for the report.
#include "check/shown_text.h"

#include <algorithm>
#include <cstdio>

namespace check {

namespace {

// The length of the valid UTF-8 sequence at `at` and its code point; 0 where
// none starts there (a stray continuation byte, an overlong form, a
// surrogate, a sequence cut short).
std::size_t sequenceAt(std::string_view text, std::size_t at, char32_t &code)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(at);
    std::size_t length = 1;
    char32_t least = 0;
    if (first < 0x80) {
        code = first;
        return 1;
    }
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2, code = first & 0x1Fu, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, code = first & 0x0Fu, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, code = first & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + k) & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// C0, DEL and C1: what a terminal may take as the start of a command.
bool isControl(char32_t code)
{
    return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

std::string controlEscape(char32_t code)
{
    switch (code) {
    case 0x1B: return "\\e";
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    case '\v': return "\\v";
    default: break;
    }
    char text[8];
    std::snprintf(text, sizeof text, code < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(code));
    return text;
}

std::string escaped(std::string_view text, std::size_t most, bool doubleBackslash)
{
    std::string out;
    out.reserve(std::min(text.size(), most * 4));
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = sequenceAt(text, at, code);
        std::string piece;
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "\\x%02x", static_cast<unsigned char>(text[at]));
            piece = byte;
        } else if (isControl(code)) {
            piece = controlEscape(code);
        } else if (code == '\\' && doubleBackslash) {
            piece = "\\\\";
        }
        // An escape is all ASCII, so its bytes are its characters.
        const std::size_t width = piece.empty() ? 1 : piece.size();
        if (characters + width > most)
            return out + "…";
        if (piece.empty())
            out.append(text.substr(at, length));
        else
            out += piece;
        characters += width;
        at += length == 0 ? 1 : length;
    }
    return out;
}

} // namespace

std::string shown(std::string_view text, std::size_t most)
{
    return escaped(text, most, true);
}

std::string safeLine(std::string_view line)
{
    return escaped(line, kMostLine, false);
}

std::string shellWord(std::string_view word)
{
    const bool plain = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_@%+=:,./-") == std::string_view::npos;
    if (plain)
        return std::string(word);
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace check
