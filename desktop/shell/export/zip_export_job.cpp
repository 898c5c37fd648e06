// The ZIP export's thread and progress window.
#include "desktop/shell/export/zip_export_job.h"

#include "desktop/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// Interval of the timer that copies the thread's percent into the window.
constexpr int kShowEveryMs = 50;

// Filled on the export's thread, read by the window's timer.
class CVQSharedProgress : public CVQExportProgress {
public:
    // Called from the export's thread: keeps the latest percent and answers false once Cancel has
    // been asked.
    bool Continue(int percent) override {
        m_percent = percent;
        return !m_cancel;
    }
    int Percent() const { return m_percent; }
    void Cancel() { m_cancel = true; }
    bool Cancelled() const { return m_cancel; }

private:
    // Atomic because the export's thread writes these while the window's timer reads them.
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_cancel{false};
};

} // namespace

CVQZipExportJob::VQResult CVQZipExportJob::Run(CVQDoc& doc, const CVQZipExport& how,
                                               QWidget* parent) {
    QProgressDialog dialog(vq::UiText(IDS_EXPORTING), vq::UiText(IDS_BUTTON_CANCEL), 0, 100,
                           parent);
    dialog.setWindowTitle(vq::UiText(IDS_ZIP_EXPORT_TITLE));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumWidth(360);
    // Without these two, reaching 100 would hide or reset the window before the thread ends.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);

    CVQSharedProgress progress;
    QEventLoop loop;
    std::atomic<bool> written{false};
    // The thread takes the locals by reference, which holds only because join runs before they go
    // out of scope.
    std::thread worker([&] {
        written = vq::ExportToZip(doc, how, &progress);
        // Queued, so the quit waits in the loop's queue and still ends loop.exec() if the thread
        // finishes before the loop starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { progress.Cancel(); });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&] {
        if (dialog.wasCanceled())
            progress.Cancel();
        // The window stays up until the thread has ended, also after Cancel.
        if (!dialog.isVisible())
            dialog.show();
        dialog.setValue(progress.Percent());
    });
    timer.start(kShowEveryMs);
    dialog.show();
    loop.exec();
    worker.join();
    timer.stop();
    if (written)
        return VQResult::kWritten;
    // A failed export counts as cancelled only if Cancel was asked.
    return progress.Cancelled() ? VQResult::kCancelled : VQResult::kFailed;
}
