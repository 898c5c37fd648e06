/*
 * Checks for a newer program version without making the window wait. A single-shot timer, started
 * when a project opens, runs an automatic check; the "Check Version" command runs a manual one.
 * Start hands a shared CVQVersion to a worker through RunOffThread, and Done gets the result back
 * on the window's thread. m_version shows that a check is running and is cleared when the result
 * comes back; m_manual records whether anyone asked by hand, and that decides which messages
 * appear.
 */
#include "desktop/shell/version/version_check.h"

#include "core/project/doc.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/off_thread.h"
#include "desktop/shell/ui_text.h"
#include "desktop/shell/version/new_version_dlg.h"

#include <QDesktopServices>
#include <QStatusBar>

CVQVersionCheck::CVQVersionCheck(CVQFrame& frame)
    : QObject(&frame.Window()), m_frame(frame),
      m_openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // When the timer fires, it checks the option and the open project again, since either may
        // have changed during the delay.
        if (m_frame.Options().checkUpdates == 1 && m_frame.Host().IsOpen())
            Start(true);
    });
    m_frame.OnProjectChanged(this, [this] { ProjectChanged(); });
}

CVQVersionCheck::~CVQVersionCheck() {
    if (m_version)
        m_version->Stop();
}

// An opened project starts the countdown when the options ask for checks and one is due.
void CVQVersionCheck::ProjectChanged() {
    const CVQProgramOptions& options = m_frame.Options();
    if (m_frame.Host().IsOpen() && options.checkUpdates == 1 &&
        CVQVersion::IsCheckDue(options, CVQVersion::Today()))
        m_timer.start(kDelayMs);
}

void CVQVersionCheck::Start(bool automatic) {
    m_timer.stop();
    // A request made while a check runs joins it. A manual request turns an automatic run into a
    // manual one, so its outcome is reported; an automatic request never turns a manual run back.
    if (Running()) {
        m_manual = m_manual || !automatic;
        return;
    }
    const CVQDoc* doc = m_frame.Host().Doc();
    // An automatic check needs an open project. A manual one runs with default connection settings
    // when no project is open.
    if (automatic && !doc)
        return;
    m_manual = !automatic;
    if (m_manual)
        m_frame.ShowStatus(vq::UiText(IDS_VER_CHECKING));
    // The open project's connection settings, else the defaults.
    const CVQPrjSettings settings = doc ? *doc->Settings() : CVQPrjSettings();
    m_version = std::make_shared<CVQVersion>(m_frame.Options(), settings);
    vq::RunOffThread(
        this,
        [version = m_version, folder = m_frame.Options().versionUrl, automatic] {
            return version->Check(folder, automatic);
        },
        [this](const CVQVersion::Result& result) { Done(result); });
}

void CVQVersionCheck::Done(const CVQVersion::Result& result) {
    // Reset first, so Running() is false while the dialogs below are open.
    m_version.reset();
    const bool manual = m_manual;
    m_manual = false;
    // Clears the "checking" status, which only a manual check showed.
    if (manual)
        m_frame.ShowStatus({});
    using O = CVQVersion::VQOutcome;
    const QString address = QString::fromStdString(result.address);
    switch (result.outcome) {
    case O::kNewer:
        OfferNewVersion(result.info);
        break;
    case O::kLatest:
        if (manual)
            vq::MessageBox(&m_frame.Window(), vq::UiText(IDS_VER_LATEST), QMessageBox::Information);
        break;
    case O::kNotDownloaded:
    case O::kNotValid:
        // The automatic check stays silent; the user who asked is told why there is no answer.
        if (manual)
            vq::MessageBox(&m_frame.Window(),
                           vq::UiFormat(result.outcome == O::kNotValid ? IDS_VER_NOT_VALID
                                                                       : IDS_VER_NOT_DOWNLOADED,
                                        address),
                           QMessageBox::Warning);
        break;
    case O::kOffline:
    case O::kStopped:
        break;
    }
    // The dialogs above are modal, so this is emitted only after the user has answered them.
    emit Finished(result.outcome);
}

// "VersionUpdated" moves on only when the user takes the new version; otherwise the next
// opening of a project asks again.
void CVQVersionCheck::OfferNewVersion(const CVQVersionInfo& info) {
    CVQNewVersionDlg dialog(info, &m_frame.Window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty download address opens nothing but still records the date below.
    if (!info.download.empty())
        m_openUrl(QUrl(QString::fromStdString(info.download)));
    m_frame.Options().versionUpdated = CVQVersion::Today();
}

namespace vq {

CVQVersionCheck* InstallVersionCheck(CVQFrame& frame) {
    auto* check = new CVQVersionCheck(frame);
    // The check is parented to the window, so the pointer held by the handler stays valid as long
    // as the window does.
    frame.Commands().SetHandler(VQCommand::kCheckVersion, [check] { check->Start(false); });
    return check;
}

} // namespace vq
