// Both windows on a recording port, as the entry creates them, with the output
// window shown and active.
#pragma once

#include "forms/velkan2_unit.h"
#include "forms/velkan_unit.h"
#include "message_box_watcher.h"
#include "port/port.h"
#include "recording_port.h"

#include <QRadioButton>
#include <QStringList>
#include <QTest>

struct Windows {
    RecordingPort port;
    port::ScopedBackend installed{port};
    MessageBoxWatcher boxes;
    TForm1 form1;
    TForm2 form2;
    Ui::TForm1 &ui = form1.ui;

    Windows() { form1.show(); }

    [[nodiscard]] bool ready() { return QTest::qWaitForWindowActive(&form1); }
};

// Chooses an item of a radio group with a click on its indicator, as a user does.
inline void chooseItem(toolkit::RadioGroup *group, int index)
{
    QRadioButton *item = group->button(index);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
}

// What differs from the idle window: no timer, no selection, the value
// controls enabled, the run controls hidden, bar and field at rest.
inline QStringList idleProblems(Windows &w)
{
    QStringList problems;
    for (toolkit::Timer *timer : {&w.form1.Timer1, &w.form1.Timer2, &w.form1.Timer3, &w.form1.Timer4,
                                  &w.form1.Timer5, &w.form1.Timer6, &w.form1.Timer7})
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
