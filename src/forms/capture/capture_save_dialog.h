// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The dialog that chooses the file a capture is saved to: a .vcd signal dump,
// a .sr session for sigrok's programs or a .csv of its changes, by the
// suffix of the name (the chosen filter's suffix when the name has none). A
// name the save would refuse for what it is (another user's link in a
// shared folder, a link to nothing, a device) is refused in the dialog with
// its reason; an existing file is replaced only after the dialog's question.
#pragma once

#include "capture/capture_request.h"

#include <QFileDialog>
#include <optional>

namespace forms {

class CaptureSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit CaptureSaveDialog(QWidget *parent = nullptr);

    // Shows the dialog; the chosen path, or an empty one when cancelled.
    [[nodiscard]] static QString ask(QWidget *parent);
    // The file kind of a name by its suffix; nothing for another suffix.
    [[nodiscard]] static std::optional<capture::FileKind> kindOf(const QString &path);

protected:
    void accept() override;

private:
    void FilterChange(const QString &filter);
};

} // namespace forms
