// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The stretches of a recording or a capture in which no reading was made
// (a reading came late, the scheduler stopped the sampler): what happened on
// the lines there is unknown. Each gap runs from the last reading before it
// to the first one after it, in µs since the beginning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace recording {

struct Gap {
    std::int64_t fromUs; // the last reading before the gap
    std::int64_t toUs;   // the first reading after it
    [[nodiscard]] std::int64_t lengthUs() const { return toUs - fromUs; }
    friend bool operator==(const Gap &, const Gap &) = default;
};

class GapList {
public:
    // Appends a gap. Gaps come in the order of time; one that begins before
    // the last one ends is merged into it, one that is empty is dropped.
    void add(Gap gap);
    void clear();

    [[nodiscard]] std::size_t size() const { return m_gaps.size(); }
    [[nodiscard]] bool empty() const { return m_gaps.empty(); }
    [[nodiscard]] const Gap &at(std::size_t index) const { return m_gaps[index]; }
    [[nodiscard]] std::span<const Gap> all() const { return m_gaps; }
    // The gaps that overlap fromUs … toUs (a binary search, so that a frame of
    // the diagram costs the same for few gaps and for many).
    [[nodiscard]] std::span<const Gap> between(std::int64_t fromUs, std::int64_t toUs) const;
    // The longest gap's length, 0 without gaps.
    [[nodiscard]] std::int64_t longestUs() const { return m_longestUs; }

private:
    std::vector<Gap> m_gaps;
    std::int64_t m_longestUs = 0;
};

} // namespace recording
