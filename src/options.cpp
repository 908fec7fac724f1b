// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Parsing the command line, and the help text.
#include "options.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Qt's options (QGuiApplication's, QApplication's, and those of the xcb
// platform), each also written with two dashes; `value` where the next
// argument is its value, `inlineValue` where -name=value is taken too.
struct QtOption {
    // Compared exactly with the part of the argument between the dashes and any '=', so
    // "platformtheme" and "platform" never match each other.
    std::string_view name;
    // True where Qt takes the next argument as this option's value; qtOptionLength only counts
    // that argument when one is left.
    bool value;
    // True where the value may instead follow an '=' in the same argument; an option without this
    // flag written with '=' is not recognised at all.
    bool inlineValue;
};
// Searched front to back by name; every name appears once, so the order of the entries does not
// matter.
constexpr std::array kQtOptions{
    QtOption{"platform", true, false},   QtOption{"platformpluginpath", true, false},
    QtOption{"platformtheme", true, false}, QtOption{"plugin", true, false},
    QtOption{"qwindowgeometry", true, false}, QtOption{"qwindowicon", true, false},
    QtOption{"qwindowtitle", true, false}, QtOption{"session", true, false},
    QtOption{"style", true, true},       QtOption{"stylesheet", true, true},
    QtOption{"qmljsdebugger", false, true}, QtOption{"reverse", false, false},
    QtOption{"widgetcount", false, false}, QtOption{"display", true, false},
    QtOption{"geometry", true, false},   QtOption{"title", true, false},
    QtOption{"name", true, false},       QtOption{"icon", true, false},
    QtOption{"visual", true, false},     QtOption{"nograb", false, false},
    QtOption{"dograb", false, false},    QtOption{"sync", false, false},
};

// How many arguments from `argument` on are one of Qt's options: 0 for none.
std::size_t qtOptionLength(std::string_view argument, bool valueFollows)
{
    // The size check keeps argument[1] in range: an empty argument or a lone "-" is never a Qt
    // option.
    if (argument.size() < 2 || argument[0] != '-')
        return 0;
    // One or two dashes are stripped; "---style" keeps a dash in front of its name and matches
    // nothing.
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    const auto equals = argument.find('=');
    // With no '=' the position is npos and substr takes the whole rest: "-style=fusion" gives
    // "style", "--reverse" gives "reverse".
    const std::string_view name = argument.substr(0, equals);
    const auto option = std::find_if(kQtOptions.begin(), kQtOptions.end(),
                                     [name](const QtOption &known) { return known.name == name; });
    if (option == kQtOptions.end())
        return 0;
    // "-style=fusion" counts as one argument, but "-platform=xcb" gives 0, so it stays in the list
    // and parseOptions later reports it with unknownOption's hint.
    if (equals != std::string_view::npos)
        return option->inlineValue ? 1 : 0;
    // "-platform xcb" with a next argument gives 2; a trailing "-platform", "-reverse" and
    // "-qmljsdebugger" without '=' each give 1.
    return option->value && valueFollows ? 2 : 1;
}

// Accepts the four keywords or any path of more than "/" alone; whether the device exists is not
// checked here.
bool validPortSetting(const std::string &value)
{
    return value == "auto" || value == "sim" || value == "loopback" || value == "generator" || (value.size() > 1 && value.front() == '/');
}

// The other fields keep their defaults; answerAtOnce prints this text and exits with status 2.
Options error(std::string text)
{
    Options options;
    options.action = Options::Action::Error;
    options.error = "velkan: " + std::move(text) + " (velkan --help zeigt die Optionen)";
    return options;
}

// The capture's options, each --name=value ("realtime" alone).
constexpr std::string_view kCaptureOptions[] = {"capture", "trigger", "pretrigger", "timeout", "lines", "output"};

