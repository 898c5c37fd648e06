// The open project: new, open and save with their messages and questions, the save directory
// and the path mapping, and the notices to whatever front end shows the project.
#include "desktop/project/doc.h"

#include "desktop/address/contained_dir.h"
#include "desktop/address/save_directory.h"
#include "desktop/address/text_util.h"
#include "desktop/project/project_file.h"
#include "desktop/project/templ.h"
#include "desktop/project/text_format.h"
#include "desktop/resources/string_table.h"
#include "platform/user_dirs.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Above these node counts and file sizes, opening or saving shows a wait message.
constexpr std::size_t kWaitNodes = 1000;
constexpr std::uintmax_t kWaitBytes = 102400;

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// Size 0 when it cannot be read, so an unreadable file never brings the wait message.
std::uintmax_t FileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The directory part of VQ_PROJECT_DIR before any date or time macro, for the containment test.
std::string FixedPartOfProjectDir(const std::string& projectDir) {
    // Example: "/data/dl/[%Y]/x" gives "/data/dl/"; a macro with no slash before it leaves nothing
    // fixed, and a text without macros is kept whole.
    const std::size_t macro = projectDir.find("[%");
    if (macro == std::string::npos)
        return projectDir;
    const std::size_t slash = projectDir.rfind('/', macro);
    return slash == std::string::npos ? std::string() : projectDir.substr(0, slash + 1);
}

std::string Resolved(const std::string& path) {
    std::error_code ec;
    // The path is made absolute and resolved as far as it exists; on any error it comes back
    // unchanged.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : resolved.string();
}

// The own files that lie below the save directory, relative to it, for the path mapping.
std::vector<std::string> RelativeOwnFiles(const std::vector<std::string>& own,
                                          const std::string& saveDir) {
    std::vector<std::string> relative;
    // The directory is tried as written and as resolved, so one own file can be listed twice; the
    // mapper receives the part after the directory.
    for (const std::string& dir : {saveDir, Resolved(saveDir)}) {
        const std::string base = vq::DirectoryWithSlash(dir);
        for (const std::string& path : own)
            if (vq::IsPlainlyBelow(path, base))
                relative.push_back(path.substr(base.size()));
    }
    return relative;
}

} // namespace

CVQDoc::CVQDoc(const CVQProgramOptions& options) : m_options(options) {
    // The tree marks changes through m_modified and locks the queue with m_queueLock, so both must
    // be set before the root is created.
    m_tree.SetChangedFlag(&m_modified);
    m_tree.SetQueueLock(&m_queueLock);
    // Every log entry also reaches the front end's log panel.
    m_log.SetPanelSink([this](const std::string& entry) {
        if (m_observer)
            m_observer->LogLine(entry);
    });
    m_log.SetPanelClear([this] {
        if (m_observer)
            m_observer->LogCleared();
    });
    m_settings.Reset(m_options);
    m_tree.CreateRoot(m_settings.title);
    // The new project starts unchanged once the root exists, and the mapper is built before any
    // mapping is asked for.
    m_modified = false;
    RebuildMapper();
}

CVQDoc::~CVQDoc() = default;

// --- The project and its file ------------------------------------------------------------------

void CVQDoc::NewProject() {
    m_settings.Reset(m_options);
    if (m_options.useTemplFile && !m_options.templFile.empty()) {
        // A template that cannot be read is reported, and the project is created all the same.
        if (!CVQTempl::Read(m_options.templFile, m_settings))
            Message(VQFormat(IDS_CANNOT_OPEN_FILE, m_options.templFile.c_str()), VQIcon::Stop);
    }
    m_tree.CreateRoot(m_settings.title);
    m_pathName.clear();
    m_valid = true;
    m_saveWithoutQuestion = false;
    m_linksNeedConversion = false;
    {
        std::lock_guard lock(m_saveDirLock);
        // A new project's save directory is its project directory as written, with its macros not
        // expanded.
        m_saveDirInUse = vq::DirectoryWithSlash(m_settings.projectDir);
    }
    // The log path depends on the title, the file name and the save directory, so it is set after
    // all three.
    m_log.SetPath(LogPath());
    m_modified = false;
    RebuildMapper();
    TreeNotice(nullptr, VQTreeChange::Reloaded);
}

