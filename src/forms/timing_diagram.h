// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recording as a timing diagram: one lane per recorded line over a time
// axis, drawn as a logic analyzer draws them (a line at the high or low level,
// vertical edges, a filled band where a pixel column holds both). The wheel
// and + / - zoom around the mouse, dragging and the arrow keys scroll, Pos1
// and Ende go to the beginning and the end, "Alles" fits the whole recording;
// a cursor line at the mouse shows the time and every lane's level there.
//
// Each pixel column asks the level summary for its rows, so the drawing costs
// the same for ten rows and for millions. A running recording is taken in at
// most once per display frame, and only when rows arrived: a view that follows
// the end moves its picture and draws only the new columns.
#pragma once

#include "recording/level_summary.h"
#include "recording/write_log_source.h"

#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

namespace forms {

class TimingDiagram : public QWidget {
    Q_OBJECT

public:
    explicit TimingDiagram(QWidget *parent = nullptr);

    // The recording to show; it stays the widget's for its lifetime.
    void setSource(const recording::SampleSource &source);
    // The data register's writes during the recording, shown above the
    // readings as the byte written (hex) and its eight lines.
    void setWriteLog(const recording::WriteLog &writes);
    // Rows were added: taken in with the next display frame; removed
    // (emptied): at once.
    void rowsArrived();
    // The whole recording in view; a running one stays so as it grows.
    void fitAll();

    // The time at the left and the right edge of the lanes, in ms.
    [[nodiscard]] double fromMs() const { return m_fromMs; }
    [[nodiscard]] double toMs() const;
    [[nodiscard]] QStringList laneNames() const;
    // The time at the cursor and each lane's value there ("1", "0", a count,
    // or "" where the lane has none); empty without a cursor.
    [[nodiscard]] QString cursorTime() const;
    [[nodiscard]] QStringList cursorLevels() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Line: a recorded line; Count: the ACK count; Written: a data line as
    // written; Bus: the byte written.
    enum class Kind { Line, Count, Written, Bus };
    struct Lane {
        QString name;
        Kind kind;
        int line = 0; // the bit of recording::LineLevels for a Line or Written lane
    };
    // All: the whole recording in view. Follow: the scale kept, the end at
    // the right edge. Free: where the user put it.
    enum class Mode { All, Follow, Free };

    void takeRows();
    void updateLanes();
    // The names' width and the lanes' height, for the lanes and the font.
    void measure();
    [[nodiscard]] double lastMs() const;
    [[nodiscard]] int namesWidth() const;
    [[nodiscard]] int laneTop(int lane) const;
    [[nodiscard]] int laneHeight() const;
    [[nodiscard]] int axisHeight() const;
    [[nodiscard]] int plotWidth() const;
    [[nodiscard]] double msAt(double x) const;
    [[nodiscard]] double xAt(double ms) const;
    // Puts the view at fromMs with msPerPixel, kept within the recording.
    void setView(double fromMs, double msPerPixel);
    void zoom(double factor, double x);
    void scrollBy(double pixels);
    void fitRange();
    [[nodiscard]] double zoomAnchorX() const;
    // The row of `summary` whose reading holds at `time` (in its unit), if any.
    [[nodiscard]] static std::optional<std::size_t> rowAt(const recording::LevelSummary &summary, double time,
                                                          bool lastHolds = false);

    void paintAxis(QPainter &painter, const QRect &area) const;
    void paintLanes(QPainter &painter, int fromColumn, int toColumn) const;
    void paintCursor(QPainter &painter) const;

    const recording::SampleSource *m_source = nullptr;
    std::optional<recording::LevelSummary> m_summary;
    // The writes as rows with times in µs, and their summary.
    std::optional<recording::WriteLogSource> m_writeSource;
    std::optional<recording::LevelSummary> m_writeSummary;
    recording::Columns m_columns;
    std::vector<Lane> m_lanes;
    int m_namesWidth = 0;
    int m_lineHeight = 0;
    QTimer m_frame;
    Mode m_mode = Mode::All;
    double m_fromMs = 0;
    double m_msPerPixel = 1;
    std::optional<int> m_cursorX;
    std::optional<QPoint> m_dragFrom;
    double m_dragFromMs = 0;
};

} // namespace forms
