// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/sampler.h"

#include "os/error_text.h"
#include "port/status_lines.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace capture {

namespace {

// Readings between two looks at the slower things: the gap bound, the
// pretrigger's history, the progress.
constexpr std::uint64_t kBlock = 1024;

// Runs the capture's reading loop on the calling thread. run checks the lines and sets the data
// direction and scheduling around the loop, undoing them in reverse order on leaving; it turns a
// PortError into a Failed ending. loop reads continuously, stores only changed words, puts out
// queued writes between readings and waits for the trigger, then runs to the window's end. Every
// kBlock readings it updates the gap bound, trims history and checks for a stop. Control carries
// the phase, the last word, the writes, progress and the stop flag between threads.
constexpr std::int64_t tickOf(std::int64_t ns) { return ns / kTickNs; }

// SCHED_FIFO at its lowest priority for the calling thread while it lives,
// where RLIMIT_RTPRIO (or root) allows it; the note says why not.
class Realtime {
public:
    explicit Realtime(bool asked, RawCapture &raw)
    {
        if (!asked)
            return;
        const int lowest = ::sched_get_priority_min(SCHED_FIFO);
        // Zero-initialised, so a failed getrlimit reads as a limit of 0 and leads to the note
        // unless the process runs as root.
        rlimit limit{};
        ::getrlimit(RLIMIT_RTPRIO, &limit);
        if (limit.rlim_cur < rlim_t(lowest) && ::geteuid() != 0) {
            raw.realtimeNote = "Echtzeitpriorität nicht erlaubt (RLIMIT_RTPRIO ist 0): normale Priorität";
            return;
        }
        ::pthread_getschedparam(::pthread_self(), &m_policy, &m_param);
        const sched_param param{lowest};
        if (const int error = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param); error != 0) {
            raw.realtimeNote = "Echtzeitpriorität nicht erhalten: " + os::errorText(error);
            return;
        }
        raw.realtime = m_on = true;
    }
    Realtime(const Realtime &) = delete;
    Realtime &operator=(const Realtime &) = delete;
    ~Realtime()
    {
        if (m_on)
            ::pthread_setschedparam(::pthread_self(), m_policy, &m_param);
    }

private:
    bool m_on = false;
    int m_policy = SCHED_OTHER;
    sched_param m_param{};
};

// The data lines turned to inputs for the capture, and back as they were.
class DataDirection {
public:
    DataDirection(port::Backend &port, bool input) : m_port(port), m_was(port.dataInput())
    {
        if (input && !m_was) {
            m_port.setDataInput(true);
            m_turned = true;
        }
    }
    DataDirection(const DataDirection &) = delete;
    DataDirection &operator=(const DataDirection &) = delete;
    ~DataDirection()
    {
        if (!m_turned)
            return;
        // Throwing from a destructor, possibly during run's unwinding, would end the program, so
        // the error stays here.
        try {
            m_port.setDataInput(m_was);
        } catch (const port::PortError &) {
            // The port that failed here fails its next access too, and says so there.
        }
    }

private:
    port::Backend &m_port;
    bool m_was;
    bool m_turned = false;
};

} // namespace

Sampler::Sampler(port::Backend &port, const Settings &settings, port::Clock &clock, Control &control)
    : m_port(port), m_clock(clock), m_control(control), m_raw(settings)
{
}

RawCapture Sampler::run()
{
    const Settings &settings = m_raw.settings;
    try {
        if (settings.lines == Lines::All && !m_port.canReadData())
            throw port::PortError("Der Port kann seine Datenleitungen nicht als Eingänge schalten");
        // Built before Realtime and so destroyed after it; both outlive loop().
        const DataDirection direction(m_port, settings.lines == Lines::All);
        const Realtime realtime(settings.realtime, m_raw);
        loop();
    } catch (const port::PortError &error) {
        m_raw.ending = Ending::Failed;
        m_raw.error = error.what();
    }
    // Done is published whether the capture ended normally or failed.
    m_control.phase.store(Phase::Done);
    return std::move(m_raw);
}

Word Sampler::read()
{
    const std::uint8_t status = m_port.in(port::kStatusRegister);
    // The port is read first and the clock after, so a reading's time marks its end.
    const std::uint8_t data = m_raw.settings.readsData() ? m_port.in(port::kDataRegister) : 0;
    m_nowNs = m_clock.nowNs() - m_originNs;
    const std::int64_t interval = m_nowNs - m_raw.lastReadNs;
    // An interval above the bound records a gap from the previous reading to this one.
    if (interval > m_gapBoundNs)
        m_raw.gaps.push_back({m_raw.lastReadNs, m_nowNs});
    // An interval of 1234 ns goes to bucket 123; intervals of 99,990 ns and more share the last
    // bucket.
    ++m_raw.intervals[std::min<std::size_t>(std::size_t(interval / kBucketNs), kBuckets - 1)];
    m_raw.lastReadNs = m_nowNs;
    ++m_raw.reads;
    const Word word = wordOf(status, data);
    m_control.last.store(word, std::memory_order_relaxed);
    return word;
}

