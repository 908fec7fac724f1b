// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The spin field: a line edit with up and down buttons whose text is the value.
// - onChange runs once per real change of the text, whoever makes it, also while
//   disabled; assigning the text it already holds runs nothing.
// - A step takes the number in the text (MinValue when it is none), adds or
//   subtracts 1 and limits the result to MinValue..MaxValue. The buttons step
//   on release and repeat while held (after 400 ms, then every 100 ms, on the
//   toolkit's Timer "repeatTimer"); the up and down arrow keys step on each
//   key press, the keyboard's own repeat included.
// - Typing admits digits, "+", "-", the locale's decimal separator and control
//   keys except Enter, and Ctrl shortcuts; any other character, and any character
//   typed with Alt or Meta held, is refused with a beep; so is text an input
//   method commits with any other character in it. Pasted text is only cut to
//   MaxLength.
// - When the focus moves on to another control of the window, a number outside
//   MinValue..MaxValue becomes the nearer limit; not when the window loses the
//   focus or a menu opens.
// - The text is laid out without the shaper, and a new text repaints only the
//   area inside the frame.
#pragma once

#include "toolkit/exceptions/event.h"

#include <QLineEdit>

class QToolButton;

namespace toolkit {

class Timer;

class SpinEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)

public:
    explicit SpinEdit(QWidget *parent = nullptr);

    // The tool's own assignment of the text: onChange runs directly, so its
    // exceptions reach the caller. A change made any other way (QLineEdit::setText
    // included) is still caught, through textChanged, and ends in the default
    // exception handler.
    void assign(const QString &text);

    [[nodiscard]] int minValue() const { return m_minValue; }
    void setMinValue(int value) { m_minValue = value; }
    [[nodiscard]] int maxValue() const { return m_maxValue; }
    void setMaxValue(int value) { m_maxValue = value; }

    // The number in the text, or MinValue where the text is no number.
    [[nodiscard]] int value() const;
    // Assigns the decimal text of the value, limited to MinValue..MaxValue.
    void setValue(int value);

    void stepUp();
    void stepDown();

    [[nodiscard]] QToolButton *upButton() const { return m_up; }
    [[nodiscard]] QToolButton *downButton() const { return m_down; }

    Event<> onChange;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    [[nodiscard]] bool admits(QKeyEvent *event) const;
    [[nodiscard]] static bool admitsText(const QString &text);
    [[nodiscard]] int limited(long long value) const;
    [[nodiscard]] QRect textArea() const;
    void repeatStep();

    QToolButton *m_up;
    QToolButton *m_down;
    Timer *m_repeat;
    int m_minValue = 0;
    int m_maxValue = 100;
    bool m_assigning = false;
};

} // namespace toolkit
