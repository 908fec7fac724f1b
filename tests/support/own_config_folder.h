// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The tool's configuration (the frames the windows keep) in a folder of the
// run's own, never the user's: the folder a test run gives in XDG_CONFIG_HOME
// (one below the build's test-config, see tests/CMakeLists.txt), else, for a
// test run by hand or a benchmark, a new empty one that goes with the run.
// Made before the application object, which reads the variable.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

class OwnConfigFolder {
public:
    enum class Use { Given, Empty };

    explicit OwnConfigFolder(Use use = Use::Given)
    {
        const QString given = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (use == Use::Given && !given.isEmpty() && QFileInfo(given).dir().dirName() == u"test-config")
            return;
        m_empty.emplace();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_empty->path()));
    }

private:
    std::optional<QTemporaryDir> m_empty;
};
