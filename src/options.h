// The command line: --port=auto|sim|DEVICE, --trace, --help, --version.
// Qt's own options are left for Qt.
#pragma once

#include <string>
#include <vector>

struct Options {
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    std::string port = "auto";
    bool trace = false;
    std::string error; // one line for standard error when action is Error
};

// `arguments` without the program name.
[[nodiscard]] Options parseOptions(const std::vector<std::string> &arguments);

[[nodiscard]] std::string helpText();
