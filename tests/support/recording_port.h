// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A port backend for tests: an 8-bit data register that records every call,
// and that can be told to fail its writes or reads, with the texts a device
// that fails with EIO gives. Its status register reads as a port with nothing
// plugged in, or as the status it is given.
#pragma once

#include "port/backend.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class RecordingPort final : public port::Backend {
public:
    enum class Operation { Out, In };
    struct Call {
        Operation operation;
        int port;
        std::int32_t value; // the value passed (Out) or the byte returned (In)
        bool operator==(const Call &) const = default;
    };

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    // Clears the register without a call in calls(), which would allocate.
    void resetFromSignal() noexcept override { m_register = 0; }

    // The values passed to PortOut, in order.
    [[nodiscard]] QList<std::int32_t> writes() const;
    [[nodiscard]] const QList<Call> &calls() const { return m_calls; }
    [[nodiscard]] std::uint8_t registerValue() const { return m_register; }
    void clear() { m_calls.clear(); }
    // The byte the status register reads from now on.
    void setStatus(std::uint8_t status) { m_status = status; }

    // While set, writes (reads) throw port::PortError instead of reaching the register.
    void setFailingWrites(bool failing) { m_failWrites = failing; }
    void setFailingReads(bool failing) { m_failReads = failing; }
    [[nodiscard]] int failedCalls() const { return m_failed; }

    // Called after each write that reached the register, with the value passed.
    std::function<void(std::int32_t)> onWrite;

private:
    QList<Call> m_calls;
    std::uint8_t m_register = 0;
    std::uint8_t m_status = 127;
    bool m_failWrites = false;
    bool m_failReads = false;
    int m_failed = 0;
};
