// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/sample_source.h"

#include <algorithm>

namespace recording {

bool SampleSpan::read(std::size_t first, std::span<Sample> out) const
{
    const auto from = m_samples.subspan(first, out.size());
    std::copy(from.begin(), from.end(), out.begin());
    return true;
}

} // namespace recording
