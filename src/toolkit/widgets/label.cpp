// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/label.h"

#include <QEvent>
#include <QMovie>
#include <QTextDocument>
#include <QPainter>
#include <QStyle>

namespace toolkit {

namespace {

// More texts than a label of this tool shows; past it the sizes and pictures
// start anew.
constexpr qsizetype kMostTexts = 1024;

} // namespace

Label::Label(QWidget *parent) : QLabel(parent) {}

void Label::setText(const QString &text)
{
    QLabel::setText(text);
    auto known = m_sizes.constFind(text);
    if (known == m_sizes.cend()) {
        if (m_sizes.size() >= kMostTexts)
            m_sizes.clear();
        known = m_sizes.insert(text, sizeHint());
    }
    if (*known != size())
        resize(*known);
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        m_sizes.clear();
        m_pictures.clear();
        break;
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        m_pictures.clear();
        break;
    default:
        break;
    }
}

// Plain text only, drawn as QLabel draws it: a rich text may hold links that
// change with the mouse, a selectable text changes with the selection, and a
// mnemonic or a wrapped text is laid out by rules of QLabel's own.
bool Label::keepable() const
{
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    return plain && !text().isEmpty() && !text().contains(u'&') && !wordWrap() && pixmap().isNull() &&
           movie() == nullptr &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
}

// What else shapes the drawing and changes without an event.
quint64 Label::shape() const
{
    return quint64(alignment().toInt()) | quint64(quint8(margin())) << 24 | quint64(quint8(indent())) << 32 |
           quint64(quint16(frameStyle())) << 40 | quint64(quint8(lineWidth())) << 56;
}

// The whole label is kept at the size it had, its background included where
// it fills it: a text shown at another size (a caption that outgrew its
// label) is drawn anew.
void Label::paintEvent(QPaintEvent *event)
{
    if (const quint64 now = shape(); now != m_shape) {
        m_pictures.clear();
        m_shape = now;
    }
    if (!keepable()) {
        QLabel::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    auto kept = m_pictures.constFind(text());
    if (kept == m_pictures.cend() || kept->deviceIndependentSize().toSize() != size() ||
        kept->devicePixelRatio() != ratio) {
        if (m_pictures.size() >= kMostTexts)
            m_pictures.clear();
        kept = m_pictures.insert(text(), picture(ratio));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *kept);
}

// The frame and the text where QLabel puts them: inside the margin, indented
// by half an "x" beside a frame, in the text's own direction.
QPixmap Label::picture(qreal ratio)
{
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font());
    if (autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    drawFrame(&painter);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int align = QStyle::visualAlignment(direction, alignment()).toInt();
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indentBy = indent();
    if (indentBy < 0 && frameWidth() != 0)
        indentBy = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (indentBy > 0) {
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indentBy);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - indentBy);
        if (align & Qt::AlignTop)
            area.setTop(area.top() + indentBy);
        if (align & Qt::AlignBottom)
            area.setBottom(area.bottom() - indentBy);
    }
    const int flags =
        align | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), text(), foregroundRole());
    return picture;
}

} // namespace toolkit
