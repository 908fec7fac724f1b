// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// ConnectorView: the port's 25-pin socket as the user looks at the PC, pins
// 13 … 1 in the upper row and 25 … 14 in the lower. Each signal pin is lit
// while its line is high and carries its number; ground pins are drawn as
// ground. The four control pins switch by a click, or with the keyboard:
// Left and Right choose one, Space switches it. Every pin's tooltip names the
// pin, its line, register and bit, the port's inversion and its direction now.
#pragma once

#include "port/connector.h"

#include <QRect>
#include <QWidget>
#include <cstdint>

namespace forms {

class ConnectorView : public QWidget {
    Q_OBJECT

public:
    explicit ConnectorView(QWidget *parent = nullptr);

    // The registers as they stand; a repaint only where a pin changed.
    void setRegisters(std::uint8_t data, std::uint8_t status, std::uint8_t control, bool dataInput);

    [[nodiscard]] bool pinHigh(int pin) const;
    [[nodiscard]] QString pinToolTip(int pin) const;
    // Where the pin is drawn, in the widget's coordinates.
    [[nodiscard]] QRect pinRect(int pin) const;
    // The control pin chosen for the keyboard.
    [[nodiscard]] int chosenPin() const { return kSwitchable[m_chosen]; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user asked to switch the level of a control pin (1, 14, 16 or 17).
    void controlPinSwitched(int pin);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    static constexpr std::array<int, 4> kSwitchable{1, 14, 16, 17};
    static constexpr int kPitch = 22;
    static constexpr int kPinSize = 18;

    [[nodiscard]] int pinAt(QPoint point) const;
    [[nodiscard]] std::uint8_t registerValue(port::PinRegister reg) const;

    std::uint8_t m_data = 0;
    std::uint8_t m_status = port::kStatusUnplugged;
    std::uint8_t m_control = 0;
    bool m_dataInput = false;
    std::size_t m_chosen = 0;
};

} // namespace forms
