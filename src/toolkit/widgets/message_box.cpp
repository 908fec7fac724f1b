// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The information and error boxes.
#include "toolkit/widgets/message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace toolkit {

namespace {

// Room in a title bar beside its caption: the window manager's icon and three
// buttons with their spacing, and the frame's borders.
constexpr int kTitleBarRoom = 4 * 24 + 24;
// Title bars often use a larger or wider face than the box's own text.
constexpr double kCaptionFaceAllowance = 1.25;

// A box sizes itself to its text and buttons, so one with a short or empty text
// would cut its caption to a letter or two. It is made at least as wide as the
// caption needs in the title bar.
void widenForCaption(QMessageBox &box)
{
    QFont face = box.font();
    face.setBold(true);
    const int caption = QFontMetrics(face).horizontalAdvance(box.windowTitle());
    const int needed = static_cast<int>(caption * kCaptionFaceAllowance) + kTitleBarRoom;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// A box wraps its text at spaces only, and grows up to the screen's width for
// a longer word (a file name of 255 bytes, a path) before it breaks it
// anywhere. A zero-width space every few characters of such a word lets it
// wrap at the box's usual width instead.
QString breakable(const QString &text)
{
    constexpr qsizetype kLongWord = 40;
    constexpr qsizetype kPiece = 20;
    QString out;
    out.reserve(text.size() + text.size() / kPiece);
    qsizetype word = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        word = c.isSpace() ? 0 : word + 1;
        out += c;
        // Never inside a surrogate pair or before a combining mark.
        const bool joined = i + 1 < text.size() && (c.isHighSurrogate() || text[i + 1].isMark());
        if (word >= kLongWord && word % kPiece == 0 && !joined && i + 1 < text.size() && !text[i + 1].isSpace())
            out += QChar(0x200B);
    }
    return out;
}

void show(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QString lines = breakable(text);
    lines.replace(u'\r', u'\n');
    QMessageBox box(icon, caption, lines, QMessageBox::Ok);
    switch (icon) {
    case QMessageBox::Critical:
        box.setObjectName(QStringLiteral("errorBox"));
        break;
    case QMessageBox::Warning:
        box.setObjectName(QStringLiteral("warningBox"));
        break;
    default:
        box.setObjectName(QStringLiteral("informationBox"));
        break;
    }
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    widenForCaption(box);
    box.exec();
}

} // namespace

void showInformation(const QString &caption, const QString &text)
{
    show(QMessageBox::Information, caption, text);
}

void showWarning(const QString &caption, const QString &text)
{
    show(QMessageBox::Warning, caption, text);
}

void showError(const QString &caption, const QString &text)
{
    show(QMessageBox::Critical, caption, text);
}

Answer ask(const QString &caption, const QString &text, bool withCancel, Answer byDefault)
{
    QString lines = text;
    lines.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::Question, caption, lines, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("questionBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton *yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    QPushButton *cancel =
        withCancel ? box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(byDefault == Answer::Yes ? yes : byDefault == Answer::No || !cancel ? no : cancel);
    box.setEscapeButton(cancel ? cancel : no);
    widenForCaption(box);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no || !cancel)
        return Answer::No;
    return Answer::Cancel;
}

int choose(const QString &caption, const QString &text, const QStringList &buttons)
{
    QString lines = breakable(text);
    lines.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::Question, caption, lines, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("choiceBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QList<QPushButton *> added;
    for (const QString &button : buttons)
        added << box.addButton(button, QMessageBox::ActionRole);
    if (!added.isEmpty())
        box.setDefaultButton(added.constFirst());
    // Escape and the window's close answer none of them: a box that refused
    // to close would also hold up the tool's end (a signal, the session).
    QPushButton *none = box.addButton(QMessageBox::Cancel);
    none->hide();
    box.setEscapeButton(none);
    widenForCaption(box);
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}

} // namespace toolkit
