// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/label.h"

#include <QEvent>
#include <QMovie>
#include <QTextDocument>
#include <QPaintEvent>
#include <QPainter>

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

// The whole label is kept, background included, at the size it had: a text
// shown at another size (a caption that outgrew its label) is drawn anew.
// A picture cannot be made while the label paints, so a text without one is
// drawn as QLabel draws it, and its picture is made once the event loop is
// back.
void Label::paintEvent(QPaintEvent *event)
{
    if (const quint64 now = shape(); now != m_shape) {
        m_pictures.clear();
        m_shape = now;
    }
    if (const QPixmap *kept = keptPicture()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, *kept);
        return;
    }
    QLabel::paintEvent(event);
    if (!m_making && !m_drawingPicture && keepable()) {
        m_making = true;
        QMetaObject::invokeMethod(this, &Label::makePicture, Qt::QueuedConnection);
    }
}

// Plain text only: a rich text may hold links that change with the mouse, and
// a selectable text changes with the selection.
bool Label::keepable() const
{
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    return plain && !text().isEmpty() && pixmap().isNull() && movie() == nullptr &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
}

// What else shapes the drawing and changes without an event.
quint64 Label::shape() const
{
    return quint64(alignment().toInt()) | quint64(wordWrap()) << 16 | quint64(quint8(margin())) << 24 |
           quint64(quint8(indent())) << 32 | quint64(quint16(frameStyle())) << 40 | quint64(quint8(lineWidth())) << 56;
}

const QPixmap *Label::keptPicture() const
{
    if (m_drawingPicture)
        return nullptr;
    const auto kept = m_pictures.constFind(text());
    if (kept == m_pictures.cend() || kept->deviceIndependentSize().toSize() != size() ||
        kept->devicePixelRatio() != devicePixelRatioF())
        return nullptr;
    return &*kept;
}

void Label::makePicture()
{
    m_making = false;
    if (!isVisible() || !keepable() || keptPicture() != nullptr)
        return;
    if (m_pictures.size() >= kMostTexts)
        m_pictures.clear();
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    m_drawingPicture = true;
    render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    m_drawingPicture = false;
    m_pictures.insert(text(), picture);
}

} // namespace toolkit
