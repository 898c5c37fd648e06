// The schedule in the window.
#include "desktop/shell/schedule_runner.h"

#include "desktop/engine/engine_options.h"
#include "desktop/project/doc.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/app.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/schedule_dlg.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/ui_text.h"

#include <QCoreApplication>
#include <QStatusBar>

namespace {

constexpr int kTickMs = 1000;
constexpr int kMessageMs = 10000;

} // namespace

CVQScheduleRunner* CVQScheduleRunner::Install(CVQMainFrame& frame, CVQApp& app) {
    auto* runner = new CVQScheduleRunner(frame, app);
    frame.Commands().SetHandler(VQCommand::kSchedule, [runner] { runner->ShowDialog(); });
    runner->Restart();
    return runner;
}

CVQScheduleRunner::CVQScheduleRunner(CVQMainFrame& frame, CVQApp& app)
    : QObject(&frame), m_frame(frame), m_app(app), m_clock([] { return std::time(nullptr); }) {
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CVQScheduleRunner::Tick);
}

void CVQScheduleRunner::Restart() {
    if (!m_app.Schedule().IsActive()) {
        m_timer.stop();
        return;
    }
    m_app.Schedule().StartTimer(m_clock());
    m_timer.start();
}

void CVQScheduleRunner::Tick() {
    if (const std::optional<std::size_t> index = m_app.Schedule().Tick(m_clock()))
        Fire(*index);
}

void CVQScheduleRunner::ShowDialog() {
    const CVQDoc* doc = m_frame.Host().Doc();
    CVQScheduleDlg dialog(m_app.Schedule(), m_app.Options().lastDir,
                          doc ? QString::fromStdString(doc->PathName()) : QString(), &m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_app.Schedule().CopyFrom(dialog.Schedule());
    Restart();
}

// Opens the entry's project in place of the open one (whose download stops and which is saved
// without a question) and starts its download as an unattended run.
void CVQScheduleRunner::Fire(std::size_t index) {
    const CVQScheduleEntry entry = m_app.Schedule().Entries()[index];
    const QString path = QString::fromStdString(entry.file);
    CVQProjectHost& host = m_frame.Host();
    if (CVQDoc* doc = host.Doc())
        doc->SetSaveWithoutQuestion();
    if (host.DownloadRuns()) {
        host.Close();
        // The stopped run's end is taken in now, before the new run's flags are set.
        QCoreApplication::processEvents();
    }
    CVQScheduledRun& run = m_app.ScheduledRun();
    run.inProgress = true;
    run.autoShutdown = entry.shutdown;
    run.autoDisconnect = entry.disconnect;
    run.entry = static_cast<int>(index);
    if (!host.Open(entry.file, CVQProjectHost::VQOpenMode::kQuiet)) {
        Abandon(vq::UiFormat(IDS_SCHEDULE_CANNOT_OPEN, path));
        return;
    }
    m_app.AddToRecentProjects(path);
    CVQStartRequest request;
    request.unattended = true;
    request.scheduled = true;
    if (!host.StartDownload(request)) {
        Abandon(vq::UiFormat(IDS_SCHEDULE_NOT_STARTED, path));
        return;
    }
    m_frame.statusBar()->showMessage(vq::UiFormat(IDS_SCHEDULE_STARTED, path), kMessageMs);
}

// The entry is done without a download, and nothing that follows is taken for its run.
void CVQScheduleRunner::Abandon(const QString& message) {
    m_app.ScheduledRun() = CVQScheduledRun();
    m_app.Schedule().MarkDone();
    m_frame.statusBar()->showMessage(message, kMessageMs);
}
