// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The temporary files a save leaves when it is killed (".velkan-XXXXXXXX.tmp"
// beside its target, see AtomicFile) are removed at the next save there.
#pragma once

#include <QString>
#include <chrono>

namespace recording {

// No save runs this long without touching its temporary file: an .xlsx's
// file stays untouched from its creation until the workbook is written out,
// which for the largest sheet takes under a minute.
inline constexpr std::chrono::minutes kStaleTemporaryAge{60};

// Removes, in the folder `target` is saved to (through its links), the
// regular files named as our temporary files, owned by this user and not
// modified for `age`. Failures are ignored: the save goes on as before.
void removeStaleTemporaries(const QString &target, std::chrono::seconds age = kStaleTemporaryAge);

} // namespace recording