bool CVQDoc::Load(const std::string& path, bool offerBackup) {
    return LoadFile(path, offerBackup ? VQLoadMode::OfferBackup : VQLoadMode::NoBackup);
}

bool CVQDoc::LoadFile(const std::string& path, VQLoadMode mode) {
    // A backup is offered only when the caller asks for it and the options keep backups.
    const bool offer = mode == VQLoadMode::OfferBackup && m_options.backupProject;
    // Without a user, the log is pointed beside the project file at once, so Message writes a
    // failed load's errors there.
    if (!UserPresent())
        m_log.SetPath(vq::ReplaceExtension(path, "log"));

    std::string readPath = path;
    if (CVQProjectFile::IsEncrypted(path)) {
        std::string plain;
        // With no decryptor set, or when decryption fails, an encrypted file is reported as not a
        // project.
        if (!m_decrypt || !m_decrypt(path, plain)) {
            // No backup is offered: loading it would put a plain copy over the encrypted file.
            Message(VQFormat(IDS_NOT_VALID_PROJECT, path.c_str()), VQIcon::Stop);
            m_valid = false;
            return false;
        }
        // From here on the decrypted copy is read, while path still names the project for
        // messages, the install and the backup.
        readPath = plain;
    }

    // Example: a 200 000-byte file opened with a user present shows the wait message, since it
    // exceeds 102400 bytes.
    const bool wait = UserPresent() && FileSize(readPath) > kWaitBytes;
    if (wait && m_observer)
        m_observer->BeginWait(VQText(IDS_OPENING_PROJECT));
    CVQPrjSettings settings;
    settings.Reset(m_options);
    // Settings and tree are read into fresh objects and installed only on success, so a failed
    // read leaves the open project's settings and tree untouched.
    CVQDocTree tree;
    // A decrypted copy may lie elsewhere; local paths are relative to the project's own folder.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const CVQProjectFile file(readPath, (ec ? fs::path(path) : absolute).parent_path().string());
    const VQFileResult result = file.Read(settings, tree);
    if (wait && m_observer)
        m_observer->EndWait();

    switch (result) {
    case VQFileResult::Ok:
        Install(settings, tree, path);
        if (m_opened)
            m_opened(*this);
        return true;
    case VQFileResult::NotProject:
        Message(VQFormat(IDS_NOT_VALID_PROJECT, path.c_str()), VQIcon::Stop);
        m_valid = false;
        // For a file that is not a project, the backup is offered only to a user, who is asked
        // first.
        return offer && UserPresent() && OfferBackup(path, true);
    default:
        Message(VQFormat(IDS_ERROR_READING_FILE, path.c_str()), VQIcon::Stop);
        m_valid = false;
        // On a read error the backup is offered even unattended, and is then loaded without
        // asking.
        return offer && OfferBackup(path, UserPresent());
    }
}

bool CVQDoc::OfferBackup(const std::string& path, bool askFirst) {
    // With no backup file there is nothing to offer, and the caller's load fails.
    if (!Exists(BackupPath(path)))
        return false;
    // Yes is preselected, and Ask also returns Yes when no one can be asked.
    if (askFirst &&
        Ask(VQText(IDS_LOAD_BACKUP), false, VQAnswer::Yes, VQAnswer::Yes) != VQAnswer::Yes)
        return false;
    return LoadBackup(path);
}

void CVQDoc::Install(CVQPrjSettings& settings, CVQDocTree& tree, const std::string& path) {
    m_settings = std::move(settings);
    m_tree.TakeFrom(tree);
    m_pathName = path;
    m_valid = true;
    m_saveWithoutQuestion = false;
    m_linksNeedConversion = false;
    {
        std::lock_guard lock(m_saveDirLock);
        // The save directory in use is the one the file recorded, or else the project directory.
        m_saveDirInUse = vq::DirectoryWithSlash(m_settings.downloadDirInUse.empty()
                                                    ? m_settings.projectDir
                                                    : m_settings.downloadDirInUse);
    }
    m_log.SetPath(LogPath());
    m_modified = false;
    RebuildMapper();
    // The observer hears of the path first; the Reloaded notice then names no node, since the
    // whole tree was replaced.
    if (m_observer)
        m_observer->AddToRecentFiles(path);
    TreeNotice(nullptr, VQTreeChange::Reloaded);
}

