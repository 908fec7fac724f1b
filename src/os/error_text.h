// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers

// The German text of an errno the tool reports (opening or driving a port,
// saving a file, writing the trace), with the errno's name beside it, so that
// a user can read it and a bug report can still name the exact cause. Plain
// C++ without Qt, so that the port access and the recording both use it
// without either needing the other for it.
#pragma once

#include <string>

namespace os {

// "EIO" for EIO; "errno 1234" for a number without a name of its own here.
[[nodiscard]] std::string errorName(int error);

// "Ein-/Ausgabefehler (EIO)"; for an unlisted number "Systemfehler (errno 1234)".
[[nodiscard]] std::string errorText(int error);

} // namespace os
