// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
//
// The baseline for the step benchmarks: the up-and-down run as a Qt developer
// would write it without this tool's toolkit, a QTimer::PreciseTimer whose
// timeout steps a QSpinBox; its change writes the port, reads it back and shows
// the byte in a QLabel, and moves a QProgressBar.
#pragma once

#include "port/port.h"

#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

class BaselineWindow : public QWidget {
public:
    explicit BaselineWindow(int interval)
    {
        auto *layout = new QVBoxLayout(this);
        m_value = new QSpinBox(this);
        m_value->setRange(0, 255);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, 255);
        m_bar->setTextVisible(false);
        m_status = new QLabel(QStringLiteral("0"), this);
        layout->addWidget(m_value);
        layout->addWidget(m_bar);
        layout->addWidget(m_status);
        resize(320, 352);
        connect(m_value, &QSpinBox::valueChanged, this, [this](int value) {
            m_bar->setValue(value);
            PortOut(port::kDataRegister, value);
            m_status->setText(QString::number(PortIn(port::kDataRegister) & 0xFF));
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            int next = m_value->value() + m_direction;
            if (next > 255 || next < 0) {
                m_direction = -m_direction;
                next = m_value->value() + m_direction;
            }
            m_value->setValue(next);
        });
    }

    void start() { m_timer.start(); }
    // Restarts the period, as QTimer does for a running timer.
    void setInterval(int interval) { m_timer.setInterval(interval); }

private:
    QSpinBox *m_value;
    QProgressBar *m_bar;
    QLabel *m_status;
    QTimer m_timer;
    int m_direction = 1;
};