// The name and value of a capture option; false for another argument.
bool captureOption(const std::string &argument, std::string &name, std::string &value)
{
    // The only capture option without a value; it is stored under "realtime" with an empty value.
    if (argument == "--realtime") {
        name = "realtime";
        value.clear();
        return true;
    }
    for (const std::string_view option : kCaptureOptions) {
        const std::string prefix = "--" + std::string(option) + "=";
        // A starts-with test: "--timeout=" gives an empty value, while "--timeout" without '=' is
        // not matched and ends up as an unknown option.
        if (argument.rfind(prefix, 0) == 0) {
            name = option;
            value = argument.substr(prefix.size());
            return true;
        }
    }
    return false;
}

// Shared by earlyOptions and parseOptions; any argument that starts with "--capture=" yields
// Capture, whatever its duration.
Options::Action helpOrVersion(std::string_view argument)
{
    if (argument == "--help" || argument == "-h")
        return Options::Action::Help;
    if (argument == "--version")
        return Options::Action::Version;
    if (argument == "--check")
        return Options::Action::Check;
    if (argument.rfind("--capture=", 0) == 0)
        return Options::Action::Capture;
    return Options::Action::Run;
}

// An option Qt did not take, written as -name=value: Qt reads its options only
// with the value apart, so say so.
std::string unknownOption(const std::string &argument)
{
    std::string text = "unbekannte Option '" + argument + "'";
    const auto equals = argument.find('=');
    // --port= and --trace= are ours, so they get no hint about Qt's way of writing values.
    if (equals != std::string::npos && argument.rfind("--port=", 0) != 0 &&
        argument.rfind("--trace=", 0) != 0) {
        // The name runs from the first character that is not a dash up to the '=':
        // "--geometry=640x480" gives the hint "-geometry 640x480".
        const std::string name = argument.substr(argument.find_first_not_of('-'),
                                                 equals - argument.find_first_not_of('-'));
        text += "; Optionen von Qt nehmen ihren Wert getrennt, etwa -" + name + " " +
                argument.substr(equals + 1);
    }
    return text;
}

} // namespace

// Only the first argument with an action other than Run counts; nothing else is checked, and port
// and trace keep their defaults.
Options earlyOptions(const std::vector<std::string> &arguments)
{
    Options options;
    for (const std::string &argument : arguments)
        if (const Options::Action action = helpOrVersion(argument); action != Options::Action::Run) {
            options.action = action;
            break;
        }
    return options;
}

Options parseOptions(const std::vector<std::string> &arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // Help and Version return at once, so a bad option after them is never reported; Check
        // keeps reading, and Capture falls through so that captureOption stores its duration under
        // "capture".
        if (const Options::Action action = helpOrVersion(argument); action != Options::Action::Run) {
            // The check reads the rest too, so that a mistyped option is not passed over.
            options.action = action;
            if (action == Options::Action::Check)
                continue;
            if (action != Options::Action::Capture)
                return options;
        }
        if (std::string name, value; captureOption(argument, name, value)) {
            // A repeated option keeps only its last value.
            options.capture[name] = value;
            continue;
        }
        if (argument == "--trace") {
            options.trace = true;
            continue;
        }
        const bool inlineValue = argument.rfind("--port=", 0) == 0;
        if (inlineValue || argument == "--port") {
            // Only a "--port" that ends the list lacks a value; otherwise the next argument is
            // taken even if it starts with a dash, so "--port --trace" is rejected as a port named
            // "--trace".
            if (!inlineValue && i + 1 == arguments.size())
                return error("--port braucht einen Wert: auto, sim oder ein Gerät wie /dev/parport0");
            // 7 is the length of "--port=".
            options.port = inlineValue ? argument.substr(7) : arguments[++i];
            if (!validPortSetting(options.port))
                return error("unbekannter Port '" + options.port +
                             "': erlaubt sind auto, sim, loopback, generator oder ein Gerät wie /dev/parport0");
            continue;
        }
        // Any other argument with a leading dash, a lone "-" included.
        if (argument.rfind('-', 0) == 0)
            return error(unknownOption(argument));
        // The tool takes no positional arguments.
        return error("unerwartetes Argument '" + argument + "'");
    }
    // Capture options without --capture=DAUER are an error; the name reported is the
    // alphabetically first one in the map, e.g. "--output" when --output and --trigger are both
    // given.
    if (options.action != Options::Action::Capture && !options.capture.empty())
        return error("--" + options.capture.begin()->first + " gilt nur mit --capture=DAUER");
    return options;
}

