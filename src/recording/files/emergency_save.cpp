// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/emergency_save.h"

#include "recording/files/atomic_file.h"
#include "recording/files/csv_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <ctime>
#include <pwd.h>
#include <unistd.h>

namespace recording {

namespace {

// The home folder as the password database has it, for a process without HOME.
QString accountHome()
{
    const passwd *account = ::getpwuid(::getuid());
    return account && account->pw_dir && *account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

QString dataFolder(const QString &home)
{
    return QDir(home).filePath(QStringLiteral(".local/share/velkan"));
}

// "YYYYMMDD-HHMMSS" of `now` in local time, by the C library: the emergency
// save runs in exit handlers, where Qt's locale data may be gone already and
// QDateTime::toString gives an empty text.
QString stamp(const QDateTime &now)
{
    const std::time_t seconds = std::time_t(now.toSecsSinceEpoch());
    std::tm local{};
    char text[32] = {};
    if (!::localtime_r(&seconds, &local) || std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0)
        return QStringLiteral("unbekannt");
    return QString::fromLatin1(text);
}

} // namespace

QStringList emergencyFolders()
{
    QStringList folders;
    const auto add = [&folders](const QString &folder) {
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    };
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(xdg))
        add(QDir(xdg).filePath(QStringLiteral("velkan")));
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        add(dataFolder(home));
    const QString account = accountHome();
    if (QDir::isAbsolutePath(account))
        add(dataFolder(account));
    add(QDir::currentPath());
    return folders;
}

QString saveEmergency(const SampleSource &samples, const QDateTime &now)
{
    const QString stem = QStringLiteral("aufzeichnung-") + stamp(now);
    QStringList failures;
    for (const QString &folderPath : emergencyFolders()) {
        const QDir folder(folderPath);
        if (!folder.mkpath(QStringLiteral("."))) {
            failures << QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(folderPath);
            continue;
        }
        try {
            // Two instances ending at the same second each get a file of their own.
            QString path = folder.filePath(stem + QStringLiteral(".csv"));
            for (int n = 2; saveCsv(path, samples, CsvTarget::NewOnly) == CsvSave::Exists; ++n)
                path = folder.filePath(QStringLiteral("%1-%2.csv").arg(stem).arg(n));
            return path;
        } catch (const SaveError &error) {
            failures << QStringLiteral("%1: %2").arg(folderPath, error.message());
        }
    }
    throw SaveError(failures.join(u' '));
}

} // namespace recording
