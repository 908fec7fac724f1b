// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The label keeps a picture of each text it shows: after any change, what it
// draws must be what a plain QLabel with the same settings draws.
#include "image_difference.h"
#include "test_main.h"
#include "toolkit/widgets/label.h"
#include "wait_for.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <functional>

class TestLabel : public QObject {
    Q_OBJECT

private slots:
    void drawsAsAPlainLabel_data();
    void drawsAsAPlainLabel();
};

namespace {

using Change = std::function<void(QLabel &)>;

// Sets the text as the tool does: the toolkit's label resizes to it.
void setText(QLabel &label, const QString &text)
{
    if (auto *kept = qobject_cast<toolkit::Label *>(&label))
        kept->setText(text);
    else
        label.setText(text);
}

// The label's picture as it is drawn on the window, once it has shown its
// text and made its picture.
QImage shown(QWidget &window, QLabel &label)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return window.grab(QRect(label.mapTo(&window, QPoint(0, 0)), label.size())).toImage();
}

} // namespace

void TestLabel::drawsAsAPlainLabel_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("new text") << Change([](QLabel &l) { setText(l, QStringLiteral("123")); });
    QTest::newRow("back to a text shown before") << Change([](QLabel &l) {
        setText(l, QStringLiteral("4"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        setText(l, QStringLiteral("123"));
    });
    QTest::newRow("a longer text") << Change([](QLabel &l) { setText(l, QStringLiteral("Portstatus")); });
    QTest::newRow("blue text") << Change([](QLabel &l) {
        QPalette blue = l.palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        l.setPalette(blue);
    });
    QTest::newRow("disabled") << Change([](QLabel &l) { l.setEnabled(false); });
    QTest::newRow("bold font") << Change([](QLabel &l) {
        QFont bold = l.font();
        bold.setBold(true);
        l.setFont(bold);
        setText(l, l.text());
    });
    QTest::newRow("right aligned") << Change([](QLabel &l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); });
    QTest::newRow("sunken frame") << Change([](QLabel &l) { l.setFrameStyle(QFrame::Panel | QFrame::Sunken); });
}

void TestLabel::drawsAsAPlainLabel()
{
    QFETCH(Change, change);
    QWidget window;
    window.resize(200, 80);
    toolkit::Label kept(&window);
    QLabel plain(&window);
    for (QLabel *label : {static_cast<QLabel *>(&kept), &plain}) {
        label->setAutoFillBackground(true);
        QPalette green = label->palette();
        green.setColor(QPalette::Window, QColor(192, 192, 192));
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            green.setColor(group, QPalette::WindowText, QColor(0, 128, 0));
        label->setPalette(green);
    }
    kept.move(10, 10);
    plain.move(10, 45);
    setText(kept, QStringLiteral("123"));
    QCoreApplication::processEvents();
    setText(kept, QStringLiteral("4"));
    setText(plain, QStringLiteral("4"));
    plain.resize(kept.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // "123" was set before the label was shown: it has no picture yet.
    const QImage before = shown(window, kept);
    // Drawn again: from the kept picture.
    QCOMPARE(shown(window, kept), before);

    change(kept);
    change(plain);
    plain.resize(kept.size());
    const QImage after = shown(window, kept);
    QVERIFY2(after != before, "the change shows no difference at all");
    QCOMPARE(shown(window, kept), after);
    const QString difference = imageDifference(after, shown(window, plain));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

VELKAN_TEST_MAIN(TestLabel)
#include "tst_label.moc"
