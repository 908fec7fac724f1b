// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The frame the user gave a window, kept across a restart in the user's
// configuration (QSettings: $XDG_CONFIG_HOME/velkan/velkan.conf, one key a
// window) and given back wholly on the screen: a frame kept from a larger
// screen, or from one that is gone, is moved and, where needed, shrunk onto
// the screen's free area, never below the window's least size.
//
// A frame is kept as its top left (the window's pos(), the frame's) and the
// inside size: what the window itself sets, so that it comes back the same
// whatever frame the window manager draws.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <optional>

class QWidget;

namespace toolkit {

// Where a window's outer frame stands on `available`: the `stored` frame where
// it fits, else moved and, where larger than the area, shrunk onto it; without
// one, `wanted` in the middle of the area. Never smaller than `minimum`: a
// frame that must stay larger than the area keeps its top left on it.
[[nodiscard]] QRect keptOnScreen(std::optional<QRect> stored, QSize wanted, const QRect &available,
                                 QSize minimum = {});

class KeptFrame : public QObject {
    Q_OBJECT

public:
    // Keeps `window`'s frame under `key` once the window has been shown: a
    // moment after each move or resize, and when it is hidden or closed.
    KeptFrame(QWidget &window, QString key);
    ~KeptFrame() override;

    // The frame kept under `key` as the window would stand on its screen, or
    // none where nothing is kept.
    [[nodiscard]] static std::optional<QRect> restored(const QWidget &window, const QString &key);
    // Puts `window` at the frame kept under `key`, else at `wanted` (the inside
    // size) in the middle of its screen.
    static void restore(QWidget &window, const QString &key, QSize wanted);

    // Writes the window's frame as it stands now.
    void keep();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void note();
    void write() const;

    QWidget &m_window;
    QString m_key;
    QRect m_frame; // as last seen shown: the frame's top left, the inside size
    QTimer m_soon;
    bool m_shown = false;
};

} // namespace toolkit
