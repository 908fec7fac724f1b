// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The modal message boxes: information (the tool's messages), warning (at
// start, a port that cannot be used) and error (the default exception handler). In their texts a single carriage return breaks the line; a long word (a file name) wraps
// within the box's usual width.
#pragma once

#include <QString>
#include <QStringList>

namespace toolkit {

// Caption, text, the information icon and one OK button; modal for all windows,
// while timers go on ticking behind it.
void showInformation(const QString &caption, const QString &text);

// The same with the warning icon.
void showWarning(const QString &caption, const QString &text);

// The same with the error icon.
void showError(const QString &caption, const QString &text);

enum class Answer { Yes, No, Cancel };

// A question with the buttons "Ja", "Nein" and, when `withCancel`, "Abbrechen"
// (Escape); "Ja" is the default (Return) unless `byDefault` says "Nein", as
// for a question whose "Ja" loses or drives something. Closing the box
// answers "Abbrechen", or "Nein" where there is no "Abbrechen".
[[nodiscard]] Answer ask(const QString &caption, const QString &text, bool withCancel,
                         Answer byDefault = Answer::Yes);

// A question with one button for each of `buttons`, the first the default;
// the index of the one chosen, or -1 where the box was closed without a
// choice (Escape, the window's close, the tool ending).
[[nodiscard]] int choose(const QString &caption, const QString &text, const QStringList &buttons);

} // namespace toolkit
