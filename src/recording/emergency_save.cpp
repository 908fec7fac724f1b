// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/emergency_save.h"

#include "recording/atomic_file.h"
#include "recording/csv_writer.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace recording {

QString emergencyFolder()
{
    // Only an absolute XDG_DATA_HOME is used. An empty or relative one falls back to
    // ~/.local/share, and the result is, for example, /home/u/.local/share/velkan.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(base).filePath(QStringLiteral("velkan"));
}

QString saveEmergency(std::span<const Sample> samples, const QDateTime &now)
{
    const QDir folder(emergencyFolder());
    // mkpath(".") creates the folder together with any missing parents.
    if (!folder.mkpath(QStringLiteral(".")))
        throw SaveError(QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.").arg(folder.path()));
    const QString stem = QStringLiteral("aufzeichnung-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Two instances ending at the same second each get a file of their own.
    QString path = folder.filePath(stem + QStringLiteral(".csv"));
    // Tries stem.csv, then stem-2.csv, stem-3.csv and so on, each with NewOnly, until a save does
    // not report Exists. This way an existing file is never overwritten.
    for (int n = 2; saveCsv(path, samples, CsvTarget::NewOnly) == CsvSave::Exists; ++n)
        path = folder.filePath(QStringLiteral("%1-%2.csv").arg(stem).arg(n));
    return path;
}

} // namespace recording