bool CVQDoc::LoadBackup(const std::string& path) {
    const std::string backup = BackupPath(path);
    // The backup loads as a project of its own with no further backup offered. It is then copied
    // over the original, and the document takes the original name, so the next save goes there; a
    // failed copy is ignored.
    if (!LoadFile(backup, VQLoadMode::NoBackup))
        return false;
    std::error_code ec;
    fs::copy_file(backup, path, fs::copy_options::overwrite_existing, ec);
    m_pathName = path;
    m_log.SetPath(LogPath());
    RebuildMapper();
    if (m_observer)
        m_observer->AddToRecentFiles(path);
    return true;
}

bool CVQDoc::Save(const std::string& path) {
    // An empty path saves to the current name; when there is no current name either, a name is
    // proposed from the title.
    std::string target = path.empty() ? m_pathName : path;
    if (target.empty()) {
        // Save As: the title as a file name in the expanded save directory, for the user to change.
        ExpandSaveDirectory(true);
        const std::string name =
            m_settings.title.empty() ? VQText(IDS_NEW_PROJECT) : m_settings.title;
        target = SaveDirInUse() + vq::LegalFileName(name) + ".vqp";
        // Unattended, or without an observer, the proposed name is accepted; an empty choice
        // cancels like a refusal.
        if (!ChooseSavePath(target) || target.empty())
            return false;
    }

    VQFileResult result;
    {
        // The tree lock is taken before the queue lock, and both are held while the file is
        // written, so that neither changes mid-write.
        std::lock_guard treeLock(m_tree.Lock());
        std::lock_guard queueLock(m_queueLock);
        // When the tree's index was lost, fast parsing is switched off before the settings are
        // written.
        SyncFastParse();
        // No wait message is shown while a download runs.
        const bool wait = UserPresent() && !m_run.running && m_tree.NodeCount() > kWaitNodes;
        if (wait && m_observer)
            m_observer->BeginWait(VQText(IDS_SAVING_PROJECT));
        const CVQProjectFile file(target);
        result = file.Save(m_settings, m_tree,
                           m_options.backupProject ? BackupPath(target) : std::string());
        if (wait && m_observer)
            m_observer->EndWait();
    }
    if (result == VQFileResult::DiskFull) {
        Message(VQText(IDS_DISK_FULL), VQIcon::Stop);
        return false;
    }
    if (result != VQFileResult::Ok) {
        Message(VQFormat(IDS_ERROR_WRITING_FILE, target.c_str()), VQIcon::Stop);
        return false;
    }
    if (target != m_pathName) {
        // The log follows the project to its new name.
        const std::string oldLog = m_log.Path();
        // The old log path is read before m_pathName changes, because LogPath is derived from
        // m_pathName.
        m_pathName = target;
        if (Exists(oldLog))
            m_log.MoveTo(LogPath());
        else
            m_log.SetPath(LogPath());
        RebuildMapper();
    }
    // The flag is cleared only after a successful write, so a failed save leaves the project
    // marked changed.
    m_modified = false;
    if (m_observer)
        m_observer->AddToRecentFiles(target);
    return true;
}

bool CVQDoc::AutoSave() {
    // An unnamed project is not saved automatically, since Save would ask for a name.
    return !m_pathName.empty() && Save();
}

bool CVQDoc::SaveModified(bool withCancel) {
    if (!m_modified)
        return true;
    // Without a user, or when the project or the options say to save without asking, changes are
    // saved at once, and Save's result decides whether the caller may go on.
    if (!UserPresent() || m_saveWithoutQuestion || m_options.autoSave)
        return Save();
    // No drops the changes but lets the caller go on; Cancel stops it.
    switch (Ask(VQText(IDS_PROJECT_CHANGED), withCancel, VQAnswer::Yes, VQAnswer::Yes)) {
    case VQAnswer::Yes:
        return Save();
    case VQAnswer::No:
        return true;
    case VQAnswer::Cancel:
        return false;
    }
    return false;
}

bool CVQDoc::IsProjectFile(const std::string& path) {
    return CVQProjectFile::IsProjectFile(path);
}

std::string CVQDoc::BackupPath(const std::string& projectPath) {
    return vq::ReplaceExtension(projectPath, "vqb");
}

void CVQDoc::SetPathName(const std::string& path) {
    m_pathName = path;
    m_log.SetPath(LogPath());
    RebuildMapper();
}

