// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/port_status.h"

#include "toolkit/exceptions/event.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace forms {

namespace {

// How often the status reads data lines that are inputs: often enough to
// follow a hand on a switch, seldom enough to cost nothing.
constexpr int kLinesInterval = 200;

const QColor kInputColour(0x00, 0x00, 0xb0);

} // namespace

PortStatus::PortStatus(QWidget &window, QLabel &status, QList<QWidget *> parts, std::function<void()> read)
    : QObject(&window), m_window(window), m_status(status), m_parts(std::move(parts)), m_read(std::move(read)),
      m_ownColour(status.palette().color(QPalette::WindowText))
{
    m_timer.setObjectName(QStringLiteral("Timer_Portstatus"));
    m_timer.setInterval(kLinesInterval);
    connect(&m_timer, &QTimer::timeout, this, &PortStatus::readLines);
    window.installEventFilter(this);
}

void PortStatus::setPortName(const QString &name)
{
    m_portName = name;
    showTip();
}

// No control moves: only the colour, the tooltip and the byte change.
void PortStatus::setDataLinesInput(bool input)
{
    m_input = input;
    showTip();
    QPalette colours = m_status.palette();
    colours.setColor(QPalette::WindowText, input ? kInputColour : m_ownColour);
    m_status.setPalette(colours);
    // The lines, not the register, are what the byte shows now, or the other way round.
    toolkit::guarded(m_read);
    follow();
}

bool PortStatus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // What the lines carried while the window was hidden.
        if (event->type() == QEvent::Show && m_input)
            readLines();
        follow();
    }
    return QObject::eventFilter(watched, event);
}

void PortStatus::showTip()
{
    QString tip = QStringLiteral("Port: ") + m_portName;
    if (m_input)
        tip += QStringLiteral("\nDie Datenleitungen sind Eingänge: der Portstatus zeigt das Byte\n"
                              "auf den Leitungen; was hier ausgegeben wird, wartet im Register,\n"
                              "bis sie wieder Ausgänge sind.");
    for (QWidget *part : m_parts)
        part->setToolTip(tip);
}

void PortStatus::follow()
{
    if (!m_input || !m_window.isVisible())
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void PortStatus::readLines()
{
    toolkit::guarded([this] {
        try {
            m_read();
        } catch (...) {
            m_timer.stop();
            throw;
        }
    });
}

} // namespace forms
