// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Text to whole number and back.
#include "toolkit/conversion/str_to_int.h"

#include "toolkit/exceptions/errors.h"

namespace toolkit {

namespace {

// Gives 0–15 for an ASCII hexadecimal digit in either case, otherwise -1. digits rejects values at
// or above the base, so base 10 uses the same table.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Digits in the given base up to the end of the text; at least one is needed.
// `limit` is the largest magnitude allowed.
std::optional<std::int64_t> digits(QStringView text, int base, std::int64_t limit)
{
    if (text.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Checking after every digit keeps value at most limit * 16 + 15, well inside int64.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(QStringView text)
{
    constexpr std::int64_t maxPositive = INT32_MAX;
    // This limit is one larger, so "-2147483648" is accepted and "2147483648" is not.
    constexpr std::int64_t maxNegative = -static_cast<std::int64_t>(INT32_MIN);

    qsizetype i = 0;
    // Only spaces are skipped. Trailing blanks or any other character make digits fail.
    while (i < text.size() && text[i] == u' ')
        ++i;
    QStringView rest = text.sliced(i);

    qsizetype hexPrefix = 0;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        hexPrefix = 1;
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        hexPrefix = 2;
    // Hexadecimal is capped at INT32_MAX, so "$80000000" gives no value.
    if (hexPrefix > 0) {
        const auto value = digits(rest.sliced(hexPrefix), 16, maxPositive);
        if (!value)
            return std::nullopt;
        return static_cast<std::int32_t>(*value);
    }

    bool negative = false;
    // A sign alone leaves an empty rest, which digits rejects.
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    const auto value = digits(rest, 10, negative ? maxNegative : maxPositive);
    if (!value)
        return std::nullopt;
    // Negation happens in 64 bits before narrowing, so 2147483648 becomes INT32_MIN without
    // overflow.
    return static_cast<std::int32_t>(negative ? -*value : *value);
}

std::int32_t StrToInt(const QString &text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
}

} // namespace toolkit
