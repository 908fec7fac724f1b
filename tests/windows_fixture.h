// Both windows on a recording port, as the entry creates them, with the output
// window shown and active.
#pragma once

#include "forms/velkan2_unit.h"
#include "forms/velkan_unit.h"
#include "message_box_watcher.h"
#include "port/port.h"
#include "recording_port.h"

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
