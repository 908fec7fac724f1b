// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A capture started from the windows, with the port routed around it: while
// it runs, PortOut and PortIn reach a stand-in instead of the port, so that
// nothing on the windows' thread touches the port the capture's thread owns.
// A data write is handed to the capture's thread (which puts it out between
// two readings and keeps its time), the status and the data lines read back
// as the capture last read them, the data register otherwise as last
// written. The control lines and the data direction stay as they are until
// the capture ends.
#pragma once

#include "capture/capture.h"
#include "port/backend.h"
#include "port/port.h"

#include <memory>
#include <optional>

namespace capture {

class PortRoute final : public port::Backend {
public:
    PortRoute(port::Backend &port, const Settings &settings);
    // The capture the writes go to and the readings come from.
    void attach(Capture *capture) { m_capture = capture; }

    void out(int port, std::int32_t value) override;
    [[nodiscard]] std::uint8_t in(int port) override;
    void resetFromSignal() noexcept override { m_port.resetFromSignal(); }
    [[nodiscard]] bool canReadData() const override { return m_port.canReadData(); }
    void setDataInput(bool input) override;
    [[nodiscard]] bool dataInput() const override { return m_dataInput; }
    [[nodiscard]] bool hasInterrupt() const override { return m_interrupt; }
    // The last byte written through the route, if any was.
    [[nodiscard]] std::optional<std::uint8_t> written() const { return m_written; }

private:
    port::Backend &m_port;
    Capture *m_capture = nullptr;
    bool m_readsData;
    bool m_dataInput;
    bool m_interrupt;
    std::uint8_t m_latch;
    std::optional<std::uint8_t> m_written;
    std::uint8_t m_controlLines;
};

// The capture and its route, for the time the capture runs: made on the
// windows' thread, it routes PortOut and PortIn first and then starts the
// capture on the port that was installed; gone, it stops the capture, puts
// the last byte written through the route on the port (a write after the
// capture's last reading, such as the 0 of the tool's end, is not lost) and
// gives the port back.
class RoutedCapture {
public:
    explicit RoutedCapture(const Settings &settings, port::Clock &clock = port::MonotonicClock::instance());
    RoutedCapture(const RoutedCapture &) = delete;
    RoutedCapture &operator=(const RoutedCapture &) = delete;
    ~RoutedCapture();

    [[nodiscard]] Capture &capture() { return *m_capture; }

private:
    port::Backend &m_port;
    PortRoute m_route;
    port::ScopedBackend m_routed;
    std::unique_ptr<Capture> m_capture;
};

} // namespace capture
