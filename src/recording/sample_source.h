// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Read access to the samples of a recording by row, wherever they are kept
// (in memory or on disk): every view and every file writer reads through it,
// so that none needs the whole recording in memory at once.
#pragma once

#include "recording/sample.h"

#include <cstddef>
#include <span>
#include <vector>

namespace recording {

class SampleSource {
public:
    virtual ~SampleSource() = default;
    // The number of samples.
    [[nodiscard]] virtual std::size_t size() const = 0;
    // Copies the samples first … first + out.size() - 1, all below size(),
    // into `out`. False where a row could not be read (the file behind it
    // failed or holds a spoilt line): `out` is then not to be trusted, and a
    // save must fail rather than write it.
    [[nodiscard]] virtual bool read(std::size_t first, std::span<Sample> out) const = 0;
    // The columns the samples have between them (columnsOf over all).
    [[nodiscard]] virtual Columns columns() const = 0;

    [[nodiscard]] bool empty() const { return size() == 0; }
    // One sample, for views: a row that cannot be read shows as zeros.
    [[nodiscard]] Sample at(std::size_t index) const
    {
        Sample sample{};
        if (!read(index, {&sample, 1}))
            sample = Sample{};
        return sample;
    }
};

// Samples held by the caller, seen as a source: for small recordings and tests.
class SampleSpan : public SampleSource {
public:
    explicit SampleSpan(std::span<const Sample> samples) : m_samples(samples), m_columns(columnsOf(samples)) {}
    [[nodiscard]] std::size_t size() const override { return m_samples.size(); }
    [[nodiscard]] bool read(std::size_t first, std::span<Sample> out) const override;
    [[nodiscard]] Columns columns() const override { return m_columns; }

private:
    std::span<const Sample> m_samples;
    Columns m_columns;
};

} // namespace recording
