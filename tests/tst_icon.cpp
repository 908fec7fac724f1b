// The application icon MAINICON: a picture of its own at each small size, drawn
// inside a transparent square, and the one icon of both windows.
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

void TestIcon::windowsHaveNoIconOfTheirOwn()
{
    Windows w;
    QVERIFY(!w.form1.testAttribute(Qt::WA_SetWindowIcon));
    QVERIFY(!w.form2.testAttribute(Qt::WA_SetWindowIcon));
    QCOMPARE(w.form1.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

VELKAN_TEST_MAIN(TestIcon)
#include "tst_icon.moc"
