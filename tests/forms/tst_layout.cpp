// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The output window as a person sees it: every text fits inside its control,
// and no two controls that are shown together cover each other's text; it
// keeps its look on a dark desktop, right to left and in another style, and
// both windows keep to the screen.
#include "image_difference.h"
#include "test_main.h"
#include "toolkit/process/application.h"
#include "toolkit/paint/picture_style.h"
#include "toolkit/widgets/window_placement.h"
#include "windows_fixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QMap>
#include <QMenu>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QToolButton>
#include <cmath>

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void textsFitTheirControls();
    void fontsAreSubstituted();
    void disabledTextsStayReadable();
    void controls_data();
    void controls();
    void windows();
    void bevelIsOneLoweredEdge();
    void fittedOnTheScreen_data();
    void fittedOnTheScreen();
    void outputWindowKeepsItsLook_data();
    void outputWindowKeepsItsLook();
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

namespace {

// A font as the window stores it: the face, the character height in pixels, bold.
struct Face {
    const char *family;
    int pixels;
    bool bold;
};

constexpr Face kWindowFont{"MS Sans Serif", 11, false};
constexpr Face kButtonFont{"MS Sans Serif", 13, true};
constexpr Face kStatusFont{"MS Sans Serif", 19, true};
const QColor kGreen(0, 128, 0);
const QColor kFieldColour(255, 128, 128);
const QColor kSilver(192, 192, 192);

// The character height in pixels at 96 dpi of a font stored in points, as the
// window stores it: 8 points are 11 pixels.
int pixelsOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
}

} // namespace

Q_DECLARE_METATYPE(Face)

void TestLayout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // left, top, width, height in the client area
    QTest::addColumn<Face>("face");
    QTest::addColumn<QColor>("text");       // invalid: the style's own
    QTest::addColumn<QColor>("background"); // invalid: the window's silver shows through
    const QColor none;
    const auto row = [&](const char *name, QRect geometry, Face face, QColor text = {}, QColor background = {}) {
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << face << text << background;
    };
    row("Ed_Eingabe", {64, 16, 65, 34}, {"Bookman Old Style", 21, true}, none, kFieldColour);
    row("ProgressBar1", {64, 128, 169, 17}, kWindowFont);
    row("Btn_Alles_aus", {128, 16, 73, 17}, kButtonFont);
    row("Btn_Alles_an", {128, 32, 73, 17}, kButtonFont);
    row("RadioGroup1", {64, 48, 169, 81}, kButtonFont);
    row("Btn_Stop", {16, 144, 49, 17}, kButtonFont);
    row("Btn_weiter", {232, 144, 49, 17}, kButtonFont);
    row("Btn_abbrechen", {72, 176, 169, 17}, kButtonFont);
    row("ScrollBar1", {64, 144, 169, 16}, kWindowFont);
    row("Label3", {216, 160, 35, 13}, kWindowFont);
    row("Label4", {59, 162, 43, 13}, kWindowFont);
    row("RadioGroup2", {0, 200, 321, 49}, kWindowFont);
    row("Bevel1", {122, 264, 134, 57}, kWindowFont);
    row("Label5", {125, 272, 84, 20}, {"MS Sans Serif", 16, true});
    row("Label1", {215, 271, 12, 24}, kStatusFont, kGreen);
    row("Label2", {157, 295, 30, 24}, kStatusFont, kGreen);
}

// Every control where its window stores it, in its font and colours. Labels
// size themselves to their text: their left and top edges are stored, their
// size follows the face that stands in for the stored one.
void TestLayout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(Face, face);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    Windows w;
    QVERIFY(w.ready());
    auto *control = child<QWidget>(w.form1, name.toLatin1().constData());
    QCOMPARE(control->parentWidget(), w.ui.centralwidget);
    if (qobject_cast<QLabel *>(control)) {
        QCOMPARE(control->pos(), geometry.topLeft());
        QVERIFY2(std::abs(control->height() - geometry.height()) <= 4, qPrintable(QString::number(control->height())));
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    const QFont font = control->font();
    QCOMPARE(font.family(), QString::fromLatin1(face.family));
    QCOMPARE(pixelsOf(font), face.pixels);
    QCOMPARE(font.bold(), face.bold);
    QCOMPARE(font.italic(), false);
    if (text.isValid())
        QCOMPARE(control->palette().color(control->foregroundRole()), text);
    if (background.isValid())
        QCOMPARE(control->palette().color(QPalette::Base), background);
    else if (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QAbstractSlider *>(control))
        QVERIFY2(!control->autoFillBackground() || control->palette().color(QPalette::Window) == kSilver,
                 "draws a background of its own");
}

