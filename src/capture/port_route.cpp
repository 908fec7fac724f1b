// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/port_route.h"

#include "port/control_lines.h"
#include "port/status_lines.h"

namespace capture {

// Puts a PortRoute in place of the installed port while a Capture runs. Data register writes go to
// the capture and are remembered, and reads answer from the capture's last reading or the
// remembered values. Changes to the control lines or to the data direction throw. RoutedCapture's
// members are built in declaration order, so the route is installed before the capture starts. On
// teardown the capture is detached and stopped before the last write reaches the port.
PortRoute::PortRoute(port::Backend &port, const Settings &settings)
    : m_port(port), m_readsData(settings.readsData()), m_dataInput(port.dataInput()),
      m_interrupt(port.hasInterrupt()), m_latch(port::dataLatch()),
      m_controlLines(port.in(port::kControlRegister))
{
}

void PortRoute::out(int port, std::int32_t value)
{
    if (port != port::kDataRegister)
        throw port::PortError("Während der Schnellerfassung bleiben die Steuerleitungen, wie sie sind");
    m_latch = std::uint8_t(value & 0xFF);
    m_written = m_latch;
    if (m_capture)
        m_capture->write(m_latch);
}

std::uint8_t PortRoute::in(int port)
{
    const Word last = m_capture ? m_capture->lastReading() : Word(0);
    switch (port) {
    case port::kStatusRegister:
        return std::uint8_t(last & 0xFF);
    case port::kDataRegister:
        // Without data reads, the data register answers with the last write, or with the port's
        // latch as read at construction.
        return m_readsData ? std::uint8_t(last >> 8) : m_latch;
    default:
        // Every other register answers with the control lines as read at construction.
        return m_controlLines;
    }
}

void PortRoute::setDataInput(bool input)
{
    // Asking for the direction that is already set passes without effect.
    if (input != m_dataInput)
        throw port::PortError("Während der Schnellerfassung bleiben die Datenleitungen, wie sie sind");
}

RoutedCapture::RoutedCapture(const Settings &settings, port::Clock &clock)
    : m_port(port::installedBackend()), m_route(m_port, settings), m_routed(m_route),
      m_capture(std::make_unique<Capture>(m_port, settings, clock))
{
    m_route.attach(m_capture.get());
}

RoutedCapture::~RoutedCapture()
{
    // The capture's thread ends before the route gives the port back.
    m_route.attach(nullptr);
    m_capture.reset();
    if (const auto last = m_route.written()) {
        try {
            m_port.out(port::kDataRegister, *last);
        } catch (const port::PortError &) {
            // The port that failed here fails its next access too, and says so there.
        }
    }
}

} // namespace capture
