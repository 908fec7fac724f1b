// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A capture as a session file of the logic-analyzer programs (.sr, format
// version 2): a zip of "version" (the text 2), "metadata" (an INI file naming
// the probes, their count, the sample rate and the bytes per sample) and the
// samples in chunks "logic-1-1", "logic-1-2", …, each sample little-endian,
// bit k being probe k + 1. The probes are the status pins ("pin15_ERROR" …),
// the data pins where the capture read them ("pin2_D0" …) and "gap", 1 while
// no reading was made. The samples are uniform, at the given rate, each the
// levels in force at its time; the rate is at most 1 MHz, since the samples'
// times are whole µs.
#pragma once

#include "recording/gap_list.h"
#include "recording/sample_source.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace recording {

inline constexpr std::int64_t kSrHighestRateHz = 1'000'000;

// The probes' names in order.
[[nodiscard]] QStringList srProbeNames(const Columns &columns);

// The metadata file's text.
[[nodiscard]] QByteArray srMetadata(const Columns &columns, std::int64_t rateHz);

// Writes the samples from 0 to `durationUs` to `path`, whole or not at all;
// throws SaveError.
void saveSr(const QString &path, const SampleSource &samples, const GapList &gaps, std::int64_t rateHz,
            std::int64_t durationUs, const QDateTime &date);

} // namespace recording
