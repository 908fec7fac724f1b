// Parsing the command line, and the help text.
#include "options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Qt's own options (QGuiApplication, QApplication, xcb), with one dash or two.
constexpr std::array<std::string_view, 13> kQtOptionsWithValue{
    "platform",     "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "display",       "geometry", "style",
    "stylesheet",   "session",            "qmljsdebugger"};
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "widgetcount", "nograb", "dograb",
                                                   "sync"};
// The few that Qt also reads as name=value; it drops "-platform=offscreen" unread.
constexpr std::array<std::string_view, 3> kQtOptionsWithInlineValue{"style", "stylesheet",
                                                                    "qmljsdebugger"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N> &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool validPortSetting(const std::string &value)
{
    return value == "auto" || value == "sim" || (value.size() > 1 && value.front() == '/');
}

Options error(std::string text)
{
    Options options;
    options.action = Options::Action::Error;
    options.error = "velkan: " + std::move(text) + " (velkan --help zeigt die Optionen)";
    return options;
}

} // namespace

Options parseOptions(const std::vector<std::string> &arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.action = Options::Action::Help;
            return options;
        }
        if (argument == "--version") {
            options.action = Options::Action::Version;
            return options;
        }
        if (argument == "--trace") {
            options.trace = true;
            continue;
        }
        if (argument.rfind("--port=", 0) == 0) {
            options.port = argument.substr(7);
            if (!validPortSetting(options.port))
                return error("unbekannter Port '" + options.port +
                             "': erlaubt sind auto, sim oder ein Gerät wie /dev/parport0");
            continue;
        }
        if (argument == "--port")
            return error("--port braucht einen Wert: --port=auto, --port=sim oder --port=/dev/parportN");

        // Qt's options pass; Qt takes them out of the command line itself.
        std::string_view name = argument;
        if (name.rfind("--", 0) == 0)
            name.remove_prefix(2);
        else if (name.rfind('-', 0) == 0)
            name.remove_prefix(1);
        else
            return error("unerwartetes Argument '" + argument + "'");
        const auto equals = name.find('=');
        const bool inlineValue = equals != std::string_view::npos;
        name = name.substr(0, equals);
        if (contains(kQtFlags, name) || (contains(kQtOptionsWithInlineValue, name) && inlineValue))
            continue;
        if (contains(kQtOptionsWithValue, name) && inlineValue)
            return error("'" + argument + "': Qt erwartet den Wert getrennt, etwa -" +
                         std::string(name) + " " + argument.substr(argument.find('=') + 1));
        if (contains(kQtOptionsWithValue, name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        return error("unbekannte Option '" + argument + "'");
    }
    return options;
}

std::string helpText()
{
    return "Aufruf: velkan [OPTION]...\n"
           "Gibt ein Byte über das Datenregister des Parallelports aus.\n"
           "\n"
           "  --port=auto        den ersten Port /dev/parportN, der sich belegen lässt,\n"
           "                     sonst den simulierten Port (Voreinstellung)\n"
           "  --port=sim         den simulierten Port\n"
           "  --port=/dev/parportN  genau dieses Gerät, sonst Abbruch\n"
           "  --trace            jeden Portzugriff auf der Standardausgabe zeigen\n"
           "  --help             diese Hilfe zeigen\n"
           "  --version          die Version zeigen\n";
}
