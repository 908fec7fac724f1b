// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers

// The look of the windows' menus: a checkable item shows its mark when it is
// checked and nothing at all when it is not, where most styles draw an empty box.
// The mark is what tells the user which window is in use.
#pragma once

#include <QProxyStyle>

namespace toolkit {

class MenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Draws as the application's style does, apart from the unchecked marks.
    explicit MenuStyle(QObject *parent = nullptr);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

} // namespace toolkit
