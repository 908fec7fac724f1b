// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers

// The German text of an errno that opening or driving a port can bring, with
// the errno's name beside it, so that a user can read it and a bug report can
// still name the exact cause.
#pragma once

#include <string>

namespace port {

// "EIO" for EIO; "errno 1234" for a number without a name of its own here.
[[nodiscard]] std::string errorName(int error);

// "Ein-/Ausgabefehler (EIO)"; for an unlisted number "Systemfehler (errno 1234)".
[[nodiscard]] std::string errorText(int error);

} // namespace port
