// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The capture from the command line, without a display: velkan
// --capture=DURATION [--port=…] [--trigger=COND] [--pretrigger=PERCENT]
// [--timeout=DURATION] [--lines=all|status|data-out] [--realtime]
// --output=FILE. It prints one German summary and ends with 0; 1 when the
// port cannot be had, fails, or the file cannot be written (the cause named,
// no file left); 2 for a bad option; 3 when the trigger did not come in time
// (no file). Ctrl-C ends the capture early and saves what it has.
#pragma once

#include "capture/capture_request.h"
#include "capture/capture_result.h"

#include <cstdio>
#include <string>

namespace capture {

// The summary line, without the newline.
[[nodiscard]] std::string summaryText(const Summary &summary, const std::string &output);
// Its figures alone: "100 ms erfasst, 250000 Abtastungen/s, 200 Flanken, 0 Lücken".
[[nodiscard]] std::string summaryFigures(const Summary &summary);
// "1,25 ms", "3 µs", "2 s": a time in the unit that suits it, with a decimal comma.
[[nodiscard]] std::string timeText(std::int64_t us);

// Saves the result as the request's file kind; throws recording::SaveError.
void saveResult(const CaptureResult &result, const Request &request);

// Runs it all and gives the exit status; the summary goes to `out`, the port's
// line and every failure to `err`.
[[nodiscard]] int runCaptureCommand(const std::string &portSetting, const OptionValues &values, std::FILE *out,
                                    std::FILE *err);

} // namespace capture
