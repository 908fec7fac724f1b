// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/paint/picture_style.h"

#include <QApplication>
#include <QPointer>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <cmath>

namespace toolkit {

namespace {

// Room for the pictures, in kilobytes: the window's still controls need about
// 300; past it the least recently drawn are dropped and drawn anew when needed.
constexpr qsizetype kPictureRoomKb = 4096;

void add(QByteArray &key, qint64 value) { key.append(reinterpret_cast<const char *>(&value), sizeof value); }

void add(QByteArray &key, const QString &text)
{
    add(key, text.size());
    key.append(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// Everything in the option, the painter and the control that the picture
// depends on.
QByteArray keyOf(QByteArray key, const QStyleOption &option, const QPainter &painter, const QWidget &widget)
{
    key.reserve(256);
    add(key, qint64(reinterpret_cast<quintptr>(&widget)));
    add(key, option.type);
    add(key, option.version);
    add(key, qint64(option.state.toInt()));
    add(key, option.direction);
    add(key, option.rect.x());
    add(key, option.rect.y());
    add(key, option.rect.width());
    add(key, option.rect.height());
    add(key, widget.width());
    add(key, widget.height());
    add(key, option.palette.cacheKey());
    // Font keys are slow to make: the hash stands in, and the fonts kept with
    // the picture are compared on every use.
    add(key, qint64(qHash(painter.font())));
    add(key, qint64(painter.pen().color().rgba64()));
    add(key, std::llround(painter.device()->devicePixelRatioF() * 1000));
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(&option)) {
        add(key, qint64(button->features.toInt()));
        add(key, button->text);
        add(key, button->icon.cacheKey());
        add(key, button->iconSize.width());
        add(key, button->iconSize.height());
    }
    if (const auto *complex = qstyleoption_cast<const QStyleOptionComplex *>(&option)) {
        add(key, qint64(complex->subControls.toInt()));
        add(key, qint64(complex->activeSubControls.toInt()));
    }
    if (const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(&option)) {
        add(key, qint64(group->features.toInt()));
        add(key, group->text);
        add(key, qint64(group->textAlignment.toInt()));
        add(key, qint64(group->textColor.rgba64()));
        add(key, group->lineWidth);
        add(key, group->midLineWidth);
    }
    if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(&option)) {
        add(key, frame->lineWidth);
        add(key, frame->midLineWidth);
        add(key, qint64(frame->features.toInt()));
        add(key, frame->frameShape);
    }
    return key;
}

// The direction a text is laid out in: that of the control being painted. A
// painter on a control starts with the application's direction, so a control
// kept left to right in a right-to-left application would lay its texts out
// right to left: a trailing blank ("Rauf ") would stand in front, and a text
// in a rectangle of its own width would move by its side bearings.
Qt::LayoutDirection textDirection(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (device != nullptr && device->devType() == QInternal::Widget)
        return static_cast<const QWidget *>(device)->layoutDirection();
    return painter.layoutDirection();
}

} // namespace

PictureStyle::PictureStyle(const QString &baseKey) : QProxyStyle(baseKey), m_pictures(kPictureRoomKb) {}

namespace {
QPointer<QStyle> fixedStyle;
} // namespace

void PictureStyle::install()
{
    QApplication::setStyle(new PictureStyle(QApplication::style()->name()));
    // A style of its own, not the application's: QApplication::setStyle
    // deletes the style it replaces.
    auto *style = new PictureStyle(QStringLiteral("Fusion"));
    style->setParent(QCoreApplication::instance());
    fixedStyle = style;
}

QStyle *PictureStyle::fixed() { return fixedStyle; }

bool PictureStyle::drawKept(QByteArray kind, const QStyleOption &option, QPainter *painter, const QWidget *widget,
                            const std::function<void(const QStyleOption &, QPainter *)> &draw) const
{
    // Only a part of a control drawn inside that control, unscaled, is drawn
    // from a picture of the whole control.
    if (widget == nullptr || painter == nullptr || option.rect.isEmpty() || !widget->rect().contains(option.rect) ||
        painter->worldTransform().type() > QTransform::TxTranslate)
        return false;
    const QByteArray key = keyOf(std::move(kind), option, *painter, *widget);
    if (!drawPicture(key, [widget] { return widget->rect(); }, QPoint(0, 0), painter,
                     [&](QPainter *into) {
                         // The texts inside take the control's direction, as drawn on it.
                         into->setLayoutDirection(widget->layoutDirection());
                         draw(option, into);
                     }))
        draw(option, painter);
    return true;
}

bool PictureStyle::drawPicture(const QByteArray &key, const std::function<QRect()> &areaOf, QPoint at,
                               QPainter *painter, const std::function<void(QPainter *)> &draw) const
{
    const Picture *picture = m_pictures.object(key);
    if (picture == nullptr || picture->font != painter->font()) {
        const QRect area = areaOf();
        const qreal ratio = painter->device()->devicePixelRatioF();
        auto *drawn = new Picture{QPixmap(QSize(int(std::ceil(area.width() * ratio)),
                                                int(std::ceil(area.height() * ratio)))),
                                  area.topLeft(), painter->font()};
        drawn->pixmap.setDevicePixelRatio(ratio);
        drawn->pixmap.fill(Qt::transparent);
        {
            QPainter into(&drawn->pixmap);
            into.setFont(painter->font());
            into.setPen(painter->pen());
            into.setBrush(painter->brush());
            into.setBackground(painter->background());
            into.setLayoutDirection(painter->layoutDirection());
            into.setRenderHints(painter->renderHints());
            into.translate(-area.topLeft());
            draw(&into);
        }
        const qsizetype kb =
            std::max<qsizetype>(1, qsizetype(drawn->pixmap.width()) * drawn->pixmap.height() * 4 / 1024);
        // A picture larger than the whole room is not kept (QCache deletes it).
        if (!m_pictures.insert(key, drawn, kb))
            return false;
        picture = drawn;
    }
    painter->drawPixmap(at + picture->offset, picture->pixmap);
    return true;
}

// An item text (a radio button's, a group's title, a button's) in the
// direction of the control it is drawn for. The labels keep their own
// pictures, and the other texts are drawn into their controls' pictures or
// not repainted during a run, so a picture of the text alone no longer pays.
void PictureStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                                const QString &text, QPalette::ColorRole textRole) const
{
    if (painter == nullptr) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const Qt::LayoutDirection painterDirection = painter->layoutDirection();
    painter->setLayoutDirection(textDirection(*painter));
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    painter->setLayoutDirection(painterDirection);
}

