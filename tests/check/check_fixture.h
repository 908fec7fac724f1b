// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The port check's tests' machine: a prepared folder built from a list of
// entries, the devices it stands in for (a fixture cannot hold a port, so the
// claims that need one are answered by the test; every other claim is the
// reader's own, on the fixture's files), and the report of a check on it.
#pragma once

#include "check/machine_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace check_fixture {

using Step = check::ClaimOutcome::Step;

// A user anna (uid 1000) whose session has only her own group.
extern const QStringList kAnna;

// A port the kernel drives at 0x378 with interrupt 7, its device given to lp.
[[nodiscard]] QStringList port0(const QString &device = "dev/parport0->/dev/null");

// Builds the tree: "path=text" a file (written as UTF-8, or byte for byte
// where the text begins "latin1:"), "path->target" a link, "path/" a folder,
// "path|fifo" a FIFO.
void build(const QString &root, const QStringList &entries);

// Entries with the one whose path is `path` left out or replaced by `entry`.
[[nodiscard]] QStringList replaced(QStringList entries, const QString &path, const QString &entry = {});

// The devices a fixture stands in for: "PATH MODE OWNER GROUP OUTCOME", the
// outcome claimed, denied (the open refused) or busy (the exclusive
// registration refused).
class FixtureDevices final : public check::MachineReader {
public:
    FixtureDevices(const QString &root, const QStringList &devices)
        : MachineReader(root.toStdString(), std::chrono::milliseconds(300))
    {
        for (const QString &device : devices) {
            const QStringList parts = device.split(u' ');
            const std::string path = parts.value(0).toStdString();
            m_nodes[path] = {check::NodeStatus::Kind::CharacterDevice, parts.value(1).toUInt(nullptr, 8),
                             parts.value(2).toUInt(), parts.value(3).toUInt(), 0};
            const QString outcome = parts.value(4);
            m_claims[path] = outcome == QLatin1String("claimed") ? check::ClaimOutcome{Step::Claimed, 0}
                             : outcome == QLatin1String("denied") ? check::ClaimOutcome{Step::Open, EACCES}
                                                                  : check::ClaimOutcome{Step::Exclusive, ENXIO};
        }
    }
    check::NodeStatus status(const std::string &path) const override
    {
        const auto found = m_nodes.find(path);
        return found == m_nodes.end() ? MachineReader::status(path) : found->second;
    }
    std::vector<check::ClaimOutcome> claimAll(const std::vector<std::string> &paths,
                                              std::chrono::steady_clock::time_point deadline) const override
    {
        // The answered claims as the reader would give them, in time or not
        // tried; the others the reader's own.
        std::vector<std::string> others;
        for (const std::string &path : paths)
            if (m_claims.count(path) == 0)
                others.push_back(path);
        const std::vector<check::ClaimOutcome> own = MachineReader::claimAll(others, deadline);
        std::vector<check::ClaimOutcome> outcomes;
        auto next = own.begin();
        for (const std::string &path : paths) {
            const auto found = m_claims.find(path);
            if (found == m_claims.end()) {
                outcomes.push_back(*next++);
            } else if (std::chrono::steady_clock::now() < deadline) {
                ++m_claimsMade;
                outcomes.push_back(found->second);
            } else {
                outcomes.push_back({Step::NotTried, 0});
            }
        }
        return outcomes;
    }
    [[nodiscard]] int claimsMade() const { return m_claimsMade; }

private:
    std::map<std::string, check::NodeStatus> m_nodes;
    std::map<std::string, check::ClaimOutcome> m_claims;
    mutable int m_claimsMade = 0;
};

struct Checked {
    QString text;
    int status = -1;
    bool hardware = false;
    QString findings;
    QByteArray raw; // the report's bytes as they reach the terminal
};

// The check on a machine built from `entries` with `devices`.
[[nodiscard]] Checked runCheck(const QStringList &entries, const QStringList &devices = {});

// Whether one line of `text` starts with `line`, the spaces that align the
// facts counted as one.
[[nodiscard]] bool hasLine(const QString &text, const QString &line);

// What a terminal must never get: bytes that are no UTF-8, a control
// character other than the line ends, a line beyond its bound. Empty when
// the report has none of them.
[[nodiscard]] QString terminalTrouble(const QByteArray &raw);

} // namespace check_fixture
