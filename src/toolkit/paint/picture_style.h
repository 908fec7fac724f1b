// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The application's style, drawing the still parts of the controls from
// pictures. During a run the field, the value bar and the status change on
// every step, and each repaint of them also repaints whatever control overlaps
// them by a pixel or lies on top: the group frames and their titles, the
// buttons, the field's own frame, the value bar's groove.
// Those look the same on every step, so each is drawn once into a picture,
// kept with everything that shapes it (the control, its size, state, palette,
// text and font), and drawn from the picture while none of that changes. The
// labels keep pictures of their texts themselves.
// Everything else is drawn as the base style draws it.
#pragma once

#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QProxyStyle>
#include <functional>

namespace toolkit {

class PictureStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps the style `baseKey` names (as QStyleFactory knows it).
    explicit PictureStyle(const QString &baseKey);

    // Puts the style over the one the application object uses now, and makes
    // the fixed style: where the program starts, once that object exists.
    static void install();

    // The style a window laid out to the pixel keeps whatever -style chose for
    // the rest: Fusion, drawing its still parts from pictures. Made by
    // install() and owned by the application object; null before.
    [[nodiscard]] static QStyle *fixed();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    // Item texts in the direction of the control they are drawn for: a painter
    // starts with the application's.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    // Draws from the picture kept under the key made of `kind`, `option` and
    // `painter`, first drawing it with `draw` where none is kept. Returns false,
    // having drawn nothing, where the drawing is not a part of a control drawn
    // inside that control, unscaled.
    bool drawKept(QByteArray kind, const QStyleOption &option, QPainter *painter, const QWidget *widget,
                  const std::function<void(const QStyleOption &, QPainter *)> &draw) const;
    // Draws the picture kept under `key` at `at`, first making it with `draw`
    // where none is kept. The picture covers `areaOf()`, in the coordinates
    // `draw` paints in. False, having drawn nothing, where the picture would
    // not fit into the room.
    bool drawPicture(const QByteArray &key, const std::function<QRect()> &areaOf, QPoint at, QPainter *painter,
                     const std::function<void(QPainter *)> &draw) const;

    struct Picture {
        QPixmap pixmap;
        QPoint offset;    // where it goes, from the drawn rectangle's corner
        QFont font;       // the painter's
    };
    mutable QCache<QByteArray, Picture> m_pictures;
};

} // namespace toolkit
