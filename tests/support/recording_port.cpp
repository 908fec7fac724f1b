// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recording port backend of the tests.
#include "recording_port.h"

#include "os/error_text.h"

#include <cerrno>
#include <utility>

// Address 890 is the control register (0x37A, as in PortLatch); every other address writes the
// data register. A failing write throws before anything is recorded and only raises the count of
// failed calls.
void RecordingPort::out(int port, std::int32_t value)
{
    if (m_failWrites) {
        ++m_failed;
        throw port::PortError("/dev/parport0: Schreiben fehlgeschlagen: " + os::errorText(EIO));
    }
    m_calls.append({Operation::Out, port, value});
    if (port == 890) {
        // Only the low four bits of the control register take the value, and the upper four bits,
        // among them the direction bit 0x20, stay as they were. From the initial 0x0C, writing
        // 0x25 gives 0x05.
        m_control = static_cast<std::uint8_t>((m_control & 0xF0) | (value & 0x0F));
        return;
    }
    // Keeps only the low byte, so writing 300 stores 44. onWrite runs only for data writes, since
    // control writes returned above.
    m_register = static_cast<std::uint8_t>(value & 0xFF);
    if (onWrite)
        onWrite(value);
}

std::uint8_t RecordingPort::in(int port)
{
    if (m_failReads) {
        ++m_failed;
        throw port::PortError("/dev/parport0: Lesen fehlgeschlagen: " + os::errorText(EIO));
    }
    // Address 889 reads the status and 890 the control. Any other address reads the data, from
    // m_lines while the lines are inputs and from the written register otherwise.
    const std::uint8_t byte = port == 889   ? m_status
                              : port == 890 ? m_control
                              : m_dataInput ? m_lines
                                            : m_register;
    // Only reads that succeed are recorded, with the byte they return.
    m_calls.append({Operation::In, port, byte});
    return byte;
}

void RecordingPort::setDataInput(bool input)
{
    if (m_failWrites) {
        ++m_failed;
        throw port::PortError("/dev/parport0: Umschalten der Datenleitungen fehlgeschlagen: " +
                              os::errorText(EIO));
    }
    if (input && !m_canReadData)
        port::Backend::setDataInput(input);
    // Recorded under the data address 888, with 1 for inputs and 0 for outputs.
    m_calls.append({Operation::Direction, 888, input ? 1 : 0});
    m_dataInput = input;
    // Bit 0x20 of the control register follows the direction, so a read of the control shows it.
    m_control = static_cast<std::uint8_t>(input ? (m_control | 0x20) : (m_control & ~0x20));
}

// Returns the interrupts added since the last call and starts counting again from zero.
int RecordingPort::takeInterrupts() { return std::exchange(m_interrupts, 0); }

QList<std::int32_t> RecordingPort::writes() const
{
    QList<std::int32_t> values;
    for (const Call &call : m_calls)
        if (call.operation == Operation::Out && call.port != 890)
            values.append(call.value);
    return values;
}

QList<std::int32_t> RecordingPort::controlWrites() const
{
    QList<std::int32_t> values;
    for (const Call &call : m_calls)
        if (call.operation == Operation::Out && call.port == 890)
            values.append(call.value);
    return values;
}
