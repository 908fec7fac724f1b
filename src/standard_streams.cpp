// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "standard_streams.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void prepareStandardStreams()
{
    constexpr std::array<int, 3> kModes{O_RDONLY, O_WRONLY, O_WRONLY};
    for (int fd = 0; fd < static_cast<int>(kModes.size()); ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower descriptors are open by now, so open() takes this number.
        const int opened = ::open("/dev/null", kModes[static_cast<std::size_t>(fd)]);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}
