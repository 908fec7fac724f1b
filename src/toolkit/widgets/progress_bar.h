// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A value bar without text; a position below the minimum shows it empty,
// above the maximum full. While the position changes quickly the bar redraws
// by QProgressBar's rule, once it has moved a chunk's width; a position that
// stays for 100 ms is drawn exactly. It asks for its repaints with update(),
// never at once, so that a step's changes show in one repaint of the window.
#pragma once

#include <QProgressBar>
#include <QSize>
#include <QTimer>

namespace toolkit {

class ProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget *parent = nullptr);

    [[nodiscard]] int position() const { return value(); }
    void setPosition(int position);

    // No text: the bar would otherwise format its percentage on every move,
    // only to leave it undrawn.
    [[nodiscard]] QString text() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] bool chunkMoved();

    // The style's chunk width and the groove's length, asked once for a size
    // and orientation of the bar rather than on every step; forgotten when the
    // style or the font changes.
    struct Chunk {
        QSize size;
        Qt::Orientation orientation = Qt::Horizontal;
        int width = 0;
        int grooveLength = 0;
    };
    [[nodiscard]] const Chunk &chunk();

    Chunk m_chunk;
    bool m_chunkKnown = false;

    QTimer m_settle;
    int m_drawnValue = -1;  // what the last repaint, of any part, showed
    int m_paintedValue = 0; // what the last repaint of the whole bar showed
};

} // namespace toolkit