// --- One download at a time --------------------------------------------------------------------

bool CVQDoc::LockForDownload(std::string* refusal) {
    std::unique_lock lock(m_projectLockLock);
    // Nested callers only add to the count, so the file lock is taken once by the first caller; a
    // project with no file name has nothing to lock and always succeeds.
    if (m_projectLockCount > 0 || m_pathName.empty()) {
        ++m_projectLockCount;
        return true;
    }
    int holder = 0;
    std::string error;
    switch (m_projectLock.Acquire(m_pathName, holder, error)) {
    case CVQProjectLock::VQResult::Held: {
        // The counter lock is released before the message, so a shown dialog does not hold up
        // other callers.
        lock.unlock();
        // A positive holder number picks the message that names it.
        const std::string text = holder > 0
                                     ? VQFormat(IDS_PROJECT_LOCKED, m_pathName.c_str(), holder)
                                     : VQFormat(IDS_PROJECT_LOCKED_BY_UNKNOWN, m_pathName.c_str());
        if (refusal)
            *refusal = text;
        else
            Message(text, VQIcon::Stop);
        return false;
    }
    // When the lock cannot be made, the failure is only logged and the download goes ahead without
    // it.
    case CVQProjectLock::VQResult::Failed:
        m_log.Text(VQFormat(IDS_PROJECT_NOT_LOCKED, m_pathName.c_str(), error.c_str()));
        break;
    case CVQProjectLock::VQResult::Acquired:
        break;
    }
    ++m_projectLockCount;
    return true;
}

void CVQDoc::UnlockDownload() {
    std::lock_guard lock(m_projectLockLock);
    // The file lock is released only when the last holder leaves; a call at count zero does
    // nothing.
    if (m_projectLockCount > 0 && --m_projectLockCount == 0)
        m_projectLock.Release();
}

// --- The user ----------------------------------------------------------------------------------

void CVQDoc::Message(const std::string& text, VQIcon icon) {
    // With a user, messages go to the observer; without one, they go to the project log when it
    // has a path, and otherwise to the log panel.
    if (UserPresent()) {
        if (m_observer)
            m_observer->ShowMessage(text, icon);
        return;
    }
    if (!m_log.Path().empty())
        m_log.Text(text);
    else if (m_observer)
        m_observer->LogLine(text);
}

VQAnswer CVQDoc::Ask(const std::string& text, bool withCancel, VQAnswer preselected,
                     VQAnswer unattended) {
    // Without a user or an observer, the caller's unattended answer stands.
    if (!UserPresent() || !m_observer)
        return unattended;
    return m_observer->Ask(text, withCancel, preselected);
}

int CVQDoc::ChooseDownloadType(int offered, int preselected) {
    if (!UserPresent() || !m_observer)
        return preselected;
    return m_observer->ChooseDownloadType(offered, preselected);
}

void CVQDoc::BeginWait(const std::string& text) {
    if (UserPresent() && m_observer)
        m_observer->BeginWait(text);
}

void CVQDoc::EndWait() {
    if (UserPresent() && m_observer)
        m_observer->EndWait();
}

bool CVQDoc::ChooseSavePath(std::string& path) {
    // Without a user or an observer, the proposed path is accepted as it is.
    return !UserPresent() || !m_observer || m_observer->ChooseSavePath(path);
}

void CVQDoc::Status(const std::string& text) {
    if (!m_observer)
        return;
    // Each kind of notice has its own lock (status, tree, worker), so calls from several threads
    // reach the observer one at a time per kind.
    std::lock_guard lock(m_statusNoticeLock);
    m_observer->StatusText(text);
}

void CVQDoc::TreeNotice(const CVQDocNode* node, VQTreeChange change) {
    if (!m_observer)
        return;
    std::lock_guard lock(m_treeNoticeLock);
    m_observer->TreeChanged(node, change);
}

void CVQDoc::WorkerRow(int worker, const CVQWorkerRow& row) {
    if (!m_observer)
        return;
    std::lock_guard lock(m_workerNoticeLock);
    m_observer->WorkerRow(worker, row);
}

void CVQDoc::Progress(int worker, const std::string& percent, std::size_t bytes) {
    if (!m_observer)
        return;
    std::lock_guard lock(m_workerNoticeLock);
    m_observer->Progress(worker, percent, bytes);
}