void TestLayout::windows()
{
    Windows w;
    QVERIFY(w.ready());
    QCOMPARE(w.form1.pos(), QPoint(389, 162));
    QCOMPARE(w.ui.centralwidget->size(), QSize(320, 331));
    QCOMPARE(w.ui.centralwidget->palette().color(QPalette::Window), kSilver);
    const QFont font1 = w.ui.centralwidget->font();
    QCOMPARE(font1.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(pixelsOf(font1), 11);
    QVERIFY(!font1.bold());

    w.form2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.form2));
    QCOMPARE(w.form2.pos(), QPoint(471, 165));
    // The outer size is the frame's, whatever frame the platform draws.
    QTRY_COMPARE(w.form2.frameGeometry().size(), QSize(307, 310));
    QCOMPARE(w.form2.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QVERIFY(w.form2.centralWidget());
    const QFont font2 = w.form2.centralWidget()->font();
    QCOMPARE(font2.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(pixelsOf(font2), 11);
    QVERIFY(!font2.bold());
}

// "A lowered box": one line of shadow along the top and left, one of light
// along the bottom and right, and the window's silver right inside them, not
// the etched frame of two lines.
void TestLayout::bevelIsOneLoweredEdge()
{
    Windows w;
    QVERIFY(w.ready());
    auto *bevel = child<QFrame>(w.form1, "Bevel1");
    const QImage image = w.ui.centralwidget->grab(bevel->geometry()).toImage();
    const QPalette palette = bevel->palette();
    const QRgb shadow = palette.color(QPalette::Dark).rgb();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb silver = kSilver.rgb();
    QVERIFY(shadow != light);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // Away from the labels inside: the middle of each side, and the corners.
    const int x = 4;
    const int y = image.height() / 2;
    QCOMPARE(image.pixel(x, 0), shadow);
    QCOMPARE(image.pixel(0, y), shadow);
    QCOMPARE(image.pixel(x, bottom), light);
    QCOMPARE(image.pixel(right, y), light);
    QCOMPARE(image.pixel(x, 1), silver);
    QCOMPARE(image.pixel(1, y), silver);
    QCOMPARE(image.pixel(x, bottom - 1), silver);
    QCOMPARE(image.pixel(right - 1, y), silver);
}

void TestLayout::fittedOnTheScreen_data()
{
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    // The output window's frame under openbox: 322 x 375 at 1x, 326 x 379 at 2x
    // in the scaled pixels; the input window's is 307 x 310.
    QTest::newRow("fits: stays where it is stored") << QPoint(389, 162) << QSize(322, 375) << QRect(0, 0, 1024, 768)
                                                    << QPoint(389, 162);
    QTest::newRow("at 2x on 1024x768: left and up just enough")
        << QPoint(389, 162) << QSize(326, 379) << QRect(0, 0, 512, 384) << QPoint(186, 5);
    QTest::newRow("640x480: output window left and up") << QPoint(389, 162) << QSize(322, 375)
                                                        << QRect(0, 0, 640, 480) << QPoint(318, 105);
    QTest::newRow("640x480: input window only left") << QPoint(471, 165) << QSize(307, 310) << QRect(0, 0, 640, 480)
                                                     << QPoint(333, 165);
    QTest::newRow("a panel at the top: below it") << QPoint(389, 10) << QSize(322, 375) << QRect(0, 30, 1024, 738)
                                                  << QPoint(389, 30);
    QTest::newRow("a second screen on the right: on it") << QPoint(1500, 162) << QSize(322, 375)
                                                         << QRect(1024, 0, 800, 600) << QPoint(1500, 162);
    QTest::newRow("left of the area: right just enough") << QPoint(-50, 162) << QSize(322, 375)
                                                         << QRect(0, 0, 1024, 768) << QPoint(0, 162);
    QTest::newRow("larger than the area: caption on it") << QPoint(389, 162) << QSize(322, 375)
                                                         << QRect(0, 0, 300, 200) << QPoint(0, 0);
}

void TestLayout::fittedOnTheScreen()
{
    QFETCH(QPoint, wanted);
    QFETCH(QSize, outer);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(toolkit::fittedPosition(wanted, outer, available), expected);
}

namespace {

// The contrast of two colours as readers judge it, 1 to 21; 4.5 is the least
// for text of the window's size.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette()
{
    QPalette dark(QColor(53, 53, 53));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    return dark;
}

// Where every control of the output window stands, by name.
QMap<QString, QRect> placesOf(const QWidget &centralwidget)
{
    QMap<QString, QRect> places;
    for (const QWidget *control : centralwidget.findChildren<QWidget *>())
        places.insert(control->objectName() + u'/' + control->metaObject()->className(),
                      QRect(control->mapTo(&centralwidget, QPoint(0, 0)), control->size()));
    return places;
}

} // namespace

void TestLayout::outputWindowKeepsItsLook_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::newRow("dark palette") << "dark";
    QTest::newRow("right to left (-reverse)") << "reverse";
    QTest::newRow("Windows style (-style Windows)") << "windows";
}

