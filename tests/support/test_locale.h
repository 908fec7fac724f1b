// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The locale a test run was registered under: tests/CMakeLists.txt runs the
// writers' tests again with LC_ALL and VELKAN_TEST_LOCALE set to a locale
// with a decimal comma. A machine without that locale would run them under
// "C" and pass without showing anything, so such a run fails instead.
#pragma once

#include <QString>

#include <clocale>
#include <cstdlib>
#include <cstring>

// Empty when the run has no locale of its own or its locale is in force;
// otherwise what is wrong.
[[nodiscard]] inline QString testLocaleProblem()
{
    const char *wanted = std::getenv("VELKAN_TEST_LOCALE");
    if (!wanted || !*wanted)
        return {};
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (!numeric || std::strcmp(numeric, wanted) != 0)
        return QStringLiteral("the locale %1 is not in force (numbers are formatted under %2); "
                              "generate it first, as scripts/test does")
            .arg(QString::fromUtf8(wanted), QString::fromUtf8(numeric ? numeric : "?"));
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
        return QStringLiteral("the locale %1 has no decimal comma").arg(QString::fromUtf8(wanted));
    return {};
}
