// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The application's style draws still controls from kept pictures: after any
// change to a control, what it draws must be what the base style draws.
#include "image_difference.h"
#include "test_main.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/progress_bar.h"
#include "toolkit/widgets/spin_edit.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

// Checks, row by row, that a control changed after its first drawing is drawn by the application's
// style as a fresh instance of its base style draws it.
class TestPictureStyle : public QObject {
    Q_OBJECT

private slots:
    void drawsAsTheBaseStyleAfterAChange_data();
    void drawsAsTheBaseStyleAfterAChange();
};

namespace {

// The kinds of control make() builds; each data row names one of them and a change that its case
// knows.
enum class Control { Button, GroupBox, Field, ArrowButton, ValueBar, Label };

// Makes the control and returns the change to make after its first drawing.
std::function<void()> make(Control control, const QString &change, std::unique_ptr<QWidget> &made)
{
    // Each case builds the control at a fixed size, hands it to `made`, and returns a lambda that
    // holds only a raw pointer, valid while `made` keeps the widget. A change the case does not
    // know falls out through break to the empty function at the end, which the test rejects.
    switch (control) {
    case Control::Button: {
        auto *button = new toolkit::Button;
        button->setText(QStringLiteral("Alles aus"));
        button->resize(73, 17);
        made.reset(button);
        if (change == u"text")
            return [button] { button->setText(QStringLiteral("Alles an")); };
        if (change == u"down")
            return [button] { button->setDown(true); };
        if (change == u"disabled")
            return [button] { button->setEnabled(false); };
        if (change == u"size")
            return [button] { button->resize(169, 17); };
        break;
    }
    case Control::GroupBox: {
        auto *group = new QGroupBox(QStringLiteral("Durchläufe"));
        group->resize(169, 81);
        made.reset(group);
        if (change == u"text")
            return [group] { group->setTitle(QStringLiteral("Einzel Ausgabe")); };
        if (change == u"font")
            return [group] {
                QFont bold = group->font();
                bold.setBold(true);
                group->setFont(bold);
            };
        break;
    }
    case Control::Field: {
        auto *field = new toolkit::SpinEdit;
        field->resize(65, 34);
        made.reset(field);
        if (change == u"palette")
            return [field] {
                QPalette red = field->palette();
                red.setColor(QPalette::Base, QColor(255, 128, 128));
                field->setPalette(red);
            };
        if (change == u"disabled")
            return [field] { field->setEnabled(false); };
        break;
    }
    case Control::ArrowButton: {
        auto *arrow = new QToolButton;
        arrow->setArrowType(Qt::UpArrow);
        arrow->resize(15, 17);
        made.reset(arrow);
        if (change == u"arrow")
            return [arrow] { arrow->setArrowType(Qt::DownArrow); };
        if (change == u"down")
            return [arrow] { arrow->setDown(true); };
        break;
    }
    case Control::ValueBar: {
        auto *bar = new toolkit::ProgressBar;
        bar->setRange(0, 255);
        bar->setPosition(100);
        bar->resize(169, 17);
        made.reset(bar);
        if (change == u"value")
            return [bar] { bar->setPosition(200); };
        if (change == u"disabled")
            return [bar] { bar->setEnabled(false); };
        break;
    }
    case Control::Label: {
        auto *label = new QLabel(QStringLiteral("4"));
        label->resize(30, 24);
        made.reset(label);
        if (change == u"text")
            return [label] { label->setText(QStringLiteral("123")); };
        if (change == u"disabled")
            return [label] { label->setEnabled(false); };
        if (change == u"overflow")
            return [label] { label->setText(QStringLiteral("Portstatus")); };
        break;
    }
    }
    return {};
}

} // namespace

// The change strings must match the ones make() compares against. A misspelt one yields an empty
// function, so the row fails instead of passing unnoticed.
void TestPictureStyle::drawsAsTheBaseStyleAfterAChange_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QString>("change");
    QTest::newRow("button, new text") << Control::Button << QStringLiteral("text");
    QTest::newRow("button, held down") << Control::Button << QStringLiteral("down");
    QTest::newRow("button, disabled") << Control::Button << QStringLiteral("disabled");
    QTest::newRow("button, resized") << Control::Button << QStringLiteral("size");
    QTest::newRow("group, new title") << Control::GroupBox << QStringLiteral("text");
    QTest::newRow("group, bold font") << Control::GroupBox << QStringLiteral("font");
    QTest::newRow("field, red background") << Control::Field << QStringLiteral("palette");
    QTest::newRow("field, disabled") << Control::Field << QStringLiteral("disabled");
    QTest::newRow("arrow button, other arrow") << Control::ArrowButton << QStringLiteral("arrow");
    QTest::newRow("arrow button, held down") << Control::ArrowButton << QStringLiteral("down");
    QTest::newRow("value bar, new value") << Control::ValueBar << QStringLiteral("value");
    QTest::newRow("value bar, disabled") << Control::ValueBar << QStringLiteral("disabled");
    QTest::newRow("label, new text") << Control::Label << QStringLiteral("text");
    QTest::newRow("label, disabled") << Control::Label << QStringLiteral("disabled");
    QTest::newRow("label, text wider than the label") << Control::Label << QStringLiteral("overflow");
}

void TestPictureStyle::drawsAsTheBaseStyleAfterAChange()
{
    QFETCH(Control, control);
    QFETCH(QString, change);
    // The application's style, installed by VELKAN_TEST_MAIN through PictureStyle::install(), must
    // be a QProxyStyle, because the reference style is taken from its base style.
    const auto *pictures = qobject_cast<const QProxyStyle *>(QApplication::style());
    QVERIFY(pictures != nullptr && pictures->inherits("toolkit::PictureStyle"));
    // A separate instance of the base style, made by its name, draws the same control directly
    // with no kept picture, and serves as the reference.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(pictures->baseStyle()->name()));
    QVERIFY(base);

    std::unique_ptr<QWidget> widget;
    const std::function<void()> changeIt = make(control, change, widget);
    QVERIFY(changeIt);
    // grab() renders the widget off screen, so the widget never needs to be shown.
    const QImage before = widget->grab().toImage();
    // Drawn twice: the second drawing comes from the kept picture.
    QCOMPARE(widget->grab().toImage(), before);
    changeIt();
    const QImage after = widget->grab().toImage();
    // A change that drew nothing new would let a stale kept picture pass the comparison below, so
    // the change must show.
    QVERIFY2(after != before, "the change shows no difference at all");

    // Only this widget is switched to the base style; the application's style stays in force for
    // everything else.
    widget->setStyle(base.get());
    const QImage expected = widget->grab().toImage();
    // Puts the widget back on the application's style once the reference drawing is taken.
    widget->setStyle(nullptr);
    // A picture composited from a kept one may round an antialiased edge pixel
    // a step or two apart from drawing it directly.
    const QString difference = imageDifference(after, expected, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Runs the test under the tool's own application object, with the picture style installed that the
// test looks up.
VELKAN_TEST_MAIN(TestPictureStyle)
#include "tst_picture_style.moc"