// The output window is laid out to the pixel, black on silver: whatever the
// desktop asks for, each control keeps its place, its direction, the fixed
// style and a readable text colour. The input window follows the desktop.
void TestLayout::outputWindowKeepsItsLook()
{
    QFETCH(QString, desktop);
    QMap<QString, QRect> plain;
    QImage plainLook;
    {
        Windows w;
        QVERIFY(w.ready());
        plain = placesOf(*w.ui.centralwidget);
        plainLook = w.ui.centralwidget->grab().toImage();
    }
    const QPalette systemPalette = QApplication::palette();
    if (desktop == u"dark")
        QApplication::setPalette(darkPalette());
    else if (desktop == u"reverse")
        QApplication::setLayoutDirection(Qt::RightToLeft);
    else
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const auto restore = qScopeGuard([&] {
        QApplication::setPalette(systemPalette);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });

    Windows w;
    QVERIFY(w.ready());
    QCOMPARE(placesOf(*w.ui.centralwidget), plain);
    // Each text stands where it stands on a plain desktop, to the pixel: a
    // text drawn in the desktop's direction moves by its trailing blank
    // ("Rauf ") or its side bearing ("Durchläufe").
    if (desktop != u"dark") {
        const QString moved = imageDifference(w.ui.centralwidget->grab().toImage(), plainLook);
        QVERIFY2(moved.isEmpty(), qPrintable(moved));
    }
    const QColor silver = w.ui.centralwidget->palette().color(QPalette::Window);
    QCOMPARE(silver, kSilver);
    QStringList problems;
    auto controls = w.form1.findChildren<QWidget *>();
    controls.removeIf([](const QWidget *control) { return qobject_cast<const QMenu *>(control) != nullptr; });
    for (const QWidget *control : controls) {
        const QString name = control->objectName() + u'/' + control->metaObject()->className();
        if (control->layoutDirection() != Qt::LeftToRight)
            problems << name + QStringLiteral(" right to left");
        if (control->style() != toolkit::PictureStyle::fixed())
            problems << name + QStringLiteral(" in the desktop's style");
        const QPalette palette = control->palette();
        const auto check = [&](QPalette::ColorRole text, const QColor &background, const char *what) {
            if (const double ratio = contrast(palette.color(QPalette::Active, text), background); ratio < 4.5)
                problems << name + QStringLiteral(": %1 at %2:1").arg(QLatin1StringView(what)).arg(ratio, 0, 'f', 1);
        };
        // The status's green is the window's own colour, as it is on a light desktop.
        if (palette.color(QPalette::Active, QPalette::WindowText) != kGreen)
            check(QPalette::WindowText, silver, "text on silver");
        check(QPalette::ButtonText, palette.color(QPalette::Active, QPalette::Button), "button text");
        check(QPalette::Text, palette.color(QPalette::Active, QPalette::Base), "field text");
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

    // The input window, a window of the desktop, follows it.
    if (desktop == u"dark")
        QCOMPARE(w.form2.palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    else if (desktop == u"reverse")
        QCOMPARE(w.form2.layoutDirection(), Qt::RightToLeft);
    else
        QCOMPARE(w.form2.style()->name(), QStringLiteral("windows"));
}

VELKAN_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