void CVQDoc::Totals(const CVQDownloadTotals& totals) {
    if (!m_observer)
        return;
    std::lock_guard lock(m_statusNoticeLock);
    m_observer->Totals(totals);
}

// --- The contents tree -------------------------------------------------------------------------

void CVQDoc::SyncFastParse() {
    // A lost index switches fast parsing off in the settings, so the project is also saved that
    // way.
    if (m_tree.IndexLost())
        m_settings.fastParse = 0;
}

void CVQDoc::RebuildAddressIndex() {
    SyncFastParse();
    if (!m_settings.fastParse) {
        m_tree.DropIndex();
        return;
    }
    // A rebuild that fails switches fast parsing off, just as a lost index does.
    if (!m_tree.RebuildIndex())
        m_settings.fastParse = 0;
}

bool CVQDoc::DeleteBranch(CVQDocNode* node, bool deleteFiles) {
    if (!node)
        return false;
    // The parent is taken before detaching, because the notice names it once the node is gone.
    CVQDocNode* parent = node->parent;
    std::vector<CVQStoredFile> files;
    if (!m_tree.DetachBranch(node, &files, m_run.running))
        return false;
    // CopyFolderOf gives each stored file's save folder and yields none for the project's own
    // files.
    vq::DeleteStoredFiles(files, deleteFiles,
                          [this](std::string_view path) { return CopyFolderOf(path); });
    TreeNotice(parent, VQTreeChange::Removed);
    return true;
}

bool CVQDoc::DeleteNodeKeepChildren(CVQDocNode* node) {
    if (!node)
        return false;
    CVQDocNode* parent = node->parent;
    if (!m_tree.DeleteNodeKeepChildren(node, m_run.running))
        return false;
    TreeNotice(parent, VQTreeChange::Removed);
    return true;
}

// --- Save directory, starting directory and the path mapping ------------------------------------

std::string CVQDoc::SaveDirInUse() const {
    std::lock_guard lock(m_saveDirLock);
    return m_saveDirInUse;
}

std::string CVQDoc::StartDirUrl() const {
    std::lock_guard lock(m_startDirLock);
    return m_startDirUrl;
}

void CVQDoc::SetStartDirUrl(const std::string& url) {
    {
        std::lock_guard lock(m_startDirLock);
        m_startDirUrl = url;
    }
    RebuildMapper();
}

bool CVQDoc::ExpandSaveDirectory(bool expandMacros) {
    // The fallback is the last files directory or the documents folder; the expanded directory
    // becomes both the recorded directory in use and the save directory.
    const std::string fallback =
        vq::DefaultSaveDirectory(m_options.lastFilesDir, vq::DocumentsDirectory());
    const CVQSaveDirectory dir =
        ::ExpandSaveDirectory(m_settings.projectDir, fallback, expandMacros);
    m_settings.downloadDirInUse = dir.inUse;
    {
        std::lock_guard lock(m_saveDirLock);
        m_saveDirInUse = dir.saveDir;
    }
    // The mapper depends on the save directory, so it is rebuilt; the result tells whether a
    // directory was created.
    RebuildMapper();
    return dir.created;
}

bool CVQDoc::UseSaveDirectory(std::string_view dir) {
    // The directory is expanded without macros, with the current save directory as the fallback.
    const CVQSaveDirectory expanded = ::ExpandSaveDirectory(dir, SaveDirInUse(), false);
    m_settings.downloadDirInUse = expanded.inUse;
    {
        std::lock_guard lock(m_saveDirLock);
        m_saveDirInUse = expanded.saveDir;
    }
    RebuildMapper();
    return expanded.created;
}

void CVQDoc::SettingsChanged() {
    RebuildMapper();
}