std::vector<std::string> withoutQtOptions(const std::vector<std::string> &arguments)
{
    std::vector<std::string> left;
    for (std::size_t i = 0; i < arguments.size();) {
        // The second argument tells whether a value could follow; a value is dropped whatever it
        // looks like, so "-style --trace" removes both.
        const std::size_t length = qtOptionLength(arguments[i], i + 1 < arguments.size());
        if (length == 0)
            left.push_back(arguments[i++]);
        else
            i += length;
    }
    return left;
}

std::string helpText()
{
    return "Aufruf: velkan [OPTION]... [QT-OPTION]...\n"
           "Gibt ein Byte über das Datenregister des Parallelports aus.\n"
           "\n"
           "  --port=auto        den ersten Port /dev/parportN, der sich belegen lässt,\n"
           "                     sonst den simulierten Port (Voreinstellung)\n"
           "  --port=sim         den simulierten Port\n"
           "  --port=loopback    den simulierten Port mit Loopback-Stecker: die Datenpins\n"
           "                     2 bis 6 liegen an den Statuspins 15, 13, 12, 10, 11\n"
           "  --port=generator   den simulierten Port mit Testsignalen an den Statuspins\n"
           "                     (1 Hz bis 50 kHz) und einem Zähler an den Datenpins\n"
           "  --port=/dev/parportN  genau dieses Gerät, sonst Abbruch\n"
           "  --port WERT        dasselbe wie --port=WERT\n"
           "  --trace            jeden Portzugriff auf der Standardausgabe zeigen\n"
           "  --check            prüfen, was der Benutzung eines Ports im Weg steht, und\n"
           "                     den Befehl nennen, der es behebt; Status 0, wenn dieser\n"
           "                     Benutzer jetzt einen Port benutzen kann, sonst 1\n"
           "  --capture=DAUER    ohne Fenster die Eingänge so schnell lesen, wie der Port\n"
           "                     antwortet (DAUER wie 250us, 20ms, 2s; bis 60s), und in\n"
           "                     --output=DATEI schreiben (.vcd, .sr oder .csv); dazu\n"
           "                     --trigger=pinN:rise|fall|edge oder ein Muster wie\n"
           "                     pin10=1,pin11=0, --pretrigger=PROZENT (10),\n"
           "                     --timeout=DAUER (10s), --lines=all|status|data-out,\n"
           "                     --realtime (SCHED_FIFO, wo erlaubt)\n"
           "  -h, --help         diese Hilfe zeigen\n"
           "  --version          die Version zeigen\n"
           "\n"
           "Die Optionen von Qt gehen an Qt, etwa -platform NAME, -style STIL, -reverse,\n"
           "mit der Plattform xcb auch -display ANZEIGE, -name NAME, -title TITEL und\n"
           "-geometry GEOMETRIE.\n";
}

// Run, Check and Capture return nothing, and the caller goes on; only help, version and error end
// the program here.
std::optional<int> answerAtOnce(const Options &options)
{
    switch (options.action) {
    case Options::Action::Help:
        std::fputs(helpText().c_str(), stdout);
        return 0;
    case Options::Action::Version:
        std::printf("velkan %s\n", VELKAN_VERSION);
        return 0;
    case Options::Action::Error:
        std::fprintf(stderr, "%s\n", options.error.c_str());
        return 2;
    case Options::Action::Run:
    case Options::Action::Check:
    case Options::Action::Capture:
        break;
    }
    return std::nullopt;
}
