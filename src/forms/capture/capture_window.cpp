// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "forms/capture/capture_window.h"

#include "capture/capture_command.h"
#include "capture/capture_journal.h"
#include "forms/capture/capture_save_dialog.h"
#include "recording/files/atomic_file.h"
#include "toolkit/process/application.h"
#include "toolkit/widgets/message_box.h"

#include <QCloseEvent>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace forms {

namespace {

const QString kCaption = QStringLiteral("Velkan Einlesen");
const QString kSave = QStringLiteral("&Speichern…");
const QString kQuestion = QStringLiteral("Die Schnellerfassung ist noch nicht gespeichert. Speichern?");
const QString kStays = QStringLiteral("\rDie Schnellerfassung bleibt im Fenster.");

// Every CaptureWindow that has been built and not yet destroyed: the constructor adds it and the
// destructor erases it, and confirmCapturesEnd walks this list.
std::vector<CaptureWindow *> &liveWindows()
{
    static std::vector<CaptureWindow *> windows;
    return windows;
}

} // namespace

CaptureWindow::CaptureWindow(QWidget *parent, std::unique_ptr<capture::CaptureResult> result,
                             std::unique_ptr<recording::JournalWriter> journal)
    : DiagramWindow(parent), m_result(std::move(result)), m_journal(std::move(journal))
{
    setObjectName(QStringLiteral("Erfassungsfenster"));
    // The window deletes itself once a close goes through, and its destructor then removes it from
    // liveWindows; openCaptureJournal keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Schnellerfassung %1")
                       .arg(capture::startedAt(*m_result).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
    auto *saveButton = new QPushButton(kSave, this);
    saveButton->setObjectName(QStringLiteral("Btn_Speichern"));
    addButton(saveButton);
    // The clicked handler drops save()'s result, so the user learns of any failure only from the
    // box that save shows.
    connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
    liveWindows().push_back(this);
    // The diagram gets pointers into m_result's writes and gaps, which live as long as the window
    // owns the result.
    open(*m_result, &m_result->writes(), &m_result->gaps());
}

CaptureWindow::~CaptureWindow() { std::erase(liveWindows(), this); }

QString CaptureWindow::journalPath() const { return m_journal ? m_journal->path() : QString(); }

bool CaptureWindow::save()
{
    const QString path = CaptureSaveDialog::ask(this);
    // A cancelled dialog gives false without trying a save, and the capture stays unsaved.
    return !path.isEmpty() && saveTo(path);
}

bool CaptureWindow::saveTo(const QString &path)
{
    // The kind is checked again here because saveTo can be called with any path, not only with one
    // that came through the dialog.
    const auto kind = CaptureSaveDialog::kindOf(path);
    if (!kind) {
        toolkit::showError(toolkit::Application::title(),
                           QStringLiteral("„%1“: bitte einen Namen mit .vcd, .sr oder .csv wählen.").arg(path));
        return false;
    }
    try {
        capture::saveResult(*m_result, capture::Request{m_result->settings(), path.toStdString(), *kind});
    } catch (const recording::SaveError &error) {
        toolkit::showError(toolkit::Application::title(), error.message() + kStays);
        return false;
    }
    finish();
    return true;
}

void CaptureWindow::finish()
{
    // m_done is set even without a journal, so confirmEnd no longer asks for this window.
    m_done = true;
    if (m_journal)
        m_journal->remove();
    // The reset comes after remove, so journalPath() is empty from here on.
    m_journal.reset();
}

bool CaptureWindow::confirmEnd()
{
    if (m_done)
        return true;
    // The window is raised first, because at the tool's end several windows ask in turn and the
    // user should see the one in question.
    raise();
    switch (toolkit::ask(kCaption, kQuestion, true)) {
    case toolkit::Answer::Yes:
        // If the user cancels the file dialog, save() returns false and the window stays open.
        return save();
    case toolkit::Answer::No:
        finish(); // given up
        return true;
    case toolkit::Answer::Cancel:
        break;
    }
    return false;
}

void CaptureWindow::closeEvent(QCloseEvent *event)
{
    if (!confirmEnd()) {
        event->ignore();
        return;
    }
    DiagramWindow::closeEvent(event);
}

bool confirmCapturesEnd()
{
    // A copy is walked, so a window created or destroyed during a question's event loop does not
    // change the vector being iterated; all_of stops at the first false, and the windows after it
    // are not asked.
    const std::vector<CaptureWindow *> windows = liveWindows();
    return std::all_of(windows.begin(), windows.end(), [](CaptureWindow *window) { return window->confirmEnd(); });
}

bool openCaptureJournal(QWidget *parent, const QString &path)
{
    std::unique_ptr<capture::CaptureResult> result;
    std::unique_ptr<recording::JournalWriter> journal;
    try {
        // The journal is read before it is adopted, so a journal that cannot be read is not taken
        // over.
        result = capture::readCaptureJournal(path);
        // Held, so that no other run of the tool offers it meanwhile.
        journal = recording::JournalWriter::adopt(path).writer;
    } catch (const recording::JournalError &error) {
        toolkit::showError(kCaption, error.message());
        return false;
    }
    // The parent and WA_DeleteOnClose look after the window's lifetime.
    new CaptureWindow(parent, std::move(result), std::move(journal));
    return true;
}

} // namespace forms
