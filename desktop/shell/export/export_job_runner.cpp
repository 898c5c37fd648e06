// The export off the window's thread, and its progress window.
#include "desktop/shell/export/export_job_runner.h"

#include "core/export/export_job.h"
#include "core/export/zip_export.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/off_thread.h"
#include "desktop/shell/ui_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <mutex>

namespace {

constexpr int kShowEveryMs = 50;

// Filled on the export's thread, read by the window's timer.
class CVQSharedProgress : public CVQExportProgress {
public:
    bool Continue(int percent) override {
        m_percent = percent;
        return !m_cancel;
    }
    void Failed(const std::string& text) override {
        const std::lock_guard lock(m_failureLock);
        m_failure = text;
    }
    std::string Failure() const {
        const std::lock_guard lock(m_failureLock);
        return m_failure;
    }
    int Percent() const { return m_percent; }
    void Cancel() { m_cancel = true; }
    bool Cancelled() const { return m_cancel; }

private:
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_cancel{false};
    mutable std::mutex m_failureLock;
    std::string m_failure;
};

} // namespace

CVQExportJobRunner::VQResult
CVQExportJobRunner::Run(const std::function<bool(CVQExportProgress&)>& work, const QString& title,
                        QWidget* parent, std::string* failure) {
    QProgressDialog dialog(vq::UiText(IDS_EXPORTING), vq::UiText(IDS_BUTTON_CANCEL), 0, 100,
                           parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumWidth(360);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);

    CVQSharedProgress progress;
    bool finished = false;
    bool done = false;
    QObject waiting; // of this call alone: whatever happens to the windows, the result comes
    vq::RunOffThread(
        &waiting, [&] { return work(progress); },
        [&](bool result) {
            done = result;
            finished = true;
        });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { progress.Cancel(); });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled())
            progress.Cancel();
        if (!dialog.isVisible())
            dialog.show();
        dialog.setValue(progress.Percent());
    });
    timer.start(kShowEveryMs);
    dialog.show();
    // The work uses this frame's objects: nothing returns before it has ended. Events are taken
    // here rather than in an event loop of its own, which a request to quit would end at once.
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timer.stop();
    if (failure)
        *failure = progress.Failure();
    if (done)
        return VQResult::kDone;
    return progress.Cancelled() ? VQResult::kCancelled : VQResult::kFailed;
}

CVQExportJobRunner::VQResult CVQExportJobRunner::Run(CVQDoc& doc, const CVQExportRequest& request,
                                                     QWidget* parent, std::string* failure) {
    return Run(
        [&](CVQExportProgress& progress) { return CVQExportJob::Run(doc, request, &progress); },
        vq::UiText(IDS_EXPW_PROGRESS), parent, failure);
}
