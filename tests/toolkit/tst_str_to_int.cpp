// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The text-to-number conversion of the value field.
#include "toolkit/exceptions/errors.h"
#include "toolkit/conversion/str_to_int.h"

#include <QTest>
#include <optional>

class TestStrToInt : public QObject {
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void errorText();
};

// Valid rows give the expected value; invalid rows carry 0, which the test never compares.
void TestStrToInt::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("three digits") << "999" << true << 999;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("plus sign") << "+12" << true << 12;
    QTest::newRow("minus sign") << "-5" << true << -5;
    QTest::newRow("minus zero") << "-0" << true << 0;
    // Leading blanks are skipped, but a tab before the digits, blanks after the digits, and a
    // blank after the sign are refused.
    QTest::newRow("leading blanks") << "   42" << true << 42;
    QTest::newRow("blanks before sign") << "  -3" << true << -3;
    // Hex takes a "$", "x", "X", "0x" or "0X" prefix with digits in either case, but no sign and
    // no bare hex letters.
    QTest::newRow("dollar hex") << "$FF" << true << 255;
    QTest::newRow("dollar hex lower case") << "$ff" << true << 255;
    QTest::newRow("x hex") << "x1f" << true << 31;
    QTest::newRow("X hex") << "XA" << true << 10;
    QTest::newRow("0x hex") << "0x10" << true << 16;
    QTest::newRow("0X hex") << "0XfF" << true << 255;
    QTest::newRow("blanks before hex") << " $10" << true << 16;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int, so the expression
    // keeps the type int.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    // Hex is limited to 0x7FFFFFFF too; "$80000000" is refused, not wrapped to a negative value.
    QTest::newRow("largest hex") << "$7FFFFFFF" << true << 2147483647;
    QTest::newRow("hex with leading zeros") << "$000000000001" << true << 1;

    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("only blanks") << "   " << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    QTest::newRow("double sign") << "+-1" << false << 0;
    QTest::newRow("lone decimal point") << "." << false << 0;
    QTest::newRow("lone comma") << "," << false << 0;
    QTest::newRow("decimal comma") << "1,5" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("blank after sign") << "- 5" << false << 0;
    QTest::newRow("tab before digits") << "\t5" << false << 0;
    QTest::newRow("lone dollar") << "$" << false << 0;
    QTest::newRow("lone 0x") << "0x" << false << 0;
    QTest::newRow("lone x") << "x" << false << 0;
    QTest::newRow("signed hex") << "-$10" << false << 0;
    QTest::newRow("hex digit out of range") << "$FG" << false << 0;
    QTest::newRow("hex letters without prefix") << "FF" << false << 0;
    // One past either 32-bit limit is refused, as is a number of any length beyond that range.
    QTest::newRow("above 32 bits") << "2147483648" << false << 0;
    QTest::newRow("below 32 bits") << "-2147483649" << false << 0;
    QTest::newRow("hex above 32-bit range") << "$80000000" << false << 0;
    QTest::newRow("very long number") << "99999999999999999999999" << false << 0;
    // Only ASCII digits count; Arabic-Indic and full-width digits are refused.
    QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << false << 0;
    QTest::newRow("full-width digit") << QString(QChar(0xFF11)) << false << 0;
}

void TestStrToInt::conversion()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, expected);

    // tryStrToInt returns an empty optional on bad text, and StrToInt throws EConvertError
    // instead; each row checks both so the two agree.
    const std::optional<std::int32_t> result = toolkit::tryStrToInt(text);
    QCOMPARE(result.has_value(), valid);
    if (valid) {
        QCOMPARE(*result, expected);
        QCOMPARE(toolkit::StrToInt(text), expected);
    } else {
        // The result is cast to void because only the throw is checked.
        QVERIFY_THROWS_EXCEPTION(toolkit::EConvertError, (void)toolkit::StrToInt(text));
    }
}

void TestStrToInt::errorText()
{
    try {
        (void)toolkit::StrToInt(QStringLiteral("1,5"));
        QFAIL("no error raised");
    } catch (const toolkit::EConvertError &error) {
        // The message must match exactly, with the input text in single quotes; what() is read as
        // UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("'1,5' ist kein gültiger Integerwert"));
    }
}

// No widgets are used, so QtTest starts the tests without a GUI application.
QTEST_GUILESS_MAIN(TestStrToInt)
#include "tst_str_to_int.moc"
