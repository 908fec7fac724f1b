// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The timing diagram in a window of its own, for a recording or a capture
// too long to read in the input window's tab: it starts at about two thirds
// of the screen's free area (taller where that lets all lanes fit), may be
// sized at will, and opens again at the size and place the user gave it,
// kept in the user's configuration and always wholly on the screen.
#pragma once

#include "forms/diagram/timing_diagram.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QWidget>

namespace forms {

class DiagramWindow : public QWidget {
    Q_OBJECT

public:
    explicit DiagramWindow(QWidget *parent = nullptr);

    // Shows `source` with the data register's `writes` and the stretches
    // without a reading (`gaps`), all of which stay the caller's while the
    // window shows them, and brings the window up.
    void open(const recording::SampleSource &source, const recording::WriteLog *writes = nullptr,
              const recording::GapList *gaps = nullptr);
    // Rows were added to the source.
    void rowsArrived() { m_diagram->rowsArrived(); }
    [[nodiscard]] TimingDiagram &diagram() { return *m_diagram; }
    // A button of the window's user, in the row below the diagram, after "Alles".
    void addButton(QAbstractButton *button);

private:
    void place();

    TimingDiagram *m_diagram;
    QHBoxLayout *m_buttons;
    bool m_placed = false;
};

} // namespace forms
