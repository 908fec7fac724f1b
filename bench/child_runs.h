// Runs a benchmark's cases at the same time, each in a child process of the
// benchmark itself, and collects the one line of figures each child prints.
#pragma once

#include <QProcess>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Starts `program` once per argument list, all at once, and waits for all.
// A child's result is its output split at blanks, or nothing when it failed
// or printed other than `fields` figures.
[[nodiscard]] inline std::vector<std::optional<QStringList>>
runChildren(const QString &program, const QList<QStringList> &argumentLists, qsizetype fields)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &arguments : argumentLists) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        processes.push_back(std::move(process));
    }
    std::vector<std::optional<QStringList>> results;
    for (const auto &process : processes) {
        process->waitForFinished(-1);
        const QStringList figures =
            QString::fromLocal8Bit(process->readAllStandardOutput()).simplified().split(u' ');
        if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 &&
            figures.size() == fields)
            results.emplace_back(figures);
        else
            results.emplace_back(std::nullopt);
    }
    return results;
}
