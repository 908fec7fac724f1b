// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The rows a save writes, read so that a row that cannot be read ends the
// save with its cause instead of going into the file as zeros.
#pragma once

#include "recording/sample.h"
#include "recording/sample_source.h"

#include <QString>
#include <cstddef>
#include <span>

namespace recording {

// Reads samples first … first + out.size() - 1 into `out`; throws SaveError
// naming `target` (the file being saved) and the rows where the read fails.
void readRowsForSave(const SampleSource &samples, std::size_t first, std::span<Sample> out, const QString &target);

} // namespace recording
