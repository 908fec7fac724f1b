// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/raw_capture.h"

namespace capture {

namespace {

// Takes the median from the interval histogram: the first bucket where the running count reaches
// half, returned as that bucket's midpoint. With 3 of 7 intervals in bucket 99 and 4 in bucket
// 100, the result is 1005 ns.
std::int64_t medianOf(const std::vector<std::uint32_t> &intervals)
{
    std::uint64_t total = 0;
    for (const std::uint32_t count : intervals)
        total += count;
    if (total == 0)
        return 0;
    std::uint64_t seen = 0;
    for (std::size_t bucket = 0; bucket < intervals.size(); ++bucket) {
        seen += intervals[bucket];
        if (seen * 2 >= total)
            return std::int64_t(bucket) * kBucketNs + kBucketNs / 2;
    }
    return 0;
}

} // namespace

std::int64_t RawCapture::medianIntervalNs() const { return medianOf(intervals); }

} // namespace capture