void CVQDoc::RebuildMapper() {
    CVQPathRules rules;
    rules.saveDir = SaveDirInUse();
    rules.startDirUrl = StartDirUrl();
    rules.dirStructure = m_settings.dirStr;
    rules.defaultName = m_settings.defFName;
    rules.retainFileNames = m_settings.retainFileNames != 0;
    rules.renameHtml = m_settings.renameHtml != 0;
    rules.keepQuery = m_settings.keepQuery != 0;
    // Only the HTML group's extensions are passed, and only when that group exists.
    if (const CVQCustomArray* html = m_settings.ExtList(vq::kGroupHtml))
        for (const CVQFileExt& entry : *html)
            rules.htmlExtensions.push_back(entry.ext);
    std::vector<std::string> own = OwnFilePaths();
    rules.ownFiles = RelativeOwnFiles(own, rules.saveDir);
    // A new immutable mapper replaces the old one under m_startDirLock; readers copy the shared
    // pointer, so a mapping in progress keeps the mapper it started with.
    auto mapper = std::make_shared<const CVQLocalPathMapper>(std::move(rules));
    std::lock_guard lock(m_startDirLock);
    m_mapper = std::move(mapper);
    m_ownFiles = std::move(own);
}

// The project file, its backup, its lock files and its log, each as named and as resolved, so
// that a stored path names them whichever way its folders are written.
std::vector<std::string> CVQDoc::OwnFilePaths() const {
    std::vector<std::string> named;
    if (!m_pathName.empty()) {
        named.push_back(m_pathName);
        named.push_back(BackupPath(m_pathName));
        named.push_back(CVQProjectLock::PathFor(m_pathName));
        named.push_back(CVQProjectLock::FallbackPathFor(m_pathName));
    }
    // The log is listed even for an unnamed project, whose log path still exists.
    named.push_back(LogPath());
    std::vector<std::string> own;
    for (const std::string& path : named) {
        own.push_back(path);
        const std::string resolved = Resolved(path);
        if (resolved != path)
            own.push_back(resolved);
    }
    return own;
}

CVQLocalPath CVQDoc::MapToLocalPath(std::string_view address, bool treatAsDirectory, bool isHtml,
                                    bool* outFlag) const {
    std::shared_ptr<const CVQLocalPathMapper> mapper;
    {
        std::lock_guard lock(m_startDirLock);
        mapper = m_mapper;
    }
    // The mapper is used outside the lock, since the shared pointer keeps it alive and it is
    // const.
    CVQLocalPath local = mapper->Map(address, treatAsDirectory, isHtml);
    // With outFlag, the caller receives the conversion flag; without it, a mapping that needs
    // conversion marks the project's links for conversion.
    if (outFlag)
        *outFlag = local.needsConversion;
    else if (local.needsConversion)
        SetLinksNeedConversion();
    return local;
}

// --- Log and report ----------------------------------------------------------------------------

std::string CVQDoc::LogPath() const {
    // An untitled project's log takes the name for a new project.
    const std::string name = m_settings.title.empty() ? VQText(IDS_NEW_PROJECT) : m_settings.title;
    return CVQDownloadLog::PathFor(m_pathName, SaveDirInUse(), name);
}

std::string CVQDoc::ReportPath() const {
    return CVQDownloadReport::PathFor(SaveDirInUse(), m_settings.title);
}

std::string CVQDoc::SaveDirectoryOf(std::string_view path) const {
    const std::string saveDir = SaveDirInUse();
    // A path below the save directory in use gives that directory; otherwise a path below the
    // fixed part of the project directory gives that part; otherwise none.
    if (!saveDir.empty() && vq::IsPlainlyBelow(path, saveDir))
        return vq::DirectoryWithSlash(saveDir);
    const std::string fixed = FixedPartOfProjectDir(m_settings.projectDir);
    if (!fixed.empty() && vq::IsPlainlyBelow(path, fixed))
        return vq::DirectoryWithSlash(fixed);
    return {};
}

std::string CVQDoc::CopyFolderOf(std::string_view path) const {
    const std::string folder = SaveDirectoryOf(path);
    if (folder.empty())
        return {};
    std::shared_ptr<const CVQLocalPathMapper> mapper;
    std::vector<std::string> own;
    {
        std::lock_guard lock(m_startDirLock);
        mapper = m_mapper;
        own = m_ownFiles;
    }
    // A path is not treated as a copy when the mapper names its relative part as an own file, or
    // when it equals an own file's path in any letter case.
    if (mapper->IsOwnFile(path.substr(folder.size())))
        return {};
    for (const std::string& file : own)
        if (vq::EqualsIgnoreCase(file, path))
            return {};
    return folder;
}

std::shared_ptr<const CVQLocalPathMapper> CVQDoc::Mapper() const {
    std::lock_guard lock(m_startDirLock);
    return m_mapper;
}
