// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// libFuzzer target for the value field's text-to-number conversion. Every input
// is read as UTF-8 and as Latin-1; for each text, tryStrToInt must give what the
// plain reference gives, and StrToInt must raise EConvertError, with the text
// the user sees, exactly when there is no number. Any difference aborts, and
// libFuzzer keeps the input.
#include "number_reference.h"
#include "toolkit/exceptions/errors.h"
#include "toolkit/conversion/str_to_int.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The reference itself, on the rules' corners.
static_assert(reference::wholeNumber("0") == 0);
static_assert(reference::wholeNumber("  -12") == -12);
static_assert(reference::wholeNumber("0x7fffffff") == 0x7FFFFFFF);
static_assert(reference::wholeNumber("-2147483648") == INT32_MIN);
static_assert(!reference::wholeNumber("2147483648"));
static_assert(!reference::wholeNumber("$80000000"));
static_assert(!reference::wholeNumber("-$1"));
static_assert(!reference::wholeNumber("0x"));
static_assert(!reference::wholeNumber("1,5"));
static_assert(!reference::wholeNumber(" "));

// Figures printed when libFuzzer ends the run.
struct Figures {
    long long texts = 0;
    long long numbers = 0;
} figures;

void printFigures()
{
    std::fprintf(stderr, "texts checked: %lld, numbers among them: %lld\n", figures.texts, figures.numbers);
}

QString describe(const std::optional<std::int32_t> &number)
{
    return number ? QString::number(*number) : QStringLiteral("no number");
}

[[noreturn]] void mismatch(const QString &text, const QString &what)
{
    QString units;
    for (const QChar c : text)
        units += QStringLiteral(" %1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    std::fprintf(stderr, "Mismatch for the text '%s' (UTF-16:%s): %s\n", text.toUtf8().constData(),
                 units.toLatin1().constData(), what.toUtf8().constData());
    std::abort();
}

void check(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::optional<std::int32_t> expected =
        reference::wholeNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));

    ++figures.texts;
    if (expected)
        ++figures.numbers;

    const std::optional<std::int32_t> tried = toolkit::tryStrToInt(text);
    if (tried != expected)
        mismatch(text, QStringLiteral("tryStrToInt gives %1, the reference %2")
                           .arg(describe(tried), describe(expected)));

    try {
        const std::int32_t value = toolkit::StrToInt(text);
        if (!expected)
            mismatch(text, QStringLiteral("StrToInt gives %1 where there is no number").arg(value));
        if (value != *expected)
            mismatch(text, QStringLiteral("StrToInt gives %1, the reference %2").arg(value).arg(*expected));
    } catch (const toolkit::EConvertError &error) {
        if (expected)
            mismatch(text, QStringLiteral("StrToInt raises its error for %1").arg(*expected));
        const QString wanted = u'\'' + text + QStringLiteral("' ist kein gültiger Integerwert");
        if (error.message() != wanted)
            mismatch(text, QStringLiteral("the error says \"%1\"").arg(error.message()));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::atexit(printFigures);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const auto length = static_cast<qsizetype>(size);
    check(QString::fromUtf8(bytes, length));
    check(QString::fromLatin1(bytes, length));
    return 0;
}
