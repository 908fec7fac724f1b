// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "toolkit/widgets/label.h"

#include <QEvent>

namespace toolkit {

namespace {

// More texts than a label of this tool shows; past it the sizes start anew.
constexpr qsizetype kMostSizes = 1024;

} // namespace

Label::Label(QWidget *parent) : QLabel(parent) {}

void Label::setText(const QString &text)
{
    QLabel::setText(text);
    auto known = m_sizes.constFind(text);
    if (known == m_sizes.cend()) {
        if (m_sizes.size() >= kMostSizes)
            m_sizes.clear();
        known = m_sizes.insert(text, sizeHint());
    }
    if (*known != size())
        resize(*known);
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizes.clear();
}

} // namespace toolkit
