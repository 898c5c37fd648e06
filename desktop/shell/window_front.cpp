// The window's side of a download session.
#include "desktop/shell/window_front.h"

#include "core/engine/engine_hooks.h"
#include "core/project/prompt.h"
#include "core/resources/string_table.h"
#include "core/session/download_session.h"
#include "desktop/shell/app_services.h"
#include "desktop/shell/dialogs/countdown_dlg.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"
#include "desktop/shell/window_observer.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// How often an open question looks whether the download that asked it has stopped.
constexpr int kWithdrawnPollMs = 200;

} // namespace

void CVQWindowFront::PrepareRun(CVQDownloadSession& session) const {
    session.SetCommandLine(m_app.CommandLine());
    session.SetScheduledRun(m_app.ScheduledRun());
}

// The control thread asks; the question goes to the window's thread, and the control thread
// waits for its answer or for the stop, whichever comes first.
bool CVQWindowFront::Countdown(int seconds, const std::string& text, const CVQStopSignal& stop) {
    auto prompt = std::make_shared<CVQPrompt>();
    const QString shown = QString::fromStdString(text);
    QMetaObject::invokeMethod(
        &m_frame.Window(),
        [this, prompt, seconds, shown] { ShowCountdown(prompt, seconds, shown); },
        Qt::QueuedConnection);
    return prompt->Wait(stop);
}

bool CVQWindowFront::ConfirmOutdated(const CVQOutdatedQuestion& question,
                                     const CVQStopSignal& stop) {
    // A run nobody watches (the command line's, the scheduler's) must not wait for an answer:
    // the files stay, and the log says why.
    if (question.unattended)
        return false;
    auto prompt = std::make_shared<CVQPrompt>();
    const QString text = QString::fromStdString(question.text);
    QMetaObject::invokeMethod(
        &m_frame.Window(), [this, prompt, text] { AskOutdated(prompt, text); },
        Qt::QueuedConnection);
    return prompt->Wait(stop);
}

// Nobody is there to close a message of an unattended start: the status bar says it.
void CVQWindowFront::Refused(const std::string& text, bool unattended) {
    if (unattended)
        m_frame.Observer().StatusText(text);
    else
        m_frame.Observer().ShowMessage(text, VQIcon::Stop);
}

bool CVQWindowFront::FollowUpCountdown(int seconds, const std::string& text) {
    return m_app.RunCountdown(seconds, QString::fromStdString(text));
}

void CVQWindowFront::SaveOptions() {
    m_frame.RecordWindowState();
    m_app.SaveOptions();
}

void CVQWindowFront::CloseProgram() {
    QTimer::singleShot(0, &m_frame.Window(), &QWidget::close);
}

void CVQWindowFront::ShowCountdown(const std::shared_ptr<CVQPrompt>& prompt, int seconds,
                                   const QString& text) {
    if (prompt->Withdrawn())
        return;
    auto* dialog = new CVQCountdownDlg(seconds, text, &m_frame.Window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetWithdrawnCheck([prompt] { return prompt->Withdrawn(); });
    QObject::connect(dialog, &QDialog::finished, dialog, [prompt, dialog](int result) {
        if (!dialog->WasWithdrawn())
            prompt->Answer(result == QDialog::Accepted);
    });
    dialog->show();
}

void CVQWindowFront::AskOutdated(const std::shared_ptr<CVQPrompt>& prompt, const QString& text) {
    if (prompt->Withdrawn())
        return;
    QMessageBox* box = vq::MakeMessageBox(&m_frame.Window(), text, QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(vq::UiText(IDS_PROGRAM_NAME));
    QObject::connect(box, &QDialog::finished, box, [prompt, box](int) {
        prompt->Answer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    auto* withdrawn = new QTimer(box);
    QObject::connect(withdrawn, &QTimer::timeout, box, [prompt, box] {
        if (prompt->Withdrawn())
            box->reject();
    });
    withdrawn->start(kWithdrawnPollMs);
    box->show();
}
