// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Text from outside the tool (names from /etc/passwd and /etc/group, a
// process's comm, the kernel's files) made fit for a terminal: anyone who can
// name a group or a process could otherwise send escape sequences through the
// report, or bytes that are no UTF-8, or a line of megabytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace check {

// How long a name or a file's value may be in the report, and a whole line.
inline constexpr std::size_t kMostName = 64;
inline constexpr std::size_t kMostLine = 400;

// `text` with every control character written visibly (\e, \n, \t, \x7f,
// \u009b), every byte that is not part of valid UTF-8 as \xNN and a backslash
// doubled, so that what is shown tells the bytes apart; cut at `most`
// characters with "…", never inside a character or an escape.
[[nodiscard]] std::string shown(std::string_view text, std::size_t most = kMostName);

// A line of the report as it goes out: control characters and invalid bytes
// escaped as above but backslashes kept (the parts from outside were shown
// already), cut at kMostLine characters.
[[nodiscard]] std::string safeLine(std::string_view line);

// A word for a shell command: as it is where it holds only characters the
// shell takes literally, else between single quotes.
[[nodiscard]] std::string shellWord(std::string_view word);

} // namespace check
