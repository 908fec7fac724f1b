// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Claims of devices in a child process bounded in time.
#include "check/device_claims.h"

#include "os/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace check {

namespace {

using Clock = std::chrono::steady_clock;

// How long a killed child may take to end before it is left to the system.
constexpr auto kMostReap = std::chrono::milliseconds(100);

// One answer of the child: which device, the step that failed, its errno.
struct Answer {
    int index;
    int step;
    int error;
};

ClaimOutcome claimOne(const char *path)
{
    const os::UniqueFd fd(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0)
        return {ClaimOutcome::Step::Open, errno};
    if (!S_ISCHR(info.st_mode))
        return {ClaimOutcome::Step::NotADevice, 0};
    if (::ioctl(fd.get(), PPEXCL) != 0)
        return {ClaimOutcome::Step::Exclusive, errno};
    if (::ioctl(fd.get(), PPCLAIM) != 0)
        return {ClaimOutcome::Step::Claim, errno};
    ::ioctl(fd.get(), PPRELEASE);
    return {};
}

// The child's part: only calls that are safe after a fork in a process with
// threads (no allocation; the paths were made before the fork).
[[noreturn]] void claimInChild(const std::vector<std::string> &paths, std::size_t from, int answers)
{
    for (std::size_t i = from; i < paths.size(); ++i) {
        const ClaimOutcome outcome = claimOne(paths[i].c_str());
        const Answer answer{static_cast<int>(i), static_cast<int>(outcome.step), outcome.error};
        // Answers are smaller than PIPE_BUF, so each arrives whole.
        if (::write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
            ::_exit(1);
    }
    ::_exit(0);
}

// Reaps the killed child as soon as it ends, waiting on its pidfd. A child
// stuck in the driver may not die at once; it is left to the system after
// kMostReap. Where the kernel has no pidfd (before 5.3), waits in short
// steps that grow.
void reap(pid_t child)
{
    const auto deadline = Clock::now() + kMostReap;
    const os::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    auto step = std::chrono::microseconds(50);
    while (true) {
        const pid_t ended = ::waitpid(child, nullptr, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return;
        if (pidfd) {
            pollfd wait{pidfd.get(), POLLIN, 0};
            ::poll(&wait, 1, static_cast<int>(left.count()));
        } else {
            ::usleep(static_cast<useconds_t>(step.count()));
            step = std::min(step * 2, std::chrono::microseconds(5000));
        }
    }
}

enum class Read { Answer, Ended, Late };

// Reads one whole answer until `until`.
Read readAnswer(int reading, Clock::time_point until, Answer &answer)
{
    std::size_t got = 0;
    while (got < sizeof answer) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return Read::Late;
        pollfd wait{reading, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Read::Ended;
        if (ready == 0)
            return Read::Late;
        const ssize_t part = ::read(reading, reinterpret_cast<char *>(&answer) + got, sizeof answer - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            return Read::Ended;
        got += static_cast<std::size_t>(part);
    }
    return Read::Answer;
}

// One child from `next` on: its answers into `outcomes`, up to the device
// that did not answer in time or the deadline. Returns the next device
// without an outcome.
std::size_t runChild(const std::vector<std::string> &paths, std::size_t next, std::chrono::milliseconds limit,
                     Clock::time_point deadline, std::vector<ClaimOutcome> &outcomes)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        outcomes[next] = {ClaimOutcome::Step::NoChild, errno};
        return next + 1;
    }
    const os::UniqueFd reading(ends[0]);
    os::UniqueFd writing(ends[1]);
    const pid_t child = ::fork();
    if (child < 0) {
        outcomes[next] = {ClaimOutcome::Step::NoChild, errno};
        return next + 1;
    }
    if (child == 0)
        claimInChild(paths, next, writing.get());
    writing.reset();
    while (next < paths.size()) {
        const auto own = Clock::now() + limit;
        Answer answer{};
        const Read read = readAnswer(reading.get(), std::min(own, deadline), answer);
        if (read == Read::Answer && answer.index == static_cast<int>(next) && answer.step >= 0 &&
            answer.step <= static_cast<int>(ClaimOutcome::Step::Claim)) {
            outcomes[next++] = {static_cast<ClaimOutcome::Step>(answer.step), answer.error};
            continue;
        }
        if (read == Read::Late && own > deadline)
            break; // the check's time is up before this device's
        outcomes[next++] = read == Read::Late ? ClaimOutcome{ClaimOutcome::Step::TimedOut, 0}
                                              : ClaimOutcome{ClaimOutcome::Step::NoChild, EIO};
        break;
    }
    ::kill(child, SIGKILL);
    reap(child);
    return next;
}

} // namespace

std::vector<ClaimOutcome> claimDevices(const std::vector<std::string> &paths, std::chrono::milliseconds limit,
                                       Clock::time_point deadline)
{
    std::vector<ClaimOutcome> outcomes(paths.size(), {ClaimOutcome::Step::NotTried, 0});
    std::size_t next = 0;
    while (next < paths.size() && Clock::now() < deadline) {
        const std::size_t before = next;
        next = runChild(paths, next, limit, deadline, outcomes);
        if (next == before)
            break;
    }
    return outcomes;
}

} // namespace check
