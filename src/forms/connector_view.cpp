// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/connector_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace forms {

namespace {

// Pins 1 … kUpperPins form the upper row, and pins kUpperPins+1 … port::kPinCount form the lower
// one, which is set half a pitch in from the left.
constexpr int kUpperPins = 13;
constexpr int kMargin = 3; // between the shell's edge and the outer pins

const QColor kLit(0x20, 0xd0, 0x20);
const QColor kDark(0x40, 0x40, 0x40);
const QColor kShell(0xb8, 0xb8, 0xb0);
const QColor kGround(0x80, 0x68, 0x40);

// Ground has no register, so its name is empty; pinToolTip returns before it would ask for that
// name.
QString registerName(port::PinRegister reg)
{
    switch (reg) {
    case port::PinRegister::Data:
        return QStringLiteral("Datenregister");
    case port::PinRegister::Status:
        return QStringLiteral("Statusregister");
    case port::PinRegister::Control:
        return QStringLiteral("Steuerregister");
    case port::PinRegister::Ground:
        break;
    }
    return {};
}

} // namespace

ConnectorView::ConnectorView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Stecker"));
    // Qt clears the background before each paint, because the trapezoid shell does not cover the
    // widget's corners.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize ConnectorView::sizeHint() const
{
    // The width is 2*3 + 12*22 + 18 + 2 = 290 and the height is 2*3 + 22 + 18 + 2 = 48; the 2 is
    // the 1-pixel inset on each side that pinRect adds.
    return {2 * kMargin + (kUpperPins - 1) * kPitch + kPinSize + 2, 2 * kMargin + kPitch + kPinSize + 2};
}

QRect ConnectorView::pinRect(int pin) const
{
    // Centred in the widget: the upper row is the wider one.
    const QSize whole = sizeHint();
    // With a widget 310 pixels wide, left = (310 - 290) / 2 + 3 + 1 = 14, so the extra room is
    // split evenly on both sides.
    const int left = (width() - whole.width()) / 2 + kMargin + 1;
    const int top = (height() - whole.height()) / 2 + kMargin + 1;
    // Numbers fall to the right: pin 13 sits at left and pin 1 at left + 12*22 = left + 264; in
    // the lower row pin kPinCount sits at left + 11 and pin 14 at left + 11 + (kPinCount - 14)*22.
    if (pin <= kUpperPins)
        return {left + (kUpperPins - pin) * kPitch, top, kPinSize, kPinSize};
    return {left + kPitch / 2 + (port::kPinCount - pin) * kPitch, top + kPitch, kPinSize, kPinSize};
}

std::uint8_t ConnectorView::registerValue(port::PinRegister reg) const
{
    switch (reg) {
    case port::PinRegister::Data:
        return m_data;
    case port::PinRegister::Status:
        return m_status;
    case port::PinRegister::Control:
        return m_control;
    case port::PinRegister::Ground:
        break;
    }
    return 0;
}

bool ConnectorView::pinHigh(int pin) const
{
    // kPins is indexed at pin - 1, so pin must lie from 1 to the number of entries in kPins.
    const port::Pin &entry = port::kPins[std::size_t(pin - 1)];
    return port::pinHigh(registerValue(entry.reg), entry);
}

void ConnectorView::setRegisters(std::uint8_t data, std::uint8_t status, std::uint8_t control, bool dataInput)
{
    // If nothing changed, nothing is repainted.
    if (data == m_data && status == m_status && control == m_control && dataInput == m_dataInput)
        return;
    QRegion changed;
    for (const port::Pin &pin : port::kPins) {
        // before is read from the old members, which are only overwritten after the loop;
        // assigning them first would make every pin compare equal.
        const bool before = pinHigh(pin.pin);
        const std::uint8_t value = pin.reg == port::PinRegister::Data      ? data
                                   : pin.reg == port::PinRegister::Status  ? status
                                   : pin.reg == port::PinRegister::Control ? control
                                                                           : 0;
        // A data pin is also repainted when the direction flips, because its shape depends on
        // m_dataInput; the 2-pixel growth matches the area that pinAt tests.
        if (port::pinHigh(value, pin) != before || (pin.reg == port::PinRegister::Data && dataInput != m_dataInput))
            changed += pinRect(pin.pin).adjusted(-2, -2, 2, 2);
    }
    m_data = data;
    m_status = status;
    m_control = control;
    m_dataInput = dataInput;
    if (!changed.isEmpty())
        update(changed);
}

QString ConnectorView::pinToolTip(int pin) const
{
    const port::Pin &entry = port::kPins[std::size_t(pin - 1)];
    if (entry.reg == port::PinRegister::Ground)
        return QStringLiteral("Pin %1: Masse (GND)").arg(pin);
    const int address = port::registerAddress(entry.reg);
    // Control pins always drive and status pins only read; data pins drive unless m_dataInput is
    // set.
    const bool output = entry.reg == port::PinRegister::Control ||
                        (entry.reg == port::PinRegister::Data && !m_dataInput);
    // The address is shown in decimal and then in lowercase hex: for example, 0x378 gives "888
    // ($378)".
    QString text = QStringLiteral("Pin %1 %2: %3\n%4 %5 ($%6), Bit %7, %8\n%9")
                       .arg(pin)
                       .arg(QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size())))
                       .arg(pinHigh(pin) ? QStringLiteral("hoch") : QStringLiteral("tief"))
                       .arg(registerName(entry.reg))
                       .arg(address)
                       .arg(address, 0, 16)
                       .arg(entry.bit)
                       .arg(entry.inverted ? QStringLiteral("vom Port invertiert") : QStringLiteral("nicht invertiert"))
                       .arg(output ? QStringLiteral("Ausgang") : QStringLiteral("Eingang"));
    if (entry.reg == port::PinRegister::Control)
        text += QStringLiteral(", Klick oder Leertaste schaltet");
    // Only the exact spelling "$37a" is uppercased; any other hex address keeps the lowercase
    // digits that arg() produces.
    return text.replace(QStringLiteral("$37a"), QStringLiteral("$37A"));
}

