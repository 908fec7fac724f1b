// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The recording as a timing diagram: one lane per recorded line over a time
// axis, drawn as a logic analyzer draws them. The lane names and the time
// axis stay in place; the lanes scroll under them where they do not all fit,
// and a bar under the lanes shows and moves the view's place in the whole
// recording. Ctrl and the wheel, + and - zoom around the mouse; the wheel
// scrolls the lanes (and zooms where they all fit); dragging and the arrow
// keys move in time, Pos1 and Ende go to the beginning and the end, "Alles"
// fits the whole recording; dragging with the right button zooms to the
// region dragged. A cursor line at the mouse shows the time and every lane's
// level there. A click sets marker 1, Shift and a click marker 2 (or the keys
// 1 and 2 at the mouse); Ctrl+→ and Ctrl+← move the marker last set to the
// next and the previous edge of the lane under the mouse or of the lane with
// the focus (↑ and ↓); the stretch between the markers is shown with its
// frequency; Entf removes them. Stretches without a reading are hatched.
//
// Each pixel column asks the level summary for its rows, so the drawing costs
// the same for ten rows and for millions. A running recording is taken in at
// most once per display frame, and only when rows arrived: a view that follows
// the end moves its picture and draws only the new columns.
#pragma once

#include "forms/diagram/lane_painter.h"
#include "forms/diagram/lanes.h"
#include "forms/diagram/time_view.h"
#include "recording/gap_list.h"
#include "recording/level_summary.h"
#include "recording/write_log_source.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QScrollBar;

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
    // The stretches without a reading, hatched over all lanes; the list stays
    // the caller's and is read at each paint.
    void setGaps(const recording::GapList &gaps);
    // Rows were added: taken in with the next display frame; removed
    // (emptied): at once.
    void rowsArrived();
    // The whole recording in view; a running one stays so as it grows.
    void fitAll();

    // The time at the left and the right edge of the lanes, in µs.
    [[nodiscard]] double fromUs() const { return m_view.fromUs(); }
    [[nodiscard]] double toUs() const { return m_view.toUs(); }
    // The lanes shown, in their order; all the recording has, shown or not.
    [[nodiscard]] QStringList laneNames() const;
    [[nodiscard]] QStringList allLaneNames() const;
    // Hides or shows the lane named `name`; the order stays the same. The
    // names' column offers the same as a menu (the right button there).
    void setLaneShown(const QString &name, bool shown);
    // The time at the cursor and each lane's value there ("1", "0", a count,
    // or "" where the lane has none); empty without a cursor.
    [[nodiscard]] QString cursorTime() const;
    [[nodiscard]] QStringList cursorLevels() const;
    // The two markers' times in µs (nullopt: not set), and the stretch
    // between them ("Δt = 1,25 ms  (800 Hz)"; empty without both).
    [[nodiscard]] std::optional<double> markerUs(int marker) const { return m_markers.at(std::size_t(marker)); }
    [[nodiscard]] QString measurement() const;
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
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A value's text is never wider than this: a stretch that begins this far
    // outside a strip may write into it.
    static constexpr int kTextReach = 120;
    // The cursor's readout stands within this distance of its line.
    static constexpr int kCursorReach = 200;

    void takeRows();
    // Follows the rows taken in with the fewest pixels drawn again.
    void redrawGrown(double lastBefore);
    void updateLanes();
    // The names' width and the lanes' height, for the lanes and the font.
    void measure();
    void placeBars();
    // The view moved: the time bar follows, the whole diagram is drawn again.
    void viewChanged();
    void placeTimeBar();
    [[nodiscard]] double lastUs() const;
    [[nodiscard]] double sampleUs(std::size_t row) const;
    [[nodiscard]] int namesWidth() const { return m_namesWidth; }
    [[nodiscard]] int laneHeight() const { return m_lineHeight; }
    [[nodiscard]] int axisHeight() const { return m_lineHeight; }
    [[nodiscard]] int laneTop(int lane) const;
    // The pixel rows of the lanes, below the axis and above the time bar.
    [[nodiscard]] QRect lanesArea() const;
    [[nodiscard]] int plotWidth() const;
    [[nodiscard]] double usAt(double x) const { return m_view.usAt(x - namesWidth()); }
    [[nodiscard]] double xAt(double us) const { return namesWidth() + m_view.xAt(us); }
    [[nodiscard]] double zoomAnchorX() const;
    void updateCursor(std::optional<int> x);
    void setMarker(int marker, double us);
    // Moves the marker last set to the next or the previous edge of the lane
    // under the mouse, or else of the lane with the focus.
    void jumpToEdge(bool forward);
    [[nodiscard]] std::optional<double> edgeFrom(const diagram::Lane &lane, double us, bool forward) const;
    [[nodiscard]] std::optional<int> laneAt(int y) const;
    void moveFocusLane(int by);
    // The places in the axis row that the cursor's and the markers' texts take.
    [[nodiscard]] std::vector<QRect> axisTexts() const;
    [[nodiscard]] QRect measurementBox() const;
    [[nodiscard]] QRect cursorBox(const QString &text, int top) const;
    // The row of `summary` whose reading holds at `time` (in its unit), if any.
    [[nodiscard]] static std::optional<std::size_t> rowAt(const recording::LevelSummary &summary, double time,
                                                          bool lastHolds = false);

    // What the columns fromColumn … toColumn (exclusive) hold, for every lane.
    struct Columns {
        int first = 0;
        std::vector<recording::LineLevels> read, written;
        std::vector<diagram::ColumnValue> counts, bytes;
    };
    [[nodiscard]] Columns columnsOf(int fromColumn, int toColumn) const;
    void paintNames(QPainter &painter) const;
    void paintAxis(QPainter &painter, const QRect &area) const;
    void paintLanes(QPainter &painter, int fromColumn, int toColumn) const;
    void paintGaps(QPainter &painter, const QRect &area) const;
    void paintCursor(QPainter &painter) const;
    void paintMarkers(QPainter &painter) const;

    const recording::SampleSource *m_source = nullptr;
    std::optional<recording::LevelSummary> m_summary;
    // The writes as rows with times in µs, and their summary.
    std::optional<recording::WriteLogSource> m_writeSource;
    std::optional<recording::LevelSummary> m_writeSummary;
    const recording::GapList *m_gaps = nullptr;
    recording::Columns m_columns;
    std::vector<diagram::Lane> m_allLanes;
    std::vector<diagram::Lane> m_lanes; // those shown
    QStringList m_hiddenLanes;
    diagram::TimeView m_view;
    QScrollBar *m_lanesBar;
    QScrollBar *m_timeBar;
    int m_namesWidth = 0;
    int m_lineHeight = 0;
    QTimer m_frame;
    std::optional<int> m_cursorX;
    std::optional<QPoint> m_dragFrom;
    double m_dragFromUs = 0;
    bool m_dragMoved = false;
    // A region dragged with the right button, to zoom to.
    std::optional<int> m_zoomFrom;
    int m_zoomTo = 0;
    std::array<std::optional<double>, 2> m_markers;
    int m_activeMarker = 0;
    int m_focusLane = 0;
    bool m_placingBar = false;
};

} // namespace forms
