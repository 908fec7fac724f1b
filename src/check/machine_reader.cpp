// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The reads of the port check, and the bounded open and claim of a device.
#include "check/machine_reader.h"

#include "os/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace check {

namespace {

// This is the most read() collects from one file; whatever follows is dropped without error.
constexpr std::size_t kMostRead = 1 << 20;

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

} // namespace

MachineReader::MachineReader(std::filesystem::path root, std::chrono::milliseconds claimLimit)
    : m_root(std::move(root)), m_claimLimit(claimLimit)
{
}

std::filesystem::path MachineReader::onMachine(const std::string &path) const
{
    // relative_path() drops the leading "/". A root of "/tmp/m" and "/proc/modules" give
    // "/tmp/m/proc/modules", whereas appending an absolute path would replace the root.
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
    // A directory gives EISDIR and any other non-regular node EINVAL, which trouble() words as
    // such.
    if (S_ISDIR(info.st_mode))
        return {{}, EISDIR};
    if (!S_ISREG(info.st_mode))
        return {{}, EINVAL};
    FileText result;
    char buffer[4096];
    // The loop stops once the cap is reached; the last block may carry the text past it by less
    // than one buffer.
    while (result.text.size() < kMostRead) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A failed read returns no text at all, not the part already read.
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
    // The error_code overloads report failure instead of throwing; a failure partway through drops
    // the names gathered so far.
    std::filesystem::directory_iterator entries(onMachine(path), failure);
    for (; !failure && entries != std::filesystem::directory_iterator(); entries.increment(failure))
        names.push_back(entries->path().filename().string());
    if (error)
        *error = failure ? failure.value() : 0;
    if (failure)
        names.clear();
    // The sort compares strings, so "10" comes before "9".
    std::sort(names.begin(), names.end());
    return names;
}

NodeStatus MachineReader::status(const std::string &path) const
{
    struct stat info {};
    // stat follows links, so a link to a device node reports the device.
    if (::stat(onMachine(path).c_str(), &info) != 0)
        return {NodeStatus::Kind::Missing, 0, 0, 0, errno};
    return {kindOf(info.st_mode), static_cast<unsigned>(info.st_mode & 07777), info.st_uid, info.st_gid, 0};
}

std::string MachineReader::link(const std::string &path) const
{
    std::error_code failure;
    // The target comes back as stored, so a relative link stays relative.
    const std::filesystem::path target = std::filesystem::read_symlink(onMachine(path), failure);
    return failure ? std::string() : target.string();
}

std::vector<ClaimOutcome> MachineReader::claimAll(const std::vector<std::string> &paths,
                                                 std::chrono::steady_clock::time_point deadline) const
{
    // claimDevices opens the paths as given, so each one is placed under the root first.
    std::vector<std::string> onDisk;
    for (const std::string &path : paths)
        onDisk.push_back(onMachine(path).string());
    return claimDevices(onDisk, m_claimLimit, deadline);
}

} // namespace check
