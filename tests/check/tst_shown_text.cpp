// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// Text from outside as the port check shows it: control characters and
// bytes that are no UTF-8 escaped visibly, cut at a character's end, and
// words for a shell command quoted where the shell would read them otherwise.
#include "check/shown_text.h"

#include <QTest>

// Checks the three ways outside text is made fit to show. shown escapes control characters, a
// backslash and each byte that isn't valid UTF-8, and cuts at a count of characters with an
// ellipsis. safeLine does the same for a whole report line but leaves escapes already made as they
// are. shellWord single-quotes a word unless it is plain.
class TestShownText : public QObject {
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
    void safeLine_data();
    void safeLine();
    void shellWord_data();
    void shellWord();
};

void TestShownText::shown_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("most");
    // most counts shown characters, not bytes: a UTF-8 character counts once, an escape as its
    // whole text.
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("a plain name") << QByteArray("lp") << 64 << QByteArray("lp");
    QTest::newRow("umlauts are kept") << QByteArray("Gerät") << 64 << QByteArray("Gerät");
    QTest::newRow("a title and colour sequence")
        << QByteArray("lp\x1b]0;PWNED\a\x1b[31m") << 64 << QByteArray("lp\\e]0;PWNED\\a\\e[31m");
    QTest::newRow("line ends and tabs") << QByteArray("a\nb\r\tc") << 64 << QByteArray("a\\nb\\r\\tc");
    // The length is given because the NUL would end the text for the one-argument constructor.
    QTest::newRow("NUL and DEL") << QByteArray("a\0b\x7f", 4) << 64 << QByteArray("a\\x00b\\x7f");
    // The literal is split so that 2, a hex digit, doesn't join the \x9b escape; a in the next row
    // is split off for the same reason.
    QTest::newRow("the C1 CSI, valid UTF-8") << QByteArray("a\xc2\x9b" "2J") << 64 << QByteArray("a\\u009b2J");
    QTest::newRow("stray bytes") << QByteArray("\xff\xfe" "a\x80") << 64 << QByteArray("\\xff\\xfea\\x80");
    QTest::newRow("a character cut short at the end") << QByteArray("ab\xe2\x82") << 64 << QByteArray("ab\\xe2\\x82");
    QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << 64 << QByteArray("\\xc0\\xaf");
    QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << 64 << QByteArray("\\xed\\xa0\\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << 64 << QByteArray("\\xf4\\x90\\x80\\x80");
    // The four bytes and the ! are two characters, so with most 2 nothing is cut.
    QTest::newRow("four bytes are one character") << QByteArray("\xf0\x9f\x94\x8c!") << 2 << QByteArray("\xf0\x9f\x94\x8c!");
    QTest::newRow("a backslash is doubled") << QByteArray("a\\e") << 64 << QByteArray("a\\\\e");
    // x and two ä are three characters but five bytes; the third ä is dropped whole and the
    // ellipsis added.
    QTest::newRow("cut at a character's end, not a byte's")
        << QByteArray("xäää") << 3 << QByteArray("xää…");
    // The escape for ESC would take ab to four characters, so it is left out whole rather than cut
    // after its backslash.
    QTest::newRow("an escape is not cut in two") << QByteArray("ab\x1b") << 3 << QByteArray("ab…");
    // At exactly most characters no ellipsis is added.
    QTest::newRow("exactly as long as allowed") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("a megabyte of one line") << QByteArray(1 << 20, 'x') << 64 << QByteArray(64, 'x') + "…";
}

void TestShownText::shown()
{
    QFETCH(QByteArray, text);
    QFETCH(int, most);
    QFETCH(QByteArray, expected);
    const std::string result = check::shown(std::string_view(text.constData(), std::size_t(text.size())), std::size_t(most));
    QCOMPARE(QByteArray::fromStdString(result), expected);
}

void TestShownText::safeLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");

    // Unlike shown, safeLine doesn't double this backslash, so an escape made earlier passes
    // unchanged.
    QTest::newRow("an escaped name passes as it is")
        << QByteArray("  Gerät: Gruppe lp\\e]0;") << QByteArray("  Gerät: Gruppe lp\\e]0;");
    QTest::newRow("a raw escape is escaped") << QByteArray("Befund: \x1b[2J") << QByteArray("Befund: \\e[2J");
    // 1000 characters with no line end are cut to kMostLine, then the ellipsis.
    QTest::newRow("a line without end is cut")
        << QByteArray(1000, 'x') << QByteArray(int(check::kMostLine), 'x') + "…";
}

void TestShownText::safeLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(check::safeLine(line.toStdString())), expected);
}

void TestShownText::shellWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a plain name") << "anna.b-c_d" << "anna.b-c_d";
    // A semicolon or a space gets the word single-quoted as a whole.
    QTest::newRow("a command after a semicolon") << "lp;rm -rf ~" << "'lp;rm -rf ~'";
    QTest::newRow("a substitution") << "$(reboot)" << "'$(reboot)'";
    // A single quote can't stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again.
    QTest::newRow("a quote inside") << "it's" << "'it'\\''s'";
    // An empty word becomes two quotes, so the shell still sees one argument.
    QTest::newRow("empty") << "" << "''";
}

void TestShownText::shellWord()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(check::shellWord(word.toStdString())), expected);
}

QTEST_GUILESS_MAIN(TestShownText)
#include "tst_shown_text.moc"
