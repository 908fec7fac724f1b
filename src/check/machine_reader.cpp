// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The reads of the port check, and the bounded open and claim of a device.
#include "check/machine_reader.h"

#include "os/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace check {

namespace {

constexpr std::size_t kMostRead = 1 << 20;

// How long a killed child may take to end before it is left to the system.
constexpr auto kMostReap = std::chrono::milliseconds(100);

NodeStatus::Kind kindOf(mode_t mode)
{
    if (S_ISCHR(mode))
        return NodeStatus::Kind::CharacterDevice;
    if (S_ISREG(mode))
        return NodeStatus::Kind::RegularFile;
    if (S_ISDIR(mode))
        return NodeStatus::Kind::Directory;
    return NodeStatus::Kind::Other;
}

// The child's part of a claim: only calls that are safe after a fork in a
// process with threads. Its answer is the failing step and errno.
[[noreturn]] void claimInChild(const char *path, int answer)
{
    ClaimOutcome outcome;
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0)
        outcome = {ClaimOutcome::Step::Open, errno};
    else if (::fstat(fd, &info) != 0)
        outcome = {ClaimOutcome::Step::Open, errno};
    else if (!S_ISCHR(info.st_mode))
        outcome = {ClaimOutcome::Step::NotADevice, 0};
    else if (::ioctl(fd, PPEXCL) != 0)
        outcome = {ClaimOutcome::Step::Exclusive, errno};
    else if (::ioctl(fd, PPCLAIM) != 0)
        outcome = {ClaimOutcome::Step::Claim, errno};
    else
        ::ioctl(fd, PPRELEASE);
    if (fd >= 0)
        ::close(fd);
    const int message[2] = {static_cast<int>(outcome.step), outcome.error};
    [[maybe_unused]] const auto written = ::write(answer, message, sizeof message);
    ::_exit(0);
}

// The child's answer, read until `deadline`: TimedOut where none came, NoChild
// where the child ended without a whole one.
ClaimOutcome answerOf(int reading, std::chrono::steady_clock::time_point deadline)
{
    int message[2] = {0, 0};
    std::size_t got = 0;
    bool closed = false; // the child ended without its whole answer
    while (got < sizeof message) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait{reading, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t part = ::read(reading, reinterpret_cast<char *>(message) + got, sizeof message - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0) {
            closed = true;
            break;
        }
        got += static_cast<std::size_t>(part);
    }
    if (got == sizeof message && message[0] >= 0 && message[0] <= static_cast<int>(ClaimOutcome::Step::Claim))
        return {static_cast<ClaimOutcome::Step>(message[0]), message[1]};
    if (got > 0 || closed)
        return {ClaimOutcome::Step::NoChild, EIO};
    return {ClaimOutcome::Step::TimedOut, 0};
}

// Reaps the killed child as soon as it ends, waiting on its pidfd. A child
// stuck in the driver may not die at once; it is left to the system after
// kMostReap. Where the kernel has no pidfd (before 5.3), waits in short steps
// that grow.
void reap(pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kMostReap;
    const os::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    auto step = std::chrono::microseconds(50);
    while (true) {
        const pid_t ended = ::waitpid(child, nullptr, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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

} // namespace

MachineReader::MachineReader(std::filesystem::path root, std::chrono::milliseconds claimLimit)
    : m_root(std::move(root)), m_claimLimit(claimLimit)
{
}

std::filesystem::path MachineReader::onMachine(const std::string &path) const
{
    return m_root / std::filesystem::path(path).relative_path();
}

FileText MachineReader::read(const std::string &path) const
{
    // Non-blocking, so that a FIFO in a file's place cannot hold the check.
    const os::UniqueFd fd(::open(onMachine(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return {{}, errno};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return {{}, errno};
    if (S_ISDIR(info.st_mode))
        return {{}, EISDIR};
    if (!S_ISREG(info.st_mode))
        return {{}, EINVAL};
    FileText result;
    char buffer[4096];
    while (result.text.size() < kMostRead) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {{}, errno};
        }
        if (got == 0)
            break;
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

std::vector<std::string> MachineReader::list(const std::string &path, int *error) const
{
    std::vector<std::string> names;
    std::error_code failure;
    std::filesystem::directory_iterator entries(onMachine(path), failure);
    for (; !failure && entries != std::filesystem::directory_iterator(); entries.increment(failure))
        names.push_back(entries->path().filename().string());
    if (error)
        *error = failure ? failure.value() : 0;
    if (failure)
        names.clear();
    std::sort(names.begin(), names.end());
    return names;
}

NodeStatus MachineReader::status(const std::string &path) const
{
    struct stat info {};
    if (::stat(onMachine(path).c_str(), &info) != 0)
        return {NodeStatus::Kind::Missing, 0, 0, 0, errno};
    return {kindOf(info.st_mode), static_cast<unsigned>(info.st_mode & 07777), info.st_uid, info.st_gid, 0};
}

std::string MachineReader::link(const std::string &path) const
{
    std::error_code failure;
    const std::filesystem::path target = std::filesystem::read_symlink(onMachine(path), failure);
    return failure ? std::string() : target.string();
}

ClaimOutcome MachineReader::claim(const std::string &path, std::chrono::milliseconds limit) const
{
    limit = std::min(limit, m_claimLimit);
    if (limit.count() <= 0)
        return {ClaimOutcome::Step::TimedOut, 0};
    const std::string onDisk = onMachine(path).string();
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {ClaimOutcome::Step::NoChild, errno};
    const os::UniqueFd reading(pipeEnds[0]);
    os::UniqueFd writing(pipeEnds[1]);
    const pid_t child = ::fork();
    if (child < 0)
        return {ClaimOutcome::Step::NoChild, errno};
    if (child == 0)
        claimInChild(onDisk.c_str(), writing.get());
    writing.reset();
    const ClaimOutcome outcome = answerOf(reading.get(), std::chrono::steady_clock::now() + limit);
    ::kill(child, SIGKILL);
    reap(child);
    return outcome;
}

} // namespace check