void Sampler::loop()
{
    const Settings &settings = m_raw.settings;
    const std::int64_t preNs = settings.pretriggerUs() * 1000;
    m_raw.wallStartUs = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    m_originNs = m_clock.nowNs();
    Word previous = read();
    m_raw.intervals.assign(kBuckets, 0); // the first reading has no interval
    m_raw.reads = 1;
    // The first interval counts from 0 rather than from a reading and could pass for a gap, so
    // gaps are cleared for the same reason.
    m_raw.gaps.clear();
    (void)m_raw.changes.add(0, previous);
    // The trigger is not tested until a full pretrigger of history has been read, so the window
    // never starts before the first reading; 200 µs of pretrigger arms 200,000 ns after it.
    m_armNs = m_nowNs + preNs;
    m_control.phase.store(Phase::Waiting);
    // Without a pretrigger, the first reading may fire it already (at once, a pattern).
    if (!waitFor(previous, previous))
        return;
    while (!m_done) {
        const Word word = read();
        // A refused add ends the capture at this reading's time.
        if (word != previous && !m_raw.changes.add(tickOf(m_nowNs), word)) {
            end(Ending::BufferFull);
            break;
        }
        // Writes go out between readings, so their logged times fall between two readings' times.
        if (m_control.writes.pending())
            putWrites();
        if (m_raw.triggerNs < 0) {
            if (!waitFor(previous, word))
                break;
        } else if (m_nowNs >= m_endNs) {
            end(Ending::Complete);
        }
        // reads counts the first reading too, so the first block comes after 1023 passes of the
        // loop.
        if (m_raw.reads % kBlock == 0)
            everyBlock();
        previous = word;
    }
}

// Returns false only on a timeout. With the trigger at 5,000,000 ns, 200 µs of pretrigger and a
// length of 1000 µs, the window runs from 4,800,000 to 5,800,000 ns.
bool Sampler::waitFor(Word previous, Word word)
{
    if (m_nowNs < m_armNs)
        return true;
    const Settings &settings = m_raw.settings;
    if (settings.trigger.fires(previous, word)) {
        m_raw.triggerNs = m_nowNs;
        m_raw.startNs = m_nowNs - settings.pretriggerUs() * 1000;
        m_endNs = m_raw.startNs + settings.lengthUs * 1000;
        m_control.phase.store(Phase::Capturing);
        // A length not above the pretrigger ends the capture at once.
        if (m_nowNs >= m_endNs)
            end(Ending::Complete);
        return true;
    }
    // The timeout runs from arming, not from the first reading, and an elapsed time exactly equal
    // to it does not yet time out.
    if (m_nowNs - m_armNs > settings.timeoutUs * 1000) {
        end(Ending::TimedOut);
        return false;
    }
    return true;
}

void Sampler::everyBlock()
{
    // Recomputed from the running histogram, so the bound follows the rate the port actually reads
    // at.
    m_gapBoundNs = std::max(kShortestGapNs, kGapIntervals * m_raw.medianIntervalNs());
    if (m_raw.triggerNs < 0) {
        // Only the pretrigger's length of history is kept while waiting.
        const std::int64_t keepFrom = m_nowNs - m_raw.settings.pretriggerUs() * 1000;
        // dropBefore keeps the chunk holding the state at keepFrom, and a gap reaching past
        // keepFrom stays.
        m_raw.changes.dropBefore(tickOf(keepFrom));
        while (!m_raw.gaps.empty() && m_raw.gaps.front().toNs < keepFrom)
            m_raw.gaps.pop_front();
    } else {
        // Progress counts from the trigger, not from the window's start.
        m_control.capturedUs.store((m_nowNs - m_raw.triggerNs) / 1000, std::memory_order_relaxed);
    }
    // The stop flag is checked only here, so a cancel takes effect within kBlock readings.
    if (m_control.stop.load(std::memory_order_relaxed))
        end(Ending::Cancelled);
}

void Sampler::putWrites()
{
    for (const std::uint8_t value : m_control.writes.take()) {
        m_port.out(port::kDataRegister, value);
        // Each write's time is taken right after it goes out, on the loop's clock.
        m_raw.writes.push_back({m_clock.nowNs() - m_originNs, value});
    }
}

void Sampler::end(Ending ending)
{
    m_raw.ending = ending;
    // A complete capture is exactly its length; the reading that passed the end is not in it.
    m_raw.endNs = ending == Ending::Complete ? m_endNs : m_nowNs;
    m_done = true;
}

} // namespace capture
