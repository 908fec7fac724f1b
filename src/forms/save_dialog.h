// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The dialog that chooses the file a recording is saved to: an .xlsx workbook,
// a .csv file or a .vcd signal dump, by the suffix of the name (the chosen
// filter's suffix when the name has none). An existing .xlsx or .vcd is
// replaced only after the dialog's question; an existing .csv is not
// questioned, since saving appends to it.
// A recording longer than an .xlsx sheet holds is offered as .csv: the dialog
// opens with the .csv filter, and an .xlsx name asks whether to save it as
// .csv under the same name instead.
// A name that the save would refuse for what it is (another user's link in a
// shared folder, a link to nothing, a device) is refused in the dialog with
// its reason, so that the user chooses another one.
#pragma once

#include <QFileDialog>
#include <QTranslator>
#include <cstddef>

namespace forms {

// Qt's own texts in a file dialog (its buttons, its question before
// replacing a file) in German while this lives, where Qt's translations are
// installed.
class GermanQtTexts {
public:
    GermanQtTexts();
    GermanQtTexts(const GermanQtTexts &) = delete;
    GermanQtTexts &operator=(const GermanQtTexts &) = delete;
    ~GermanQtTexts();

private:
    QTranslator m_translator;
    bool m_installed = false;
};

// Whether a save to `path` would be refused for what the name is (a link
// another user planted, a link to nothing, a device); says why in a box, so
// that the user picks another name before anything is asked or written.
[[nodiscard]] bool refusedName(const QString &path);

class SaveDialog : public QFileDialog {
    Q_OBJECT

public:
    // For a recording of `rows` rows.
    explicit SaveDialog(std::size_t rows, QWidget *parent = nullptr);

    // Shows the dialog; the chosen path, or an empty one when cancelled.
    [[nodiscard]] static QString ask(QWidget *parent, std::size_t rows);

protected:
    void accept() override;

private:
    void FilterChange(const QString &filter);

    std::size_t m_rows;
    QString m_instead; // the .csv name the user took in place of an .xlsx one
};

} // namespace forms
