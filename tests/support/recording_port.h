// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A port backend for tests: an 8-bit data register that records every call,
// and that can be told to fail its writes or reads, with the texts a device
// that fails with EIO gives. Its status register reads as a port with nothing
// plugged in, or as the status it is given; its control register reads back
// what was written. It can turn its data lines to inputs (unless told it
// cannot), which then read the byte it is given, and it counts the
// interrupts it is given while it has an interrupt line.
#pragma once

#include "port/backend.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class RecordingPort final : public port::Backend {
public:
    enum class Operation { Out, In, Direction };
    struct Call {
        Operation operation;
        int port;
        std::int32_t value; // the value passed (Out), the byte returned (In), 1 for inputs (Direction)
        bool operator==(const Call &) const = default;
    };

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    // Clears the register without a call in calls(), which would allocate.
    void resetFromSignal() noexcept override { m_register = 0; }
    [[nodiscard]] bool canReadData() const override { return m_canReadData; }
    void setDataInput(bool input) override;
    [[nodiscard]] bool dataInput() const override { return m_dataInput; }
    [[nodiscard]] bool hasInterrupt() const override { return m_hasInterrupt; }
    [[nodiscard]] int takeInterrupts() override;

    // The values passed to PortOut for the data register, in order.
    [[nodiscard]] QList<std::int32_t> writes() const;
    // The values passed to PortOut for the control register, in order.
    [[nodiscard]] QList<std::int32_t> controlWrites() const;
    [[nodiscard]] std::uint8_t controlValue() const { return m_control; }
    void setControl(std::uint8_t control) { m_control = control; }
    void setCanReadData(bool can) { m_canReadData = can; }
    // The byte the data lines carry while they are inputs.
    void setLines(std::uint8_t lines) { m_lines = lines; }
    void setHasInterrupt(bool has) { m_hasInterrupt = has; }
    // Interrupts that arrived, for the next takeInterrupts().
    void addInterrupts(int count) { m_interrupts += count; }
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
    std::uint8_t m_control = 0x0C;
    std::uint8_t m_lines = 255;
    bool m_canReadData = true;
    bool m_dataInput = false;
    bool m_hasInterrupt = false;
    int m_interrupts = 0;
    bool m_failWrites = false;
    bool m_failReads = false;
    int m_failed = 0;
};
