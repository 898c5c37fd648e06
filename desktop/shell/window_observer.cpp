// The window's observer of the open project.
#include "desktop/shell/window_observer.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/download_type_dlg.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QThread>

namespace {

// Maps the project's icons to the box's; any value outside the four cases gives a box with no
// icon.
QMessageBox::Icon BoxIcon(VQIcon icon) {
    switch (icon) {
    case VQIcon::Information:
        return QMessageBox::Information;
    case VQIcon::Question:
        return QMessageBox::Question;
    case VQIcon::Warning:
        return QMessageBox::Warning;
    case VQIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void CVQWindowObserver::ShowMessage(const std::string& text, VQIcon icon) {
    // Work on a thread of its own (an export) reports through here too: the box goes to the
    // window's thread, and the worker does not wait for it.
    if (QThread::currentThread() != m_window->thread()) {
        // The text is copied into the lambda because ShowMessage returns before the queued box
        // runs, after the caller's string may be gone.
        QMetaObject::invokeMethod(
            m_window,
            [window = m_window, shown = QString::fromStdString(text), icon] {
                vq::MessageBox(window, shown, BoxIcon(icon));
            },
            Qt::QueuedConnection);
        return;
    }
    vq::MessageBox(m_window, QString::fromStdString(text), BoxIcon(icon));
}

// Asking across threads calls Ask again on the window's thread, which then takes the direct path
// below.
VQAnswer CVQWindowObserver::Ask(const std::string& text, bool withCancel, VQAnswer preselected) {
    // An export's thread asks too (a file the handheld app refused): the question is put on the
    // window's thread and the worker waits for the answer.
    if (QThread::currentThread() != m_window->thread()) {
        // Stays No if the queued call never runs; capturing by reference works only because the
        // blocking connection keeps this frame alive until the answer is set.
        VQAnswer answer = VQAnswer::No;
        QMetaObject::invokeMethod(
            m_window, [&] { answer = Ask(text, withCancel, preselected); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    // Yes and No preset their buttons; any other answer presets Cancel.
    const QMessageBox::StandardButton preset = preselected == VQAnswer::Yes  ? QMessageBox::Yes
                                               : preselected == VQAnswer::No ? QMessageBox::No
                                                                             : QMessageBox::Cancel;
    switch (vq::MessageBox(m_window, QString::fromStdString(text), QMessageBox::Question, buttons,
                           preset)) {
    case QMessageBox::Yes:
        return VQAnswer::Yes;
    case QMessageBox::No:
        return VQAnswer::No;
    // Any other result, such as the box closed with Escape, counts as Cancel when Cancel was
    // offered and as No otherwise.
    default:
        return withCancel ? VQAnswer::Cancel : VQAnswer::No;
    }
}

// path is both the suggested name and the result: it is replaced only when the user chooses a
// file, and an empty choice (the dialog cancelled) leaves it and returns false.
bool CVQWindowObserver::ChooseSavePath(std::string& path) {
    const QString chosen =
        QFileDialog::getSaveFileName(m_window, vq::UiText(IDS_SAVE_PROJECT_TITLE),
                                     QString::fromStdString(path), vq::UiText(IDS_FILTER_PROJECT));
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

int CVQWindowObserver::ChooseDownloadType(int offered, int preselected) {
    CVQDownloadTypeDlg dialog(offered, preselected, m_window);
    // 0 when the dialog is cancelled, else whatever the dialog reports as chosen.
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : 0;
}

// Shows nothing without a visible, non-minimized window; the wait cursor is then not set either,
// which keeps EndWait's restore paired with it.
void CVQWindowObserver::BeginWait(const std::string& text) {
    if (!m_window || !m_window->isVisible() || m_window->isMinimized())
        return;
    delete m_wait;
    auto* label = new QLabel(QString::fromStdString(text), m_window, Qt::Tool);
    label->setMargin(16);
    label->show();
    m_wait = label;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paints the label and cursor before the caller's long work begins on this thread, while
    // clicks and keys stay queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CVQWindowObserver::EndWait() {
    // Nothing to undo when BeginWait showed no label, so the cursor is restored only when it was
    // set.
    if (!m_wait)
        return;
    delete m_wait;
    m_wait = nullptr;
    QApplication::restoreOverrideCursor();
}

void CVQWindowObserver::AddToRecentFiles(const std::string& path) {
    // Without a handler the path is dropped.
    if (m_recent)
        m_recent(path);
}
