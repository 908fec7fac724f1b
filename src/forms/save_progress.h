// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A small window beside the input window while a save runs: the rows written
// of all, the time left, and "Abbrechen". It is modeless, so that the input
// window stays in use, and its own window, so that the input window keeps
// its size.
#pragma once

#include <QDialog>
#include <chrono>
#include <cstddef>

class QLabel;
class QProgressBar;
class QPushButton;

namespace forms {

class SaveProgress : public QDialog {
    Q_OBJECT

public:
    explicit SaveProgress(QWidget *parent);

    // Shows (or brings up to date) `done` rows written of `all`, the save
    // running for `running`.
    void show(std::size_t done, std::size_t all, std::chrono::milliseconds running);

    // "Speichern: 1 234 567 von 3 000 000 Zeilen, noch 2 s"; the time left
    // once it can be told from the rows written so far.
    [[nodiscard]] static QString text(std::size_t done, std::size_t all, std::chrono::milliseconds running);

signals:
    // "Abbrechen" was pressed (or the window closed).
    void cancelled();

protected:
    void reject() override;

private:
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

} // namespace forms
