// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The application icon MAINICON: a picture of its own at each small size, drawn
// inside a transparent square, 16 colours at the classic sizes, and the one icon
// of both windows.
#include "test_main.h"
#include "windows_fixture.h"

#include <QIcon>
#include <QImage>
#include <QTest>

class TestIcon : public QObject {
    Q_OBJECT

private slots:
    void pictureAtSize_data();
    void pictureAtSize();
    void smallPicturesAreSixteenColourPixelDrawings_data();
    void smallPicturesAreSixteenColourPixelDrawings();
    void windowsHaveNoIconOfTheirOwn();
};

void TestIcon::pictureAtSize_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16 pixels, the pixel drawing") << 16;
    QTest::newRow("32 pixels") << 32;
    QTest::newRow("48 pixels") << 48;
}

void TestIcon::pictureAtSize()
{
    QFETCH(int, size);
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // A picture made for the size, not another one scaled down.
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
             qPrintable(QStringLiteral("sizes: %1").arg(QDebug::toString(icon.availableSizes()))));

    const QImage picture =
        icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(size, size));

    const int last = size - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
        QVERIFY2(qAlpha(picture.pixel(corner)) == 0,
                 qPrintable(QStringLiteral("corner %1,%2 is not transparent")
                                .arg(corner.x())
                                .arg(corner.y())));

    // The disc fills most of the square (a circle covers 79 % of it) and shows
    // its teal, the bolt's yellow and the rim's black.
    int opaque = 0;
    bool teal = false, yellow = false, black = false;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++opaque;
            teal = teal || pixel == qRgb(0, 128, 128);
            yellow = yellow || pixel == qRgb(255, 255, 0);
            black = black || pixel == qRgb(0, 0, 0);
        }
    }
    QVERIFY2(opaque > size * size * 6 / 10, qPrintable(QString::number(opaque)));
    QVERIFY(teal);
    QVERIFY(yellow);
    QVERIFY(black);
}

void TestIcon::smallPicturesAreSixteenColourPixelDrawings_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16 pixels") << 16;
    QTest::newRow("32 pixels") << 32;
}

// At the sizes of the classic icon, every pixel is fully transparent or fully
// opaque and in one of the 16 standard colours.
void TestIcon::smallPicturesAreSixteenColourPixelDrawings()
{
    QFETCH(int, size);
    static const QList<QRgb> standard{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    const QImage picture = QApplication::windowIcon()
                               .pixmap(QSize(size, size), 1.0)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), QSize(size, size));
    QStringList problems;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int alpha = qAlpha(pixel);
            if (alpha != 0 && alpha != 255)
                problems << QStringLiteral("%1,%2 has alpha %3").arg(x).arg(y).arg(alpha);
            else if (alpha == 255 && !standard.contains(pixel | 0xFF000000u))
                problems << QStringLiteral("%1,%2 is #%3").arg(x).arg(y).arg(pixel & 0xFFFFFFu, 6, 16, QChar(u'0'));
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(u"; ")));
}

void TestIcon::windowsHaveNoIconOfTheirOwn()
{
    Windows w;
    QVERIFY(!w.form1.testAttribute(Qt::WA_SetWindowIcon));
    QVERIFY(!w.form2.testAttribute(Qt::WA_SetWindowIcon));
    QCOMPARE(w.form1.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

VELKAN_TEST_MAIN(TestIcon)
#include "tst_icon.moc"
