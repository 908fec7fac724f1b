// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The dialog that chooses the file a recording is saved to: an .xlsx workbook,
// a .csv file or a .vcd signal dump, by the suffix of the name (the chosen
// filter's suffix when the name has none). An existing .xlsx or .vcd is
// replaced only after the dialog's question; an existing .csv is not
// questioned, since saving appends to it.
#pragma once

#include <QFileDialog>

namespace forms {

class SaveDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit SaveDialog(QWidget *parent = nullptr);

    // Shows the dialog; the chosen path, or an empty one when cancelled.
    [[nodiscard]] static QString ask(QWidget *parent);

protected:
    void accept() override;

private:
    void FilterChange(const QString &filter);
};

} // namespace forms
