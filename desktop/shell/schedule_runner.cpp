// The schedule in the window.
#include "desktop/shell/schedule_runner.h"

#include "core/engine/engine_options.h"
#include "core/project/doc.h"
#include "core/resources/string_ids.h"
#include "core/session/after_download.h"
#include "core/session/schedule.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/schedule_dlg.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ui_text.h"

#include <QCoreApplication>
#include <QStatusBar>

namespace {

constexpr int kTickMs = 1000;
constexpr int kMessageMs = 10000;

} // namespace

CVQScheduleRunner* CVQScheduleRunner::Install(CVQFrame& frame) {
    auto* runner = new CVQScheduleRunner(frame);
    frame.Commands().SetHandler(VQCommand::kSchedule, [runner] { runner->ShowDialog(); });
    runner->Restart();
    return runner;
}

CVQScheduleRunner::CVQScheduleRunner(CVQFrame& frame)
    : QObject(&frame.Window()), m_frame(frame), m_clock([] { return std::time(nullptr); }) {
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CVQScheduleRunner::Tick);
}

void CVQScheduleRunner::Restart() {
    if (!m_frame.Schedule().IsActive()) {
        m_timer.stop();
        return;
    }
    m_frame.Schedule().StartTimer(m_clock());
    m_timer.start();
}

void CVQScheduleRunner::Tick() {
    if (const std::optional<std::size_t> index = m_frame.Schedule().Tick(m_clock()))
        Fire(*index);
}

void CVQScheduleRunner::ShowDialog() {
    const CVQDoc* doc = m_frame.Host().Doc();
    CVQScheduleDlg dialog(m_frame.Schedule(), m_frame.Options().lastDir,
                          doc ? QString::fromStdString(doc->PathName()) : QString(),
                          &m_frame.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_frame.Schedule().CopyFrom(dialog.Schedule());
    Restart();
}

// Opens the entry's project in place of the open one (whose download stops and which is saved
// without a question) and starts its download as an unattended run.
void CVQScheduleRunner::Fire(std::size_t index) {
    const CVQScheduleEntry entry = m_frame.Schedule().Entries()[index];
    const QString path = QString::fromStdString(entry.file);
    CVQProjectHost& host = m_frame.Host();
    if (CVQDoc* doc = host.Doc())
        doc->SetSaveWithoutQuestion();
    if (host.DownloadRuns()) {
        host.Close();
        // The stopped run's end is taken in now, before the new run's flags are set.
        QCoreApplication::processEvents();
    }
    CVQScheduledRun& run = m_frame.ScheduledRun();
    run.inProgress = true;
    run.autoShutdown = entry.shutdown;
    run.autoDisconnect = entry.disconnect;
    run.entry = static_cast<int>(index);
    if (!host.Open(entry.file, CVQProjectHost::VQOpenMode::kQuiet)) {
        Abandon(vq::UiFormat(IDS_SCHEDULE_CANNOT_OPEN, path));
        return;
    }
    m_frame.AddToRecentProjects(path);
    CVQStartRequest request;
    request.unattended = true;
    request.scheduled = true;
    if (!host.StartDownload(request)) {
        Abandon(vq::UiFormat(IDS_SCHEDULE_NOT_STARTED, path));
        return;
    }
    m_frame.ShowStatus(vq::UiFormat(IDS_SCHEDULE_STARTED, path), kMessageMs);
}

// The entry is done without a download, and nothing that follows is taken for its run.
void CVQScheduleRunner::Abandon(const QString& message) {
    m_frame.ScheduledRun() = CVQScheduledRun();
    m_frame.Schedule().MarkDone();
    m_frame.ShowStatus(message, kMessageMs);
}
