// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Writing a file so that nothing is lost: everything goes to a temporary file
// beside the target, which is renamed into place only once it is complete and
// on the disk; then the folder is synced, so that the rename survives a power
// cut too. Until then, and after any failure, the target is untouched. A
// symbolic link of one's own is saved through to the file it points to; which
// links are not followed, and which targets are refused, says SaveTarget.
#pragma once

#include "os/unique_fd.h"
#include "recording/files/save_target.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace recording {

// A save that failed; its message is German and ready to be shown.
class SaveError : public std::runtime_error {
public:
    explicit SaveError(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

// The cause of a failed file operation, in German: "Zugriff verweigert".
[[nodiscard]] QString describeError(int error);

class AtomicFile {
public:
    // Creates the temporary file beside `target` (beside the file it points
    // to, for a link); throws SaveError, also where SaveTarget refuses it.
    explicit AtomicFile(const QString &target);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();

    [[nodiscard]] QString temporaryPath() const;
    // The file the save lands in, its folder held open.
    [[nodiscard]] const SaveTarget &target() const { return m_target; }

    // Appends bytes to the temporary file; throws SaveError.
    void write(const QByteArray &bytes);
    // Closes the descriptor, so that another writer may fill the temporary
    // file by its name.
    void closeDescriptor();
    enum class Existing { Replace, Keep };
    // Puts the file on the disk with the target's owner, group and
    // permissions (or those of a new file), renames it into place and puts
    // the folder on the disk, so that the new name survives a power cut;
    // throws SaveError. With Keep, an
    // existing target (even one made meanwhile by another program) is left
    // alone and the commit returns false.
    // A failed sync of the folder after the rename is a SaveError too: the
    // file is in place then (committed()), but not sure to outlive a power cut.
    bool commit(Existing existing = Existing::Replace);
    [[nodiscard]] bool committed() const { return m_committed; }

    // How a folder is put on the disk, ::fsync unless replaced; returns the
    // previous one. For tests, which make it fail.
    using SyncFunction = int (*)(int descriptor);
    static SyncFunction setFolderSync(SyncFunction sync);

private:
    [[nodiscard]] QString message(const QString &cause) const;
    [[noreturn]] void fail(int error) const;
    // Syncs the target's folder after the rename; throws SaveError.
    void syncFolder() const;

    QString m_shown; // the name the user chose, for the messages
    SaveTarget m_target;
    QByteArray m_temporary; // the temporary file's name in the target's folder
    os::UniqueFd m_fd;
    bool m_committed = false;
};

} // namespace recording
