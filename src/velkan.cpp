// The program entry: options, the port backend, then the two windows.
#include "forms/shell.h"
#include "options.h"
#include "port/port.h"
#include "port/port_choice.h"
#include "port/tracing_port.h"
#include "toolkit/application.h"
#include "toolkit/termination.h"

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    const auto start = port::TracingPort::Clock::now();

    const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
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
        break;
    }

    port::PortChoice choice = port::choosePort(options.port);
    std::fprintf(stderr, "%s\n", choice.message.c_str());
    if (!choice.backend)
        return 1;
    std::unique_ptr<port::Backend> tracing;
    if (options.trace)
        tracing = std::make_unique<port::TracingPort>(*choice.backend, stdout, start);
    const port::ScopedBackend installed(tracing ? *tracing : *choice.backend);

    toolkit::Application application(argc, argv);
    forms::Shell windows;
    application.setMainWindow(&windows.form1());
    const toolkit::Termination termination(application);
    windows.form1().show();
    return application.exec();
}