// What each picture saves is counted per repaint of its control during a run
// at 40 ms, the window shown, with callgrind: the control's paint event drawn
// from the picture against drawn by the base style.
void PictureStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    auto draw = [&](const QStyleOption &kept, QPainter *into) {
        QProxyStyle::drawPrimitive(element, &kept, into, widget);
    };
    switch (element) {
    case PE_PanelLineEdit: // the field's frame: 102 000 -> 52 000 per repaint of the field
        if (option != nullptr && drawKept(QByteArrayLiteral("panel-line-edit"), *option, painter, widget, draw))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PictureStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    auto draw = [&](const QStyleOption &kept, QPainter *into) {
        QProxyStyle::drawControl(element, &kept, into, widget);
    };
    switch (element) {
    case CE_PushButton: // 13 000 -> 7 600 per repaint of a button beside the bar
        if (option != nullptr && drawKept(QByteArrayLiteral("push-button"), *option, painter, widget, draw))
            return;
        break;
    case CE_ProgressBarGroove:
        // The value bar's frame and ground, the same whatever the value; its
        // contents move with the value and are drawn anew.
        // 317 000 -> 139 000 per repaint of the bar.
        if (option != nullptr && drawKept(QByteArrayLiteral("bar-groove"), *option, painter, widget, draw))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// The field's arrow buttons are not repainted during a run since the field
// updates only its text's area; drawn from a picture they saved nothing.
void PictureStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    auto draw = [&](const QStyleOption &kept, QPainter *into) {
        QProxyStyle::drawComplexControl(control, qstyleoption_cast<const QStyleOptionComplex *>(&kept), into, widget);
    };
    switch (control) {
    case CC_GroupBox: // frame and title: 144 000 -> 12 000 per repaint of a group
        if (option != nullptr && drawKept(QByteArrayLiteral("group-box"), *option, painter, widget, draw))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace toolkit
