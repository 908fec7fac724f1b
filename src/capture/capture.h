// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The fast capture on a thread of its own, which owns the port while it runs:
// start it, watch its phase and progress, hand it output writes, stop it,
// and take the result once it is done. Nothing else may touch the port
// meanwhile.
//
// Which class does what: Sampler is the reading loop; ChangeStore keeps the
// changes delta-coded; Trigger says when the capture begins; CaptureResult
// is the finished capture as a SampleSource with its gaps and writes;
// capture_command is the command line without a display.
#pragma once

#include "capture/capture_result.h"
#include "capture/sampler.h"

#include <memory>
#include <optional>
#include <thread>

namespace capture {

class Capture {
public:
    Capture(port::Backend &port, const Settings &settings, port::Clock &clock = port::MonotonicClock::instance());
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    // Stops the loop and waits for it.
    ~Capture();

    [[nodiscard]] Phase phase() const { return m_control.phase.load(); }
    // How far the capture is after its trigger, 0 … 1.
    [[nodiscard]] double progress() const;
    // The latest reading, status in the low byte.
    [[nodiscard]] Word lastReading() const { return m_control.last.load(std::memory_order_relaxed); }
    // Hands a byte for the data register to the capture's thread.
    void write(std::uint8_t value) { m_control.writes.push(value); }
    // Asks the loop to end; what it captured after the trigger stays.
    void stop() { m_control.stop.store(true); }
    // Waits for the loop to end and gives its result; once only.
    [[nodiscard]] std::unique_ptr<CaptureResult> result();

private:
    Settings m_settings;
    Control m_control;
    std::optional<RawCapture> m_raw;
    std::thread m_thread;
};

} // namespace capture
