// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recording port backend of the tests.
#include "recording_port.h"

#include "os/error_text.h"

#include <cerrno>

void RecordingPort::out(int port, std::int32_t value)
{
    if (m_failWrites) {
        ++m_failed;
        throw port::PortError("/dev/parport0: Schreiben fehlgeschlagen: " + os::errorText(EIO));
    }
    m_calls.append({Operation::Out, port, value});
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
    const std::uint8_t byte = port == 889 ? m_status : m_register;
    m_calls.append({Operation::In, port, byte});
    return byte;
}

QList<std::int32_t> RecordingPort::writes() const
{
    QList<std::int32_t> values;
    for (const Call &call : m_calls)
        if (call.operation == Operation::Out)
            values.append(call.value);
    return values;
}
