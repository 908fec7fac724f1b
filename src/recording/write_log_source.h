// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The data register's writes seen as samples, so that a LevelSummary sums
// them up as it does the readings: each write a row whose data byte is the
// byte written, at the write's time.
#pragma once

#include "recording/sample_source.h"
#include "recording/write_log.h"

namespace recording {

class WriteLogSource : public SampleSource {
public:
    explicit WriteLogSource(const WriteLog &log) : m_log(log) {}
    [[nodiscard]] std::size_t size() const override { return m_log.size(); }
    [[nodiscard]] bool read(std::size_t first, std::span<Sample> out) const override;
    [[nodiscard]] Columns columns() const override { return {.dataByte = !m_log.empty()}; }

private:
    const WriteLog &m_log;
};

} // namespace recording
