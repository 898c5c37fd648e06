// The window's version check: "Check Version", and the automatic check two seconds after a
// project was opened when "CheckUpdates" is on and a check is due. The file is fetched on a
// thread of its own, so the window never waits for the network; the answer comes back to the
// window's thread. Installed once on the main window, which owns it.
#pragma once

#include "desktop/model/version.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class CVQFrame;

class CVQVersionCheck : public QObject {
    Q_OBJECT

public:
    static constexpr int kDelayMs = 2000;
    // How the download page is shown: the desktop's web browser, or a test's stand-in.
    using UrlOpener = std::function<void(const QUrl&)>;

    CVQVersionCheck(CVQFrame& frame);
    // Stops a running fetch; its result is dropped.
    ~CVQVersionCheck() override;

    // Starts a check; a manual one says what it found, an automatic one speaks only of a newer
    // version. A check asked for while one runs joins it.
    void Start(bool automatic);
    bool Running() const { return m_version != nullptr; }
    QTimer& Timer() { return m_timer; }
    void SetUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

signals:
    // A check ended (after its messages were answered).
    void Finished(CVQVersion::VQOutcome outcome);

private:
    void ProjectChanged();
    void Done(const CVQVersion::Result& result);
    void OfferNewVersion(const CVQVersionInfo& info);

    CVQFrame& m_frame;
    QTimer m_timer;
    UrlOpener m_openUrl;
    // The running check's, shared with the work that fetches.
    std::shared_ptr<CVQVersion> m_version;
    bool m_manual = false;
};

namespace vq {

// Sets the handler of "Check Version" and the automatic check on the window.
CVQVersionCheck* InstallVersionCheck(CVQFrame& frame);

} // namespace vq
