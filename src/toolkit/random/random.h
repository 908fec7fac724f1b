// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The pseudo-random generator: seeded from the clock on request, then drawing
// whole numbers uniformly from a range.
#pragma once

#include <cstdint>

namespace toolkit {

// Seeds the generator from the current time of day in milliseconds (UTC).
void Randomize();

// Seeds the generator with the given value.
void RandomSeed(std::uint64_t seed);

// A whole number drawn uniformly from 0 to range - 1; range must be positive.
[[nodiscard]] int Random(int range);

// The current time of day in milliseconds, UTC: h * 3600000 + min * 60000 + s * 1000 + ms.
[[nodiscard]] std::uint32_t millisecondsOfDayUtc();

} // namespace toolkit
