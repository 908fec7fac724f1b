// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A label that sizes itself to its text and keeps its left edge.
// Measuring a text costs a full text layout; the size each text needs is kept,
// so a label that goes through the same few texts (a status shown on every
// step of a run) measures each only once. The sizes are forgotten when the
// font or the style changes.
#pragma once

#include <QHash>
#include <QLabel>
#include <QSize>

namespace toolkit {

class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    // Hides QLabel::setText so that every caption the tool sets resizes the label.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    QHash<QString, QSize> m_sizes;
};

} // namespace toolkit
