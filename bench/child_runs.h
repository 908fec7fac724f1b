// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Runs a benchmark's cases, each in a child process of the benchmark itself,
// a given number at a time, and collects the one line of figures each child
// prints.
#pragma once

#include <QProcess>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Starts `program` once per argument list, at most `atOnce` at the same time
// (0: all at once), and waits for all. A child's result is its output split at
// blanks, or nothing when it failed or printed other than `fields` figures.
[[nodiscard]] inline std::vector<std::optional<QStringList>>
runChildren(const QString &program, const QList<QStringList> &argumentLists, qsizetype fields, int atOnce = 0)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    auto startNext = [&] {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, argumentLists[qsizetype(processes.size())]);
        processes.push_back(std::move(process));
    };
    const auto total = std::size_t(argumentLists.size());
    while (processes.size() < total && (atOnce <= 0 || processes.size() < std::size_t(atOnce)))
        startNext();
    std::vector<std::optional<QStringList>> results;
    for (std::size_t i = 0; i < total; ++i) {
        QProcess &process = *processes[i];
        process.waitForFinished(-1);
        if (processes.size() < total)
            startNext();
        const QStringList figures =
            QString::fromLocal8Bit(process.readAllStandardOutput()).simplified().split(u' ');
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && figures.size() == fields)
            results.emplace_back(figures);
        else
            results.emplace_back(std::nullopt);
    }
    return results;
}

// One child run of `program` with `arguments`, on its own: its figures, or
// nothing as above.
[[nodiscard]] inline std::optional<QStringList> runChild(const QString &program, const QStringList &arguments,
                                                         qsizetype fields)
{
    return runChildren(program, {arguments}, fields, 1).front();
}
