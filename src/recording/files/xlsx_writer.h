// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A recording as a new .xlsx workbook: one sheet, the header row frozen, the
// times as numbers of milliseconds and as times of day, the byte and the pin
// levels as numbers. Written through a temporary file beside the target.
#pragma once

#include "recording/sample.h"
#include "recording/sample_source.h"

#include <QString>
#include <cstddef>

namespace recording {

// Rows below the header that one sheet holds.
inline constexpr std::size_t kXlsxMaxSamples = 1'048'575;

// Writes the samples, numbered from 1, to `path`, replacing a file there;
// throws SaveError when it cannot.
void saveXlsx(const QString &path, const SampleSource &samples);

} // namespace recording
