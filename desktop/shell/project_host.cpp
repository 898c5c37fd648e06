// The window's open project.
#include "desktop/shell/project_host.h"

#include "desktop/engine/conversion.h"
#include "desktop/engine/download_engine.h"
#include "desktop/export/privacy.h"
#include "desktop/project/doc.h"
#include "desktop/project/download_lock_hold.h"
#include "desktop/project/project_file.h"
#include "desktop/project/templ.h"
#include "desktop/resources/string_table.h"
#include "desktop/shell/dialogs/password_dlg.h"

#include <filesystem>

CVQProjectHost::CVQProjectHost(const CVQProgramOptions& options, QWidget* window)
    : m_options(options), m_observer(window),
      m_privacy(std::make_unique<CVQPrivacy>([window] { return vq::AskPassword(window); })) {
    m_privacy->SetQuietCancel(true);
}

CVQProjectHost::~CVQProjectHost() {
    if (m_engine)
        m_engine->StopForClose();
    Drop();
}

void CVQProjectHost::Install(std::unique_ptr<CVQDoc> doc) {
    m_doc = std::move(doc);
    m_doc->SetObserver(&m_observer);
    m_engine = std::make_unique<CVQDownloadEngine>(*m_doc);
    m_conversion = std::make_unique<CVQConversion>(*m_doc);
    m_conversion->Install(*m_engine);
    if (m_installHooks)
        m_installHooks(m_engine->Hooks());
    emit ProjectChanged();
}

void CVQProjectHost::Drop() {
    m_lockHold.reset();
    m_conversion.reset();
    m_engine.reset();
    if (m_doc)
        m_doc->SetObserver(nullptr);
    m_doc.reset();
}

bool CVQProjectHost::IsPacked(const std::string& path) {
    std::error_code ec;
    return CVQProjectFile::IsEncrypted(path) ||
           std::filesystem::exists(CVQPrivacy::DownloadedArchivePath(path), ec);
}

bool CVQProjectHost::PacksOnClose(const CVQDoc& doc) {
    const std::shared_ptr<const CVQPrjSettings> settings = doc.Settings();
    return !doc.PathName().empty() &&
           (settings->encryptProjectFiles || settings->encryptDownloadedFiles);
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
    if (m_engine && m_engine->IsRunning()) {
        m_observer.StatusText(VQText(IDS_STOPPING));
        if (!m_engine->StopForClose()) {
            m_observer.ShowMessage(VQText(IDS_CLOSE_WAIT), VQIcon::Information);
            return false;
        }
        RunEnded();
    }
    // Packing removes the files another program may be downloading or changing: the project
    // stays open until that one has ended.
    std::unique_ptr<CVQDownloadLockHold> hold;
    if (PacksOnClose(*m_doc)) {
        hold = std::make_unique<CVQDownloadLockHold>(*m_doc);
        if (!hold->Held()) {
            Refuse(hold->Refusal(), true);
            return false;
        }
    }
    if (!m_doc->SaveModified(true))
        return false;
    // A project that keeps its files private is packed as it closes (saved first, above).
    m_privacy->EncryptOnClose(*m_doc);
    hold.reset();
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
    return m_doc && !m_doc->PathName().empty() && m_doc->AutoSave();
}

bool CVQProjectHost::StartDownload(CVQStartRequest request) {
    if (!m_doc || DownloadRuns())
        return false;
    // Held until the run's end is saved, so that no other program downloads the project meanwhile.
    auto hold = std::make_unique<CVQDownloadLockHold>(*m_doc);
    if (!hold->Held()) {
        // Nobody is there to close a message of an unattended start: the status bar says it.
        if (request.unattended)
            m_observer.StatusText(hold->Refusal());
        else
            m_observer.ShowMessage(hold->Refusal(), VQIcon::Stop);
        return false;
    }
    if (!m_engine->Start(request))
        return false;
    m_lockHold = std::move(hold);
    emit RunChanged();
    return true;
}

void CVQProjectHost::StopDownload() {
    if (!DownloadRuns())
        return;
    m_observer.StatusText(VQText(IDS_STOPPING));
    m_engine->Stop();
}

void CVQProjectHost::PauseDownload(bool paused) {
    if (!DownloadRuns())
        return;
    m_engine->Pause(paused);
    emit RunChanged();
}

bool CVQProjectHost::DownloadRuns() const {
    return m_engine && (m_engine->IsRunning() || m_lockHold);
}

bool CVQProjectHost::DownloadPaused() const {
    return DownloadRuns() && m_doc->Run().paused;
}

void CVQProjectHost::RunEnded() {
    if (!m_lockHold)
        return;
    m_engine->WaitUntilEnded();
    // The run state is saved too: the next start continues where this one ended. A project
    // without a file stays modified: closing it asks where it goes.
    if (!m_doc->PathName().empty())
        m_doc->Save();
    else
        m_doc->SetModified();
    m_lockHold.reset();
    emit RunChanged();
}
