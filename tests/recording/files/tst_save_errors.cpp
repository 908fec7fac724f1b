// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The causes of failed saves in German: with the errno's name, never the C
// library's English text, each its own, worded as the journal words them.
#include "recording/files/atomic_file.h"
#include "os/error_text.h"
#include "test_locale.h"

#include <QTest>

#include <array>
#include <cstring>
#include <locale.h>

class TestSaveErrors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void errorTexts_data();
    void errorTexts();
    void diskErrorsWordedOnce_data();
    void diskErrorsWordedOnce();
    void everyErrorItsOwnText();
};

void TestSaveErrors::initTestCase()
{
    const QString problem = testLocaleProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}


namespace {

// The causes a save can meet.
constexpr std::array kSaveErrors{EMFILE, ENFILE, ENOSPC, EDQUOT, EFBIG, ENOENT, EISDIR,
                                 EACCES, EROFS, ENAMETOOLONG, ELOOP, EXDEV, EIO, ENOMEM};

// The C library's own text of the error, in English.
QString englishText(int error)
{
    const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QString text = QString::fromUtf8(::strerror_l(error, english));
    ::freelocale(english);
    return text;
}

} // namespace

void TestSaveErrors::errorTexts_data()
{
    QTest::addColumn<int>("error");
    for (const int error : kSaveErrors)
        QTest::newRow(::strerrorname_np(error)) << error;
    QTest::newRow("unlisted number") << 4000;
}

// A failed save's cause in German with the errno's name, never the C
// library's English text; a number without a name is named as a number.
void TestSaveErrors::diskErrorsWordedOnce_data()
{
    QTest::addColumn<int>("error");
    for (const int error : {ENOSPC, EDQUOT, EROFS, EIO})
        QTest::newRow(::strerrorname_np(error)) << error;
}

// A full, read-only or over-quota disk reads the same in a save's box as in
// the journal's: one German text per errno.
void TestSaveErrors::diskErrorsWordedOnce()
{
    QFETCH(int, error);
    QCOMPARE(recording::describeError(error), QString::fromStdString(os::errorText(error)));
}

void TestSaveErrors::errorTexts()
{
    QFETCH(int, error);
    const QString text = recording::describeError(error);
    const char *name = ::strerrorname_np(error);
    const QString named = name ? QStringLiteral(" (%1)").arg(QLatin1String(name))
                               : QStringLiteral(" (errno %1)").arg(error);
    QVERIFY2(text.endsWith(named), qPrintable(text));
    QVERIFY2(text.size() > named.size() + 3, qPrintable(text));
    QVERIFY2(!text.contains(englishText(error), Qt::CaseInsensitive), qPrintable(text));
}

// Every cause a save can meet reads differently.
void TestSaveErrors::everyErrorItsOwnText()
{
    QStringList texts;
    for (const int error : kSaveErrors) {
        const QString text = recording::describeError(error);
        QVERIFY2(!texts.contains(text), qPrintable(text));
        texts << text;
    }
}

QTEST_GUILESS_MAIN(TestSaveErrors)
#include "tst_save_errors.moc"
