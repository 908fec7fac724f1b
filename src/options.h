// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The command line: --port=auto|sim|loopback|DEVICE (or --port VALUE), --trace,
// --check, -h/--help, --version, and the capture without a display: --capture=DURATION
// with --trigger, --pretrigger, --timeout, --lines, --realtime, --output (their
// values are checked by the capture). Qt takes its own options out first; what is left is ours.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct Options {
    enum class Action { Run, Check, Capture, Help, Version, Error };

    Action action = Action::Run;
    std::string port = "auto";
    bool trace = false;
    std::string error; // one line for standard error when action is Error
    // The capture's options by name without the dashes, as given.
    std::map<std::string, std::string> capture;
};

// The arguments Qt has left, without the program name.
[[nodiscard]] Options parseOptions(const std::vector<std::string> &arguments);

// The action Help, Version or Check when an argument asks for one (the first
// one counts), else Run. It is answered before Qt starts, so that none needs a
// display.
[[nodiscard]] Options earlyOptions(const std::vector<std::string> &arguments);

// The arguments without the options Qt takes and their values, as this tool
// knows them. Where Qt could not start, Qt has not taken them out yet: they
// tell a wrong command line from a missing display.
[[nodiscard]] std::vector<std::string> withoutQtOptions(const std::vector<std::string> &arguments);

[[nodiscard]] std::string helpText();

// Prints the help or the version on standard output, or the error on standard
// error; the exit status for these, none for Run.
[[nodiscard]] std::optional<int> answerAtOnce(const Options &options);
