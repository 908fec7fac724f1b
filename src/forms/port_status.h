// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The output window's "Portstatus" beyond its byte: the tooltip that names
// the port, and what changes while the input window has turned the data
// lines to inputs. Then the byte is blue, the tooltip says why, and the
// status follows the lines, which change without a write: it reads them when
// they are switched, when the window is shown and, while it is shown, on a
// light timer. Back as outputs the byte has its own colour again.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

namespace forms {

class PortStatus : public QObject {
    Q_OBJECT

public:
    // `status` shows the byte, `read` reads the port into it; `parts` (the
    // frame, the caption, the byte and the "OK") carry the tooltip; `window`
    // says when the status is shown.
    PortStatus(QWidget &window, QLabel &status, QList<QWidget *> parts, std::function<void()> read);

    // Names the port in use ("/dev/parport0", "simuliert") in the tooltip.
    void setPortName(const QString &name);
    void setDataLinesInput(bool input);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTip();
    void follow();
    // Reads the port; a fault is reported once, the timer stopped before the box.
    void readLines();

    QWidget &m_window;
    QLabel &m_status;
    QList<QWidget *> m_parts;
    std::function<void()> m_read;
    QColor m_ownColour; // the byte's colour while the lines are outputs
    QTimer m_timer{this};
    QString m_portName;
    bool m_input = false;
};

} // namespace forms
