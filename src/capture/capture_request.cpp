// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/capture_request.h"

#include <array>
#include <charconv>
#include <cmath>

namespace capture {

namespace {

// Turns the option map from the command line into a checked Request, or into nullopt with one
// German message in the caller's error string. parseRequest checks the required length and output
// file first. parseRest then applies each optional value over the Settings defaults and stops at
// the first bad one. Durations go through parseDurationUs, which picks a unit from kUnits by its
// suffix and scales the number to whole microseconds.
struct Unit {
    std::string_view suffix;
    double us;
};
// The order matters because parseDurationUs stops at the first suffix that matches. "s" also ends
// "us", "µs" and "ms", so if it came first, "20ms" would leave the number "20m" and be rejected.
constexpr std::array<Unit, 4> kUnits{{{"us", 1.0}, {"µs", 1.0}, {"ms", 1e3}, {"s", 1e6}}};

std::optional<int> parsePercent(std::string_view text)
{
    int value = -1;
    // from_chars accepts no leading '+' or space, and a trailing character leaves end short of the
    // text's end, so "50%" and " 50" are rejected; "-5" parses but fails the range check.
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value < 0 || value > 100)
        return std::nullopt;
    return value;
}

std::optional<FileKind> kindOf(const std::string &path)
{
    // The extension is everything from the last dot and is compared case-sensitively, so "run.VCD"
    // and a path without a dot both give nullopt.
    const auto dot = path.rfind('.');
    const std::string suffix = dot == std::string::npos ? "" : path.substr(dot);
    if (suffix == ".vcd")
        return FileKind::Vcd;
    if (suffix == ".sr")
        return FileKind::Sr;
    if (suffix == ".csv")
        return FileKind::Csv;
    return std::nullopt;
}

std::optional<Lines> linesOf(const std::string &text)
{
    if (text == "all")
        return Lines::All;
    if (text == "status")
        return Lines::Status;
    if (text == "data-out")
        return Lines::DataOut;
    return std::nullopt;
}

// Returns a pointer into the map rather than a copy, valid while the map is unchanged; nullptr
// marks an absent option.
const std::string *find(const OptionValues &values, const char *name)
{
    const auto at = values.find(name);
    return at == values.end() ? nullptr : &at->second;
}

// The checks of the values beside the length and the file.
bool parseRest(const OptionValues &values, Request &request, std::string &error)
{
    if (const std::string *text = find(values, "trigger")) {
        const auto trigger = parseTrigger(*text, error);
        if (!trigger)
            return false;
        request.settings.trigger = *trigger;
    }
    if (const std::string *text = find(values, "pretrigger")) {
        const auto percent = parsePercent(*text);
        if (!percent) {
            error = "--pretrigger braucht eine ganze Zahl von 0 bis 100, nicht '" + *text + "'";
            return false;
        }
        request.settings.pretriggerPercent = *percent;
    }
    if (const std::string *text = find(values, "timeout")) {
        const auto us = parseDurationUs(*text);
        if (!us) {
            error = "--timeout braucht eine Dauer wie 500ms oder 10s, nicht '" + *text + "'";
            return false;
        }
        request.settings.timeoutUs = *us;
    }
    if (const std::string *text = find(values, "lines")) {
        const auto lines = linesOf(*text);
        if (!lines) {
            error = "unbekannte Leitungen '" + *text + "': erlaubt sind all, status und data-out";
            return false;
        }
        request.settings.lines = *lines;
    }
    // Checked only after all options are applied, so the outcome does not depend on the order in
    // which --trigger and --lines were given.
    if (request.settings.trigger.usesData() && request.settings.lines == Lines::Status) {
        error = "der Auslöser liegt an einem Datenpin, --lines=status liest die Datenpins nicht";
        return false;
    }
    // Only the presence of the key counts; any value given with it is ignored.
    request.settings.realtime = values.count("realtime") != 0;
    return true;
}

} // namespace

std::optional<std::int64_t> parseDurationUs(std::string_view text)
{
    for (const Unit &unit : kUnits) {
        // A text no longer than the suffix is skipped, so the number below is never empty and
        // front() and back() are safe to call.
        if (text.size() <= unit.suffix.size() || text.substr(text.size() - unit.suffix.size()) != unit.suffix)
            continue;
        const std::string_view number = text.substr(0, text.size() - unit.suffix.size());
        // Allows digits with at most one inner dot: "1.5" passes, while ".5", "5.", "1.2.3", "-1"
        // and "1e3" do not. A matching suffix with a bad number returns at once rather than trying
        // the next unit.
        if (number.find_first_not_of("0123456789.") != std::string_view::npos || number.front() == '.' ||
            number.back() == '.' || number.find('.') != number.rfind('.'))
            return std::nullopt;
        double value = 0;
        const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (fault != std::errc() || end != number.data() + number.size())
            return std::nullopt;
        // Rounds half away from zero: "1.5s" gives 1,500,000 µs, "1.5us" gives 2, and "0.4us"
        // rounds to 0 and is rejected below. The upper bound keeps the cast to int64 in range.
        const double us = std::round(value * unit.us);
        if (us < 1 || us > 1e15)
            return std::nullopt;
        return std::int64_t(us);
    }
    return std::nullopt;
}

std::optional<Request> parseRequest(const OptionValues &values, std::string &error)
{
    Request request;
    const std::string *length = find(values, "capture");
    // A missing --capture and a bad one get the same message, with empty quotes shown for the
    // missing one.
    const auto us = length ? parseDurationUs(*length) : std::nullopt;
    if (!us || *us > kLongestUs) {
        error = "--capture braucht eine Dauer bis 60s wie 250us, 20ms oder 1.5s, nicht '" +
                (length ? *length : std::string()) + "'";
        return std::nullopt;
    }
    request.settings.lengthUs = *us;
    const std::string *output = find(values, "output");
    // An empty --output= is treated like a missing one, before its extension is looked at.
    if (!output || output->empty()) {
        error = "--capture braucht --output=DATEI (.vcd, .sr oder .csv)";
        return std::nullopt;
    }
    const auto kind = kindOf(*output);
    if (!kind) {
        error = "unbekannte Dateiart '" + *output + "': die Endung .vcd, .sr oder .csv wählt sie";
        return std::nullopt;
    }
    request.output = *output;
    request.kind = *kind;
    if (!parseRest(values, request, error))
        return std::nullopt;
    return request;
}

} // namespace capture
