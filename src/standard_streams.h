// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The process's standard streams as the tool relies on them: descriptors 0, 1
// and 2 always open, and a reader of standard output that goes away ending the
// trace, not the tool.
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that
// no file opened later (the port, the X connection) takes one of their numbers
// and gets the trace or the warnings written into it; and ignores SIGPIPE, so
// that a write to a pipe without a reader fails with EPIPE instead of ending
// the process. Call it first thing in main, before anything opens a file.
void prepareStandardStreams();
