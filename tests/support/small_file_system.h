// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A small tmpfs for the saves and the journal to run out of room on, or to
// find read-only. Only root may mount one; the tests skip otherwise.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// A tmpfs of `size` (mounted read-only with `readOnly`) on a new folder while it lives.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const char *size, bool readOnly = false) : m_path(m_dir.filePath(QStringLiteral("klein")))
    {
        QDir().mkpath(m_path);
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_error = errno;
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }
    // The reason to skip, for QSKIP.
    [[nodiscard]] QByteArray whyNot() const
    {
        return QByteArray("mounting a tmpfs is not allowed here (") + std::strerror(m_error) + "); it needs root";
    }
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    int m_error = 0;
};
