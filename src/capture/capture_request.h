// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The capture's options from the command line, checked: --capture=DURATION,
// --trigger=COND, --pretrigger=PERCENT, --timeout=DURATION, --lines=WHICH,
// --realtime and --output=FILE. DURATION is a number with us, ms or s.
#pragma once

#include "capture/settings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace capture {

enum class FileKind { Vcd, Sr, Csv };

struct Request {
    Settings settings;
    std::string output;
    FileKind kind = FileKind::Vcd;
};

// The options' values by name without the dashes ("capture", "trigger", …;
// "realtime" with an empty value).
using OptionValues = std::map<std::string, std::string>;

// "250us", "20ms", "1.5s" in µs; nullopt for anything else or below 1 µs.
[[nodiscard]] std::optional<std::int64_t> parseDurationUs(std::string_view text);

// The request, or nullopt and one German line in `error`.
[[nodiscard]] std::optional<Request> parseRequest(const OptionValues &values, std::string &error);

} // namespace capture
