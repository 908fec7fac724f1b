// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A label that sizes itself to its text and keeps its left edge, and keeps
// what it draws for each text it shows.
// Measuring a text costs a full text layout, and drawing it shapes it anew;
// a label that goes through the same few texts (a status shown on every step
// of a run) measures each only once and draws each only once, then copies
// the picture. The sizes are forgotten when the font or the style changes,
// the pictures also when anything else that shapes them does: the palette,
// the enabled state, the direction, the alignment, margins and frame.
#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>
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
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] bool keepable() const;
    [[nodiscard]] quint64 shape() const;
    [[nodiscard]] QPixmap picture(qreal ratio);

    QHash<QString, QSize> m_sizes;
    QHash<QString, QPixmap> m_pictures;
    quint64 m_shape = 0;
};

} // namespace toolkit
