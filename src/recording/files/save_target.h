// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The file a save lands in: the chosen name, or where the links it names lead.
// A link of one's own is saved through into the file it points to. A link
// that someone else planted in a folder everyone may write to (and that
// protects its entries, as /tmp does) is not followed: it would let that
// user have any file of the saver's replaced. The rule is the kernel's own
// for such folders: a link there is followed only when it belongs to the
// saver or to the folder's owner. A link that points nowhere is not followed
// either, so no save makes a file where a link alone decides.
// The folder of the file stays open, so that what is done next (the
// temporary file, the rename, reading what is there) happens in that folder
// and to that entry, whatever is renamed or linked meanwhile.
#pragma once

#include "os/unique_fd.h"

#include <QByteArray>
#include <QString>

namespace recording {

class SaveTarget {
public:
    enum class Refusal {
        None,
        ForeignLink,  // a link of another user in a folder everyone may write to
        DanglingLink, // a link to a file that is not there
        NotRegular,   // a device, a pipe, a socket
        Folder,       // a folder has the name
        Failed,       // the folder cannot be opened, a link not read: error()
    };

    // Resolves `path`; never throws.
    explicit SaveTarget(const QString &path);

    [[nodiscard]] Refusal refusal() const { return m_refusal; }
    // The errno of a Refusal::Failed.
    [[nodiscard]] int error() const { return m_error; }
    // Why the save is refused, in German, to follow "gespeichert werden: ";
    // empty when it is not.
    [[nodiscard]] QString cause() const;

    // The folder the file lands in, open; and the file's name in it.
    [[nodiscard]] int folder() const { return m_folder.get(); }
    [[nodiscard]] const QByteArray &name() const { return m_name; }
    // The path of the folder and of the file, for messages and for syncing.
    [[nodiscard]] const QString &folderPath() const { return m_folderPath; }
    [[nodiscard]] QString filePath() const;

    // Whether the file is there now (a regular file; anything else was refused).
    [[nodiscard]] bool exists() const;
    // Opens the file for reading, never through a link; an invalid descriptor
    // with errno set where that fails.
    [[nodiscard]] os::UniqueFd openForReading() const;

private:
    void refuse(Refusal refusal, int error = 0);

    os::UniqueFd m_folder;
    QString m_folderPath;
    QByteArray m_name;
    Refusal m_refusal = Refusal::None;
    int m_error = 0;
};

} // namespace recording
