// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/gap_list.h"

#include <algorithm>

namespace recording {

void GapList::add(Gap gap)
{
    if (gap.toUs <= gap.fromUs)
        return;
    if (!m_gaps.empty() && gap.fromUs <= m_gaps.back().toUs) {
        Gap &last = m_gaps.back();
        last.toUs = std::max(last.toUs, gap.toUs);
        m_longestUs = std::max(m_longestUs, last.lengthUs());
        return;
    }
    m_gaps.push_back(gap);
    m_longestUs = std::max(m_longestUs, gap.lengthUs());
}

void GapList::clear()
{
    m_gaps.clear();
    m_gaps.shrink_to_fit();
    m_longestUs = 0;
}

std::span<const Gap> GapList::between(std::int64_t fromUs, std::int64_t toUs) const
{
    // Gaps do not overlap and come in order, so their ends are sorted too.
    const auto first = std::partition_point(m_gaps.begin(), m_gaps.end(),
                                            [fromUs](const Gap &gap) { return gap.toUs <= fromUs; });
    const auto last =
        std::partition_point(first, m_gaps.end(), [toUs](const Gap &gap) { return gap.fromUs < toUs; });
    return {first, last};
}

} // namespace recording
