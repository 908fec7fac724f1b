// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A model of the value field's promises, kept beside the real output window by
// the random-sequence test: which texts the field goes through for an edit, a
// spin step or a focus move, and what each text must bring (the writes, the
// bar, the status, the error boxes). Numbers are read by the plain reference,
// not by the toolkit.
#pragma once

#include "number_reference.h"
#include "toolkit/widgets/spin_edit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace field_model {

using Writes = QList<std::int32_t>;

constexpr int kMaxLength = 3;

[[nodiscard]] inline std::optional<std::int32_t> numberIn(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return reference::wholeNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// A spin step: from the number in the text (0 where there is none), limited to 0..255.
[[nodiscard]] inline QString stepped(const QString &text, int by)
{
    const long long from = numberIn(text).value_or(0);
    return QString::number(std::clamp(from + by, 0LL, 255LL));
}

// The text after the focus left the field for another control of the window: a
// number outside 0..255 becomes the nearer limit; anything else stays as written.
[[nodiscard]] inline QString leftBehind(const QString &text)
{
    const auto number = numberIn(text);
    if (!number || (*number >= 0 && *number <= 255))
        return text;
    return QString::number(std::clamp(*number, 0, 255));
}

// The texts the field goes through when the user edits it to `text`: an
// emptied field puts "0" into itself at once. An edit that leaves the same
// text (a digit typed over itself) is still an edit.
[[nodiscard]] inline QStringList edited(const QString &text)
{
    return text.isEmpty() ? QStringList{QString(), QStringLiteral("0")} : QStringList{text};
}

[[nodiscard]] inline QStringList edited(const std::optional<QString> &text)
{
    return text ? edited(*text) : QStringList{};
}

// The texts the field goes through when the tool assigns `text`: none when it
// holds that text already.
[[nodiscard]] inline QStringList assigned(const QString &before, const QString &text)
{
    return text == before ? QStringList{} : QStringList{text};
}

// The field's text and where its cursor and selection stand, and what an edit
// makes of them; nothing where the edit changes nothing.
struct Edit {
    QString text;
    int cursor = 0;
    int selectionStart = -1; // -1: nothing selected
    int selectionLength = 0;

    explicit Edit(const toolkit::SpinEdit &field)
        : text(field.text()), cursor(field.cursorPosition()), selectionStart(field.selectionStart()),
          selectionLength(field.selectionLength())
    {
    }

    [[nodiscard]] bool hasSelection() const { return selectionStart >= 0; }

    // Typing or pasting `inserted`: the selection goes, then as much as fits in
    // the field's three characters goes in at the cursor.
    [[nodiscard]] std::optional<QString> inserting(const QString &inserted) const
    {
        auto [rest, at] = withoutSelection();
        const QString fitting = inserted.left(kMaxLength - rest.size());
        if (!hasSelection() && fitting.isEmpty())
            return std::nullopt;
        return rest.left(at) + fitting + rest.mid(at);
    }

    // Backspace (`forward` false) or Delete: the selection, or one character.
    [[nodiscard]] std::optional<QString> erasing(bool forward) const
    {
        if (hasSelection())
            return withoutSelection().first;
        if (forward ? cursor >= text.size() : cursor == 0)
            return std::nullopt;
        QString rest = text;
        rest.remove(forward ? cursor : cursor - 1, 1);
        return rest;
    }

private:
    [[nodiscard]] std::pair<QString, int> withoutSelection() const
    {
        if (!hasSelection())
            return {text, cursor};
        return {text.left(selectionStart) + text.mid(selectionStart + selectionLength), selectionStart};
    }
};

// What the window promises: each text the field takes that is a number n
// writes n, sets the bar to n within 0..255 and shows n & 255 as the status;
// a text that is no number brings its error box and changes nothing; an
// emptied field writes 0 twice (its own "0", then the edit going on with it);
// "Alles an" and "Alles aus" set the port and the status alone.
struct Model {
    int bar = 0;
    int registerValue = 0;
    Writes writes;          // due in the current event
    QStringList errorTexts; // due in the current event

    void startEvent()
    {
        writes.clear();
        errorTexts.clear();
    }

    // `texts` as the field took them in order, an emptied field's "" before its "0".
    void fieldTook(const QStringList &texts)
    {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (texts[i].isEmpty() && i + 1 < texts.size()) {
                took(texts[++i]);
                took(texts[i]);
            } else {
                took(texts[i]);
            }
        }
    }

    void portSet(std::int32_t value)
    {
        writes.append(value);
        registerValue = value & 0xFF;
    }

private:
    void took(const QString &text)
    {
        if (const auto number = numberIn(text)) {
            bar = std::clamp(*number, 0, 255);
            portSet(*number);
        } else {
            errorTexts.append(QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(text));
        }
    }
};

} // namespace field_model
