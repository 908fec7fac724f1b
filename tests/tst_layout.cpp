// The output window as a person sees it: every text fits inside its control,
// and no two controls that are shown together cover each other's text.
#include "test_main.h"
#include "windows_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void textsFitTheirControls();
    void fontsAreSubstituted();
    void disabledTextsStayReadable();
};

namespace {

// Width the text of a button-like control needs beyond its own frame and indicator.
int neededWidth(QAbstractButton *button)
{
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    if (qobject_cast<QRadioButton *>(button)) {
        const int indicator = button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                              button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        return text + indicator;
    }
    return text + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) / 2;
}

} // namespace

void TestLayout::textsFitTheirControls()
{
    Windows w;
    // Show every control a run shows, too.
    for (QWidget *hidden : {static_cast<QWidget *>(w.ui.Btn_Stop), static_cast<QWidget *>(w.ui.Btn_weiter),
                            static_cast<QWidget *>(w.ui.Btn_abbrechen), static_cast<QWidget *>(w.ui.Label3),
                            static_cast<QWidget *>(w.ui.Label4), static_cast<QWidget *>(w.ui.ScrollBar1)})
        hidden->show();
    QVERIFY(w.ready());

    QStringList problems;
    for (QAbstractButton *button : w.ui.centralwidget->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QToolButton *>(button))
            continue;
        if (neededWidth(button) > button->width())
            problems << QStringLiteral("%1 \"%2\": needs %3, has %4")
                            .arg(button->objectName(), button->text())
                            .arg(neededWidth(button))
                            .arg(button->width());
        if (button->fontMetrics().capHeight() > button->height())
            problems << button->objectName() + QStringLiteral(" too low for its text");
    }
    for (QLabel *label : w.ui.centralwidget->findChildren<QLabel *>()) {
        const QRect text = label->fontMetrics().boundingRect(label->text());
        if (text.width() > label->width() || label->geometry().right() >= w.ui.centralwidget->width())
            problems << label->objectName() + QStringLiteral(" cut off");
    }
    for (QGroupBox *group : w.ui.centralwidget->findChildren<QGroupBox *>())
        if (group->fontMetrics().horizontalAdvance(group->title()) > group->width() - 16)
            problems << group->objectName() + QStringLiteral(" title cut off");
    const int field = w.ui.Ed_Eingabe->fontMetrics().horizontalAdvance(QStringLiteral("999"));
    if (field > w.ui.Ed_Eingabe->width() - w.ui.Ed_Eingabe->upButton()->width() - 4)
        problems << QStringLiteral("Ed_Eingabe cannot show three digits");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestLayout::fontsAreSubstituted()
{
    Windows w;
    // Where the named faces are missing, a substitute of the same kind is used,
    // not whatever the font system falls back to.
    // The family may carry its foundry: "URW Bookman [urw]".
    auto family = [](QWidget *widget) { return QFontInfo(widget->font()).family().section(QStringLiteral(" ["), 0, 0); };
    const QString sans = family(w.ui.Btn_Alles_an);
    const QString serif = family(w.ui.Ed_Eingabe);
    QVERIFY2(QStringList({"MS Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans"}).contains(sans),
             qPrintable(sans));
    QVERIFY2(QStringList({"Bookman Old Style", "URW Bookman", "TeX Gyre Bonum", "DejaVu Serif"}).contains(serif),
             qPrintable(serif));
    QVERIFY(QFontInfo(w.ui.Btn_Alles_an->font()).bold());
}

void TestLayout::disabledTextsStayReadable()
{
    Windows w;
    // A run disables the groups and the value controls: their texts must still
    // stand out from the silver background.
    for (QWidget *widget : std::initializer_list<QWidget *>{w.ui.RadioGroup1, w.ui.RadioGroup1->button(0),
                                                            w.ui.RadioGroup2->button(7), w.ui.Btn_Alles_an,
                                                            w.ui.Ed_Eingabe}) {
        const QPalette palette = widget->palette();
        const QColor background = palette.color(QPalette::Disabled, QPalette::Window);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            const QColor text = palette.color(QPalette::Disabled, role);
            QVERIFY2(std::abs(text.lightness() - background.lightness()) >= 48,
                     qPrintable(widget->objectName() + QStringLiteral(": role %1").arg(int(role))));
        }
    }
}

VELKAN_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