// A point up to 2 pixels outside a pin still hits it; 0 means no pin, since pin numbers start at
// 1.
int ConnectorView::pinAt(QPoint point) const
{
    for (const port::Pin &pin : port::kPins)
        if (pinRect(pin.pin).adjusted(-2, -2, 2, 2).contains(point))
            return pin.pin;
    return 0;
}

void ConnectorView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The shell: a trapezoid, wider at the upper row.
    const QRect upperLeft = pinRect(kUpperPins);
    const QRect upperRight = pinRect(1);
    const QRect lowerLeft = pinRect(port::kPinCount);
    const QRect lowerRight = pinRect(14);
    QPainterPath shell;
    shell.moveTo(upperLeft.left() - kMargin, upperLeft.top() - kMargin);
    // QRect::right() is left + width - 1, so the +1 takes the shell past the pin's last pixel on
    // the right.
    shell.lineTo(upperRight.right() + kMargin + 1, upperRight.top() - kMargin);
    shell.lineTo(lowerRight.right() + kMargin + 1, lowerRight.bottom() + kMargin + 1);
    shell.lineTo(lowerLeft.left() - kMargin, lowerLeft.bottom() + kMargin + 1);
    shell.closeSubpath();
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(kShell);
    painter.drawPath(shell);

    QFont small = font();
    small.setPointSize(7);
    painter.setFont(small);
    for (const port::Pin &pin : port::kPins) {
        // A sample repaints only the pins that changed: the others' circles
        // and numbers are not made at all, which is most of a paint's cost.
        if (!event->region().intersects(pinRect(pin.pin)))
            continue;
        // The half-pixel inset puts the 1-pixel antialiased outline on pixel centres inside the
        // pin's rect.
        const QRectF box = QRectF(pinRect(pin.pin)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool ground = pin.reg == port::PinRegister::Ground;
        const bool high = pinHigh(pin.pin);
        const bool input = pin.reg == port::PinRegister::Status ||
                           (pin.reg == port::PinRegister::Data && m_dataInput);
        // Inputs have a round pin, outputs a square one; ground is brown.
        painter.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
        painter.setBrush(ground ? kGround : high ? kLit : kDark);
        if (input || ground)
            painter.drawEllipse(box);
        else
            painter.drawRoundedRect(box, 3, 3);
        // Numbers are white on dark pins and ground pins and black on lit pins, so they stay
        // readable.
        painter.setPen(ground || !high ? Qt::white : Qt::black);
        painter.drawText(box, Qt::AlignCenter, QString::number(pin.pin));
    }
    // The focus ring goes 2 pixels around the chosen control pin and is drawn only while the
    // widget has focus.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(pinRect(chosenPin())).adjusted(-2, -2, 2, 2), 4, 4);
    }
}

void ConnectorView::mousePressEvent(QMouseEvent *event)
{
    const int pin = pinAt(event->position().toPoint());
    const auto found = std::find(kSwitchable.begin(), kSwitchable.end(), pin);
    // A click that is not with the left button, or that lands off the four switchable pins, goes
    // to the base class.
    if (event->button() != Qt::LeftButton || found == kSwitchable.end()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click also moves the keyboard choice to that pin; the whole widget is updated so the old
    // ring is cleared as well.
    m_chosen = std::size_t(found - kSwitchable.begin());
    update();
    emit controlPinSwitched(pin);
}

void ConnectorView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // With kSwitchable {1, 14, 16, 17}, Left from index 3 (pin 17) wraps to index 0 (pin 1),
        // and Right from index 0 gives (0 + 4 - 1) % 4 = 3.
        m_chosen = (m_chosen + 1) % kSwitchable.size(); // pin numbers fall to the right
        update();
        return;
    case Qt::Key_Right:
        m_chosen = (m_chosen + kSwitchable.size() - 1) % kSwitchable.size();
        update();
        return;
    case Qt::Key_Space:
        // Space only emits the signal; the pin's drawn level changes when the new registers arrive
        // through setRegisters.
        emit controlPinSwitched(chosenPin());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool ConnectorView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int pin = pinAt(help->pos());
        // A tooltip over no pin hides any shown text, and the event still counts as handled.
        if (pin == 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the pin's rect makes Qt hide the tip once the cursor leaves that pin.
            QToolTip::showText(help->globalPos(), pinToolTip(pin), this, pinRect(pin));
        }
        return true;
    }
    // Gaining or losing focus repaints the whole widget so the focus ring appears or disappears.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

} // namespace forms
