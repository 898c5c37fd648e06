// The window's open project.
#include "desktop/shell/project_host.h"

#include "core/export/privacy.h"
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "core/project/project_template.h"
#include "core/resources/string_table.h"
#include "core/session/pack_on_close.h"
#include "desktop/shell/dialogs/password_dlg.h"
#include "desktop/shell/window_front.h"

#include <filesystem>

CVQProjectHost::CVQProjectHost(const CVQProgramOptions& options, CVQRas& ras, CVQWindowFront& front,
                               QWidget* window)
    : m_options(options), m_ras(ras), m_front(front), m_observer(window),
      m_privacy(std::make_unique<CVQPrivacy>([window] { return vq::AskPassword(window); })) {
    m_privacy->SetQuietCancel(true);
}

CVQProjectHost::~CVQProjectHost() {
    Drop();
}

void CVQProjectHost::Install(std::unique_ptr<CVQDoc> doc) {
    m_doc = std::move(doc);
    m_doc->SetObserver(&m_observer);
    m_session = std::make_unique<CVQDownloadSession>(*m_doc, m_ras, m_options, m_front);
    emit ProjectChanged();
}

void CVQProjectHost::Drop() {
    // Stops a running download as closing the project does.
    m_session.reset();
    if (m_doc)
        m_doc->SetObserver(nullptr);
    m_doc.reset();
}

bool CVQProjectHost::IsPacked(const std::string& path) {
    std::error_code ec;
    return CVQProjectFile::IsEncrypted(path) ||
           std::filesystem::exists(CVQPrivacy::DownloadedArchivePath(path), ec);
}

// A quiet refusal (the last project, opened at start) goes to the status bar.
void CVQProjectHost::Refuse(const std::string& text, bool ask) {
    if (ask)
        m_observer.ShowMessage(text, VQIcon::Stop);
    else
        m_observer.StatusText(text);
}

bool CVQProjectHost::New() {
    if (!Close())
        return false;
    auto doc = std::make_unique<CVQDoc>(m_options);
    doc->SetObserver(&m_observer);
    m_privacy->Install(*doc);
    doc->NewProject();
    Install(std::move(doc));
    return true;
}

bool CVQProjectHost::New(const std::function<bool(CVQDoc&)>& fill) {
    auto doc = std::make_unique<CVQDoc>(m_options);
    // A template that cannot be read is said at once; the views rebuild once it is installed.
    doc->SetObserver(&m_observer);
    m_privacy->Install(*doc);
    doc->NewProject();
    if (!fill(*doc) || !Close())
        return false;
    Install(std::move(doc));
    return true;
}

bool CVQProjectHost::Open(const std::string& path, VQOpenMode mode) {
    if (!Close())
        return false;
    auto doc = std::make_unique<CVQDoc>(m_options);
    // The load's messages and its backup question reach the user, unless quiet.
    doc->SetObserver(&m_observer);
    doc->SetUserPresent(mode == VQOpenMode::kAsk);
    m_privacy->Install(*doc);
    // Unpacking changes the project's files: no other program may change them meanwhile, and
    // the project keeps the lock while it is open, so that none packs or downloads the files the
    // window shows.
    if (IsPacked(path)) {
        std::string refusal;
        if (!doc->LockForDownload(&refusal, path)) {
            Refuse(refusal, mode == VQOpenMode::kAsk);
            return false;
        }
    }
    // A template opened from the file system is a new project with its settings.
    const bool loaded =
        CVQTempl::IsTemplatePath(path) ? CVQTempl::OpenAsNewProject(*doc, path) : doc->Load(path);
    if (!loaded || !doc->IsValid())
        return false;
    doc->SetUserPresent(true);
    Install(std::move(doc));
    return true;
}

bool CVQProjectHost::Close() {
    if (!m_doc)
        return true;
    if (DownloadRuns()) {
        m_observer.StatusText(VQText(IDS_STOPPING));
        CVQSessionEnd end;
        if (!m_session->StopForClose(&end)) {
            m_observer.ShowMessage(VQText(IDS_CLOSE_WAIT), VQIcon::Information);
            return false;
        }
        if (end.outcome)
            emit DownloadEnded();
        emit RunChanged();
    }
    // Packing removes the files another program may be downloading or changing: the project
    // stays open until that one has ended.
    CVQPackOnClose pack(*m_doc);
    if (!pack.Ready()) {
        Refuse(pack.Refusal(), true);
        return false;
    }
    if (!m_doc->SaveModified(true))
        return false;
    // A project that keeps its files private is packed as it closes (saved first, above).
    pack.Pack(*m_privacy);
    Drop();
    emit ProjectChanged();
    return true;
}

bool CVQProjectHost::Save() {
    return m_doc && m_doc->Save();
}

bool CVQProjectHost::SaveAs(const std::string& path) {
    return m_doc && !path.empty() && m_doc->Save(path);
}

bool CVQProjectHost::AutoSave() {
    return m_doc && !m_doc->PathName().empty() && !DownloadRuns() && m_doc->AutoSave();
}

bool CVQProjectHost::StartDownload(CVQStartRequest request) {
    if (!m_session)
        return false;
    m_front.PrepareRun(*m_session);
    if (m_session->Start(request) != VQSessionStart::kStarted)
        return false;
    emit RunChanged();
    return true;
}

void CVQProjectHost::StopDownload() {
    if (!DownloadRuns())
        return;
    m_observer.StatusText(VQText(IDS_STOPPING));
    m_session->Stop();
}

void CVQProjectHost::PauseDownload(bool paused) {
    if (!DownloadRuns())
        return;
    m_session->Pause(paused);
    emit RunChanged();
}

bool CVQProjectHost::DownloadRuns() const {
    return m_session && m_session->Runs();
}

bool CVQProjectHost::DownloadPaused() const {
    return m_session && m_session->Paused();
}

void CVQProjectHost::Tick() {
    if (m_session)
        m_session->Tick(CVQDownloadSession::Clock::now());
}

CVQSessionEnd CVQProjectHost::RunEnded(bool followUp) {
    if (!m_session)
        return {};
    const CVQSessionEnd end = m_session->RunEnded(followUp);
    if (end.outcome)
        emit DownloadEnded();
    if (end.ended)
        emit RunChanged();
    return end;
}
