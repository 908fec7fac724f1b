// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The steps of the start around the windows: the application object, which
// takes Qt's options out of the command line and without a display ends the
// tool with one line; what is left of the command line; and what the user is
// told of the port chosen.
#pragma once

#include "check/check_report.h"
#include "port/port_choice.h"
#include "toolkit/process/application.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TForm1;

// The application object on argc/argv; Qt removes the options it takes. Where
// Qt can open no display, prints one line on standard error and ends the
// process before any port is opened: with status 2 and the option's line
// where the command line is wrong, else with status 1.
[[nodiscard]] std::unique_ptr<toolkit::Application> startApplication(int &argc, char **argv);

// argv without the program name.
[[nodiscard]] std::vector<std::string> argumentsOf(int argc, char **argv);

// The line for standard error when Qt cannot start `platform` (empty when
// unknown); `display` is the X display it could not connect to, empty when
// none was given.
[[nodiscard]] std::string noDisplayLine(const std::string &platform,
                                        const std::optional<std::string> &display);

// The warning's text when "auto" found devices but could use none, or when
// the check of the fallback found something that could become a port (a port
// without its device, a controller without a driver); with the check's
// findings and their commands. Empty when there is nothing to tell.
[[nodiscard]] QString unusablePortsText(const port::PortChoice &choice, const check::Report &fallback = {});

// Names the port in use on the output window and, where the text above is not
// empty, shows it in a warning box once the event loop runs, so that a user
// who started the tool from the desktop, without a terminal, sees it too.
void announcePort(const port::PortChoice &choice, TForm1 &form, const check::Report &fallback = {});
