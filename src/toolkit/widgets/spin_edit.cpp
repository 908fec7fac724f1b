// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The spin field: assignment, steps, typing and focus rules.
#include "toolkit/widgets/spin_edit.h"

#include "toolkit/widgets/beep.h"
#include "toolkit/paint/narrow_update.h"
#include "toolkit/conversion/str_to_int.h"
#include "toolkit/time/timer.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <algorithm>

namespace toolkit {

namespace {

constexpr int kRepeatDelay = 400;
constexpr int kRepeatInterval = 100;
constexpr int kButtonWidth = 15;

QToolButton *makeButton(QWidget *parent, const QString &name, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

SpinEdit::SpinEdit(QWidget *parent)
    : QLineEdit(parent),
      m_up(makeButton(this, QStringLiteral("upButton"), Qt::UpArrow)),
      m_down(makeButton(this, QStringLiteral("downButton"), Qt::DownArrow)),
      m_repeat(new Timer(this))
{
    setTextMargins(0, 0, kButtonWidth, 0);
    // Input methods offer their number mode, without grouping or other scripts.
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The repeat of a held button runs on the toolkit's timer, which keeps its
    // times to the millisecond; a button's own repeat may come a few percent early.
    m_repeat->setObjectName(QStringLiteral("repeatTimer"));
    m_repeat->onTimer.connect(this, &SpinEdit::repeatStep);
    for (QToolButton *button : {m_up, m_down}) {
        connect(button, &QToolButton::pressed, this, [this] {
            m_repeat->setInterval(kRepeatDelay);
            m_repeat->setEnabled(true);
        });
        connect(button, &QToolButton::released, this, [this] { m_repeat->setEnabled(false); });
    }
    connect(m_up, &QToolButton::clicked, this, [this] { guarded([this] { stepUp(); }); });
    connect(m_down, &QToolButton::clicked, this, [this] { guarded([this] { stepDown(); }); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_assigning)
            onChange.dispatch();
    });
}

// While the button is held down over it: one step, then every kRepeatInterval.
// Moved off the button, the mouse pauses the steps until it comes back.
void SpinEdit::repeatStep()
{
    m_repeat->setInterval(kRepeatInterval);
    if (m_up->isDown())
        stepUp();
    else if (m_down->isDown())
        stepDown();
}

void SpinEdit::assign(const QString &text)
{
    if (text == QLineEdit::text())
        return;
    m_assigning = true;
    // A new text changes what is drawn inside the frame only; the frame, the
    // arrow buttons and the neighbours it touches stay as they are. A hidden
    // field repaints nothing.
    if (isVisible())
        narrowUpdate(*this, textArea(), [&] { QLineEdit::setText(text); });
    else
        QLineEdit::setText(text);
    m_assigning = false;
    onChange();
}

QRect SpinEdit::textArea() const
{
    // Where the line edit draws and clips its text, cursor and selection.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
}

int SpinEdit::value() const { return tryStrToInt(text()).value_or(m_minValue); }

int SpinEdit::limited(long long value) const
{
    return static_cast<int>(std::clamp<long long>(value, m_minValue, m_maxValue));
}

void SpinEdit::setValue(int value) { assign(IntToStr(limited(value))); }

void SpinEdit::stepUp() { setValue(limited(static_cast<long long>(value()) + 1)); }

void SpinEdit::stepDown() { setValue(limited(static_cast<long long>(value()) - 1)); }

bool SpinEdit::admits(QKeyEvent *event) const
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return false;
    const QString typed = event->text();
    // Keys without a character (the modifiers themselves, moving the cursor) pass.
    if (typed.isEmpty())
        return true;
    // A character with Alt or Meta held, Ctrl+Alt included, is no typing: the
    // line edit would insert it all the same.
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Ctrl shortcuts (copy, cut, paste, select all, undo, ...) pass.
    if (event->modifiers() & Qt::ControlModifier)
        return true;
    const QChar c = typed.front();
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return true;
    return admitsText(typed);
}

// Digits, signs and the locale's decimal separator; nothing else, not the
// grouping separator nor digits of other scripts, which the conversion refuses.
bool SpinEdit::admitsText(const QString &text)
{
    const QString separator = QLocale().decimalPoint();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-')
            continue;
        if (!separator.isEmpty() && QStringView(text).sliced(i).startsWith(separator)) {
            i += separator.size() - 1;
            continue;
        }
        return false;
    }
    return true;
}

// An input method hands over its text without key events; what it commits is
// admitted or refused as typing is.
void SpinEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!admitsText(event->commitString())) {
        beep();
        QInputMethodEvent nothing(QString(), {});
        QLineEdit::inputMethodEvent(&nothing);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        guarded([&] { event->key() == Qt::Key_Up ? stepUp() : stepDown(); });
        event->accept();
        return;
    }
    if (!admits(event)) {
        beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return;
    default:
        break;
    }
    if (const auto number = tryStrToInt(text()); number && limited(*number) != *number)
        guarded([&] { setValue(*number); });
}

void SpinEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // The text is laid out anew on every change, and shaping it was a quarter of
    // what a hidden run's step cost. Numbers need no shaper: they look the same
    // without it. Any font set later (the form sets one) is made unshaped too.
    if (event->type() == QEvent::FontChange && !(font().styleStrategy() & QFont::PreferNoShaping)) {
        QFont unshaped = font();
        unshaped.setStyleStrategy(QFont::StyleStrategy(unshaped.styleStrategy() | QFont::PreferNoShaping));
        setFont(unshaped);
    }
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int upper = height() / 2;
    m_up->setGeometry(width() - kButtonWidth, 0, kButtonWidth, upper);
    m_down->setGeometry(width() - kButtonWidth, upper, kButtonWidth, height() - upper);
}

} // namespace toolkit
