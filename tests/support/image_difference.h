// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Compares two pictures of a window or control, pixel by pixel.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdlib>

// Empty where the pictures agree, each channel within `tolerance`; otherwise
// where they differ: the area, and the first pixel with both its values.
[[nodiscard]] inline QString imageDifference(const QImage &actual, const QImage &expected, int tolerance = 0)
{
    if (actual.size() != expected.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    auto near = [tolerance](int p, int q) { return std::abs(p - q) <= tolerance; };
    QRect area;
    QString first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = e.pixel(x, y);
            if (near(qRed(p), qRed(q)) && near(qGreen(p), qGreen(q)) && near(qBlue(p), qBlue(q)) &&
                near(qAlpha(p), qAlpha(q)))
                continue;
            if (area.isNull())
                first = QStringLiteral("%1,%2 is %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(p, 8, 16, QLatin1Char('0'))
                            .arg(q, 8, 16, QLatin1Char('0'));
            area |= QRect(x, y, 1, 1);
        }
    if (area.isNull())
        return {};
    return QStringLiteral("%1,%2 %3x%4; pixel %5")
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height())
        .arg(first);
}
