// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Both windows on a recording port, as the entry creates them, with the output
// window shown and active, at the first start unless told otherwise. `ui` and `ui2` hold the controls the tests use,
// found by their objectNames.
#pragma once

#include "forms/runs.h"
#include "forms/shell.h"
#include "message_box_watcher.h"
#include "port/port.h"
#include "recording_port.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/progress_bar.h"
#include "toolkit/widgets/radio_group.h"
#include "toolkit/widgets/scroll_bar.h"
#include "toolkit/widgets/spin_edit.h"
#include "toolkit/time/timer.h"
#include "widgets.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QStringList>
#include <QTest>
#include <array>

// The output window's controls.
struct OutputControls {
    explicit OutputControls(const QObject &form) : form(form) {}

    const QObject &form;
    toolkit::SpinEdit *Ed_Eingabe = child<toolkit::SpinEdit>(form, "Ed_Eingabe");
    toolkit::Button *Btn_Alles_an = child<toolkit::Button>(form, "Btn_Alles_an");
    toolkit::Button *Btn_Alles_aus = child<toolkit::Button>(form, "Btn_Alles_aus");
    toolkit::RadioGroup *RadioGroup1 = child<toolkit::RadioGroup>(form, "RadioGroup1");
    toolkit::RadioGroup *RadioGroup2 = child<toolkit::RadioGroup>(form, "RadioGroup2");
    toolkit::ProgressBar *ProgressBar1 = child<toolkit::ProgressBar>(form, "ProgressBar1");
    toolkit::Button *Btn_Stop = child<toolkit::Button>(form, "Btn_Stop");
    toolkit::Button *Btn_weiter = child<toolkit::Button>(form, "Btn_weiter");
    toolkit::Button *Btn_abbrechen = child<toolkit::Button>(form, "Btn_abbrechen");
    toolkit::ScrollBar *ScrollBar1 = child<toolkit::ScrollBar>(form, "ScrollBar1");
    toolkit::Label *Label1 = child<toolkit::Label>(form, "Label1");
    toolkit::Label *Label3 = child<toolkit::Label>(form, "Label3");
    toolkit::Label *Label4 = child<toolkit::Label>(form, "Label4");
    toolkit::Label *Label5 = child<toolkit::Label>(form, "Label5");
    QWidget *centralwidget = child<QWidget>(form, "centralwidget");
    QMenu *Velkan = child<QMenu>(form, "Velkan");
    QAction *Eingabe1 = child<QAction>(form, "Eingabe1");
    QAction *Ausgabe1 = child<QAction>(form, "Ausgabe1");
    QAction *Programmhilfe1 = child<QAction>(form, "Programmhilfe1");
};

// The input window's menu.
struct InputControls {
    explicit InputControls(const QObject &form) : form(form) {}

    const QObject &form;
    QMenu *Velkan = child<QMenu>(form, "Velkan");
    QAction *Eingabe1 = child<QAction>(form, "Eingabe1");
    QAction *Ausgabe1 = child<QAction>(form, "Ausgabe1");
};

// Timer1 … Timer7 of the output window, in that order.
[[nodiscard]] inline std::array<toolkit::Timer *, forms::kTimerCount> timersOf(const QObject &form)
{
    std::array<toolkit::Timer *, forms::kTimerCount> timers{};
    for (std::size_t i = 0; i < timers.size(); ++i)
        timers[i] = child<toolkit::Timer>(form, QStringLiteral("Timer%1").arg(i + 1).toLatin1().constData());
    return timers;
}

// The windows as at the first start (no frame kept from an earlier test), or
// as at a restart, with what the windows kept before.
enum class Start { First, Again };

struct ForgottenFrames {
    explicit ForgottenFrames(Start start)
    {
        if (start == Start::First)
            QSettings(QStringLiteral("velkan"), QStringLiteral("velkan")).clear();
    }
};

struct Windows {
    ForgottenFrames frames;
    RecordingPort port;
    port::ScopedBackend installed{port};
    MessageBoxWatcher boxes;
    forms::Shell shell;
    TForm1 &form1 = shell.form1();
    TForm2 &form2 = shell.form2();
    OutputControls ui{form1};
    InputControls ui2{form2};
    std::array<toolkit::Timer *, forms::kTimerCount> timers = timersOf(form1);

    explicit Windows(Start start = Start::First) : frames(start) { form1.show(); }

    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&form1); }
};

// What differs from the idle window: no timer, no selection, the value
// controls enabled, the run controls hidden, bar and field at rest.
inline QStringList idleProblems(Windows &w)
{
    QStringList problems;
    for (toolkit::Timer *timer : w.timers)
        if (timer->enabled())
            problems << timer->objectName() + QStringLiteral(" enabled");
    for (QWidget *enabled : std::initializer_list<QWidget *>{w.ui.Ed_Eingabe, w.ui.Btn_Alles_an,
                                                             w.ui.Btn_Alles_aus, w.ui.RadioGroup1,
                                                             w.ui.RadioGroup2})
        if (!enabled->isEnabled())
            problems << enabled->objectName() + QStringLiteral(" disabled");
    for (QWidget *hidden : std::initializer_list<QWidget *>{w.ui.Btn_Stop, w.ui.Btn_weiter,
                                                            w.ui.Btn_abbrechen, w.ui.ScrollBar1,
                                                            w.ui.Label3, w.ui.Label4})
        if (!hidden->isHidden())
            problems << hidden->objectName() + QStringLiteral(" shown");
    if (w.ui.RadioGroup1->itemIndex() != -1)
        problems << QStringLiteral("a run is still selected");
    if (w.ui.ScrollBar1->position() != 6)
        problems << QStringLiteral("speed bar at %1").arg(w.ui.ScrollBar1->position());
    if (w.ui.ProgressBar1->position() != 0)
        problems << QStringLiteral("value bar at %1").arg(w.ui.ProgressBar1->position());
    if (w.ui.Ed_Eingabe->text() != u"0")
        problems << QStringLiteral("field shows ") + w.ui.Ed_Eingabe->text();
    return problems;
}
