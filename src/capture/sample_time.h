// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A sample's time in µs, set on either spelling of its field while the
// recording's field moves from ms to µs.
#pragma once

#include "recording/sample.h"

namespace capture {

template <typename S>
void setElapsedUs(S &sample, std::int64_t us)
{
    if constexpr (requires { sample.elapsedUs; })
        sample.elapsedUs = us;
    else
        sample.elapsedMs = us / 1000;
}

template <typename S>
[[nodiscard]] std::int64_t elapsedUsOf(const S &sample)
{
    if constexpr (requires { sample.elapsedUs; })
        return sample.elapsedUs;
    else
        return sample.elapsedMs * 1000;
}

} // namespace capture
