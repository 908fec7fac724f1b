// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The parallel port's registers read straight from the I/O space through
// /dev/port, as root: an observer that knows nothing of ppdev or the tool.
#pragma once

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

class PortLatch {
public:
    static constexpr off_t kData = 0x378;
    static constexpr off_t kStatus = 0x379;
    static constexpr off_t kControl = 0x37A;

    PortLatch() : m_fd(::open("/dev/port", O_RDONLY | O_CLOEXEC)) {}
    PortLatch(const PortLatch &) = delete;
    PortLatch &operator=(const PortLatch &) = delete;
    ~PortLatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

    // The byte at the I/O address, or nothing where it cannot be read.
    [[nodiscard]] std::optional<std::uint8_t> read(off_t address = kData) const
    {
        unsigned char byte = 0;
        if (m_fd < 0 || ::pread(m_fd, &byte, 1, address) != 1)
            return std::nullopt;
        return byte;
    }

private:
    int m_fd;
};
