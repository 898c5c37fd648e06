// The open project: new, open and save with their messages and questions, the save directory
// and the path mapping, and the notices to whatever front end shows the project.
#include "core/project/doc.h"

#include "core/address/contained_dir.h"
#include "core/address/save_directory.h"
#include "core/address/text_util.h"
#include "core/project/file_classifier.h"
#include "core/project/project_file.h"
#include "core/project/project_template.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"
#include "platform/user_dirs.h"

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A wait indicator is shown only with the user present and above these sizes: node count when
// saving, file bytes when opening.
constexpr std::size_t kWaitNodes = 1000;
constexpr std::uintmax_t kWaitBytes = 102400;

bool Exists(const std::string& path) {
    std::error_code ec;
    // An empty path counts as absent, and so does a failed test.
    return !path.empty() && fs::exists(path, ec);
}

std::uintmax_t FileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // A size that cannot be read counts as 0, so no wait indicator is shown.
    return ec ? 0 : size;
}

// The directory part of VQ_PROJECT_DIR before any date or time macro, for the containment test.
std::string FixedPartOfProjectDir(const std::string& projectDir) {
    // For example, "/a/b/[%x]/c" gives "/a/b/". With no slash before the macro the result is
    // empty, and nothing counts as below it.
    const std::size_t macro = projectDir.find("[%");
    if (macro == std::string::npos)
        return projectDir;
    const std::size_t slash = projectDir.rfind('/', macro);
    return slash == std::string::npos ? std::string() : projectDir.substr(0, slash + 1);
}

std::string Resolved(const std::string& path) {
    std::error_code ec;
    // If either step fails, the path is used as given.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : resolved.string();
}

// The own files that lie below the save directory, relative to it, for the path mapping.
std::vector<std::string> RelativeOwnFiles(const std::vector<std::string>& own,
                                          const std::string& saveDir) {
    std::vector<std::string> relative;
    // Each own file is tested against the save directory both as written and as resolved, so
    // either spelling matches. A file below both forms is added twice.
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
    auto settings = std::make_shared<CVQPrjSettings>();
    settings->Reset(m_options);
    // The classifier is built from the same settings. EditSettings later replaces both together
    // under m_settingsLock.
    m_classifier = std::make_shared<const CVQFileClassifier>(*settings);
    m_settings = std::move(settings);
    m_tree.CreateRoot(m_settings->title);
    // A fresh project starts unchanged, whatever creating the root did to the flag.
    m_modified = false;
    // The mapper reads the settings and the save directory, so it is built last.
    RebuildMapper();
}

CVQDoc::~CVQDoc() = default;

// --- Settings -----------------------------------------------------------------------------------

// The getters that only copy a value or a pointer share their lock: the conversion pass's threads
// ask for them for every page and link.
std::shared_ptr<const CVQPrjSettings> CVQDoc::Settings() const {
    // Only the shared pointer is copied under the lock. Edits replace the settings object rather
    // than changing it, so the caller keeps a consistent snapshot.
    std::shared_lock lock(m_settingsLock);
    return m_settings;
}

std::shared_ptr<const CVQFileClassifier> CVQDoc::Classifier() const {
    std::shared_lock lock(m_settingsLock);
    return m_classifier;
}

void CVQDoc::EditSettings(const std::function<void(CVQPrjSettings&)>& edit) {
    std::optional<std::string> retitled;
    {
        std::lock_guard editing(m_settingsEditLock);
        // The edit works on a copy, and readers keep the old object until the swap.
        // m_settingsEditLock stops two edits from starting from the same old settings, which would
        // lose one edit's change.
        auto copy = std::make_shared<CVQPrjSettings>(*Settings());
        edit(*copy);
        if (copy->title != Settings()->title)
            retitled = copy->title;
        // The classifier is built before m_settingsLock is taken, so readers wait only for the two
        // pointer swaps.
        auto classifier = std::make_shared<const CVQFileClassifier>(*copy);
        std::lock_guard lock(m_settingsLock);
        m_settings = std::move(copy);
        m_classifier = std::move(classifier);
    }
    // This runs outside the edit lock, because RebuildMapper and the root rename read Settings
    // again.
    RebuildMapper();
    // The root stands for the project: it carries the project's title, renamed with it.
    if (CVQDocNode* root = m_tree.Root(); retitled && root) {
        // An empty title names the root with the new-project text.
        m_tree.SetTitle(root, retitled->empty() ? std::string_view(VQText(IDS_NEW_PROJECT))
                                                : std::string_view(*retitled));
        TreeNotice(root, VQTreeChange::Changed);
    }
}

void CVQDoc::SetSettings(const CVQPrjSettings& settings) {
    EditSettings([&settings](CVQPrjSettings& s) { s = settings; });
}

// --- The project and its file ------------------------------------------------------------------

void CVQDoc::NewProject() {
    CVQPrjSettings settings;
    settings.Reset(m_options);
    // If the template cannot be read, a message is shown and the reset settings are used. The
    // project is still made.
    if (m_options.useTemplFile && !m_options.templFile.empty()) {
        if (!CVQTempl::Read(m_options.templFile, settings))
            Message(VQFormat(IDS_CANNOT_OPEN_FILE, m_options.templFile.c_str()), VQIcon::Stop);
    }
    SetSettings(settings);
    m_tree.CreateRoot(settings.title);
    m_pathName.clear();
    m_valid = true;
    m_readRepaired = false;
    m_saveWithoutQuestion = false;
    m_linksNeedConversion = false;
    // A new project uses projectDir as written, with no macro expansion.
    SetSaveDirInUse(vq::DirectoryWithSlash(settings.projectDir));
    m_log.SetPath(LogPath());
    m_modified = false;
    // The observer learns the tree was replaced, so views drop every id they kept.
    TreeReloaded();
}

bool CVQDoc::Load(const std::string& path, bool offerBackup) {
    return LoadFile(path, offerBackup ? VQLoadMode::OfferBackup : VQLoadMode::NoBackup);
}

bool CVQDoc::LoadFile(const std::string& path, VQLoadMode mode) {
    // A backup is offered only when the caller asks for it and the backupProject option is on.
    const bool offer = mode == VQLoadMode::OfferBackup && m_options.backupProject;
    if (!UserPresent())
        m_log.SetPath(vq::ReplaceExtension(path, "log"));

    std::string readPath = path;
    if (CVQProjectFile::IsEncrypted(path)) {
        std::string plain;
        // No backup is offered: loading it would put a plain copy over the encrypted file. A
        // failed decryption has told the user why (a wrong password; nothing after Cancel): the
        // file is not called damaged after it.
        if (!m_decrypt || !m_decrypt(path, plain)) {
            if (!m_decrypt)
                Message(VQFormat(IDS_NOT_VALID_PROJECT, path.c_str()), VQIcon::Stop);
            m_valid = false;
            return false;
        }
        readPath = plain;
    }

    // The size of the file actually read decides the wait indicator; for an encrypted project that
    // is the decrypted copy.
    const bool wait = UserPresent() && FileSize(readPath) > kWaitBytes;
    if (wait && m_observer)
        m_observer->BeginWait(VQText(IDS_OPENING_PROJECT));
    CVQPrjSettings settings;
    settings.Reset(m_options);
    CVQDocTree tree;
    // A decrypted copy may lie elsewhere; local paths are relative to the project's own folder.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // Local paths are resolved against the folder of path, not that of readPath.
    const CVQProjectFile file(readPath, (ec ? fs::path(path) : absolute).parent_path().string());
    bool repaired = false;
    // The file is read into local settings and a local tree, so a failed read leaves the open
    // project as it was.
    const VQFileResult result = file.Read(settings, tree, &repaired);
    if (wait && m_observer)
        m_observer->EndWait();

    switch (result) {
    case VQFileResult::Ok:
        // Only a successful read replaces the project.
        Install(settings, tree, path);
        m_readRepaired = repaired;
        if (m_opened)
            m_opened(*this);
        return true;
    case VQFileResult::NotProject:
        Message(VQFormat(IDS_NOT_VALID_PROJECT, path.c_str()), VQIcon::Stop);
        m_valid = false;
        // For a non-project file, the backup is offered only when the user is present, and the
        // user is always asked first. For a read error, an unattended load takes the backup
        // without asking.
        return offer && UserPresent() && OfferBackup(path, true);
    default:
        Message(VQFormat(IDS_ERROR_READING_FILE, path.c_str()), VQIcon::Stop);
        m_valid = false;
        return offer && OfferBackup(path, UserPresent());
    }
}

bool CVQDoc::OfferBackup(const std::string& path, bool askFirst) {
    // When no backup file exists, nothing is asked.
    if (!Exists(BackupPath(path)))
        return false;
    if (askFirst &&
        Ask(VQText(IDS_LOAD_BACKUP), false, VQAnswer::Yes, VQAnswer::Yes) != VQAnswer::Yes)
        return false;
    return LoadBackup(path);
}

void CVQDoc::Install(CVQPrjSettings& settings, CVQDocTree& tree, const std::string& path) {
    // The save directory is the stored downloadDirInUse, or projectDir when none is stored. It is
    // set before SetSettings, whose mapper rebuild reads it.
    SetSaveDirInUse(vq::DirectoryWithSlash(
        settings.downloadDirInUse.empty() ? settings.projectDir : settings.downloadDirInUse));
    SetSettings(settings);
    // The read tree is moved in, which invalidates the old ids; TreeReloaded at the end tells the
    // view.
    m_tree.TakeFrom(tree);
    m_pathName = path;
    m_valid = true;
    m_saveWithoutQuestion = false;
    m_linksNeedConversion = false;
    m_log.SetPath(LogPath());
    m_modified = false;
    if (m_observer)
        m_observer->AddToRecentFiles(path);
    TreeReloaded();
}

bool CVQDoc::LoadBackup(const std::string& path) {
    const std::string backup = BackupPath(path);
    // Loading the backup names the project after the backup file. The lines below name it by path
    // again.
    if (!LoadFile(backup, VQLoadMode::NoBackup))
        return false;
    std::error_code ec;
    // The backup is copied over the failed file. A failed copy is not checked, and the project
    // stays open from the backup.
    fs::copy_file(backup, path, fs::copy_options::overwrite_existing, ec);
    m_pathName = path;
    m_log.SetPath(LogPath());
    RebuildMapper();
    if (m_observer)
        m_observer->AddToRecentFiles(path);
    return true;
}

bool CVQDoc::Save(const std::string& path) {
    // An empty path saves under the current name. If there is no current name either, a path is
    // proposed and chosen.
    std::string target = path.empty() ? m_pathName : path;
    if (target.empty()) {
        // Save As: the proposed path, for the user to change.
        target = ProposedPath();
        // When unattended or with no observer, ChooseSavePath returns true and the proposed path
        // is used as it stands.
        if (!ChooseSavePath(target) || target.empty())
            return false;
    }

    // No wait indicator is shown during a download run or for trees of at most kWaitNodes nodes.
    const bool wait = UserPresent() && !m_run.running && m_tree.NodeCount() > kWaitNodes;
    if (wait && m_observer)
        m_observer->BeginWait(VQText(IDS_SAVING_PROJECT));
    const VQFileResult result = WriteProject(target);
    if (wait && m_observer)
        m_observer->EndWait();
    if (result == VQFileResult::DiskFull) {
        Message(VQText(IDS_DISK_FULL), VQIcon::Stop);
        return false;
    }
    if (result != VQFileResult::Ok) {
        Message(VQFormat(IDS_ERROR_WRITING_FILE, target.c_str()), VQIcon::Stop);
        return false;
    }
    // Under a new name, the own files (project, backup, lock files and log) have new paths. The
    // log therefore moves and the mapper is rebuilt.
    if (target != m_pathName) {
        // The log follows the project to its new name.
        const std::string oldLog = m_log.Path();
        m_pathName = target;
        // An existing log file is moved; otherwise only the path for later entries is set.
        if (Exists(oldLog))
            m_log.MoveTo(LogPath());
        else
            m_log.SetPath(LogPath());
        RebuildMapper();
    }
    if (m_observer)
        m_observer->AddToRecentFiles(target);
    return true;
}

// The file's bytes are built under the tree lock and the queue lock (no node is added, removed
// or taken meanwhile) and written after both are released. The changed flag is cleared with the
// snapshot, so that a change made while the file is written keeps the project changed.
VQFileResult CVQDoc::WriteProject(const std::string& target) {
    // m_saveLock keeps two saves from building and writing at the same time.
    std::lock_guard saving(m_saveLock);
    const CVQProjectFile file(target);
    std::string bytes;
    try {
        std::lock_guard treeLock(m_tree.Lock());
        std::lock_guard queueLock(m_queueLock);
        // This runs before the snapshot, so a lost address index is saved with fastParse off.
        SyncFastParse();
        bytes = file.Bytes(*Settings(), m_tree);
        m_modified = false;
    } catch (const std::bad_alloc&) {
        return VQFileResult::WriteError;
    }
    const VQFileResult result =
        file.Write(bytes, m_options.backupProject ? BackupPath(target) : std::string());
    if (result != VQFileResult::Ok)
        m_modified = true;
    return result;
}

bool CVQDoc::AutoSave() {
    // A project that has never been saved is not auto-saved, so no path has to be chosen.
    return !m_pathName.empty() && Save();
}

bool CVQDoc::SaveModified(bool withCancel) {
    if (!m_modified)
        return true;
    // A changed project is saved without a question when unattended, when m_saveWithoutQuestion is
    // set, or when autoSave is on.
    if (!UserPresent() || m_saveWithoutQuestion || m_options.autoSave)
        return Save();
    // Yes is both the preselected and the unattended answer.
    switch (Ask(VQText(IDS_PROJECT_CHANGED), withCancel, VQAnswer::Yes, VQAnswer::Yes)) {
    case VQAnswer::Yes:
        return Save();
    case VQAnswer::No:
        return true;
    case VQAnswer::Cancel:
        return false;
    }
    // This is reached only for an answer other than the three above.
    return false;
}

std::string CVQDoc::ProposedPath() {
    // With the macros expanded, the directory is stored as downloadDirInUse, and
    // ExpandSaveDirectory may create it.
    ExpandSaveDirectory(true);
    const std::string title = Settings()->title;
    const std::string name = title.empty() ? VQText(IDS_NEW_PROJECT) : title;
    return SaveDirInUse() + vq::LegalFileName(name) + ".vqp";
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

bool CVQDoc::LockForDownload(std::string* refusal, const std::string& path) {
    // With no path given, the project's own path is locked.
    const std::string& target = path.empty() ? m_pathName : path;
    std::unique_lock lock(m_projectLockLock);
    // Nested calls only raise the count. With no path there is no file to lock, but the count
    // still rises so that UnlockDownload stays balanced.
    if (m_projectLockCount > 0 || target.empty()) {
        ++m_projectLockCount;
        return true;
    }
    int holder = 0;
    std::string error;
    switch (m_projectLock.Acquire(target, holder, error)) {
    case CVQProjectLock::VQResult::Held: {
        // The count lock is released before the message, which may wait for the user.
        lock.unlock();
        const std::string text = holder > 0
                                     ? VQFormat(IDS_PROJECT_LOCKED, target.c_str(), holder,
                                                CVQProjectLock::HolderCommand(holder).c_str())
                                     : VQFormat(IDS_PROJECT_LOCKED_BY_UNKNOWN, target.c_str());
        if (refusal)
            *refusal = text;
        else
            Message(text, VQIcon::Stop);
        return false;
    }
    case CVQProjectLock::VQResult::Failed:
        // If the lock file could not be made, the download goes on unlocked and a log entry
        // records why.
        m_log.Text(VQFormat(IDS_PROJECT_NOT_LOCKED, target.c_str(), error.c_str()));
        break;
    case CVQProjectLock::VQResult::Acquired:
        break;
    }
    ++m_projectLockCount;
    return true;
}

void CVQDoc::UnlockDownload() {
    std::lock_guard lock(m_projectLockLock);
    // Only the call that brings the count to zero releases the file lock. A call made at zero does
    // nothing.
    if (m_projectLockCount > 0 && --m_projectLockCount == 0)
        m_projectLock.Release();
}

// --- The user ----------------------------------------------------------------------------------

void CVQDoc::Message(const std::string& text, VQIcon icon) {
    // With the user present the text goes to the observer. Unattended, it goes to the log file, or
    // to the log panel when no log path is set.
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
    // When unattended or without an observer, the caller's unattended answer is returned without
    // asking.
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
    // When unattended or without an observer, the proposed path is kept and counts as chosen.
    return !UserPresent() || !m_observer || m_observer->ChooseSavePath(path);
}

void CVQDoc::Status(const std::string& text) {
    if (!m_observer)
        return;
    m_observer->StatusText(text);
}

void CVQDoc::TreeNotice(const CVQDocNode* node, VQTreeChange change) {
    if (!m_observer || !node)
        return;
    CVQTreeNotice notice;
    notice.change = change;
    notice.generation = m_tree.Generation();
    notice.id = node->id;
    if (notice.id == 0)
        return; // removed meanwhile: the view has forgotten it
    if (const CVQDocNode* parent = node->parent.load())
        notice.parentId = parent->id;
    // The values are copied now, so the notice stays valid after the node changes.
    CVQNodeValues& v = notice.values;
    v.kind = node->kind;
    v.status = node->status;
    v.reason = node->reason;
    v.group = node->group;
    v.level = node->level;
    v.size = node->size;
    v.selection = node->selection;
    m_observer->TreeChanged(notice);
}

void CVQDoc::TreeReloaded() {
    if (!m_observer)
        return;
    CVQTreeNotice notice;
    notice.change = VQTreeChange::Reloaded;
    notice.generation = m_tree.Generation();
    m_observer->TreeChanged(notice);
}

void CVQDoc::WorkerRow(int worker, const CVQWorkerRow& row) {
    if (!m_observer)
        return;
    m_observer->WorkerRow(worker, row);
}

void CVQDoc::Progress(int worker, int percent, std::size_t bytes) {
    if (!m_observer)
        return;
    m_observer->Progress(worker, percent, bytes);
}

void CVQDoc::RunEnded() {
    if (!m_observer)
        return;
    m_observer->RunEnded();
}

void CVQDoc::Totals(const CVQDownloadTotals& totals) {
    if (!m_observer)
        return;
    m_observer->Totals(totals);
}

// --- The contents tree -------------------------------------------------------------------------

// The setting itself is switched off, so that it is saved so.
void CVQDoc::SyncFastParse() {
    // fastParse is turned off through EditSettings, so every later reader of the settings sees the
    // switch.
    if (m_tree.IndexLost() && Settings()->fastParse)
        EditSettings([](CVQPrjSettings& s) { s.fastParse = 0; });
}

void CVQDoc::RebuildAddressIndex() {
    SyncFastParse();
    if (!Settings()->fastParse) {
        // With fastParse off, the index is dropped rather than left stale.
        m_tree.DropIndex();
        return;
    }
    // If the rebuild fails, fastParse is turned off.
    if (!m_tree.RebuildIndex())
        EditSettings([](CVQPrjSettings& s) { s.fastParse = 0; });
}

bool CVQDoc::DeleteBranch(CVQDocNode* node, bool deleteFiles, bool toTrash) {
    if (!node)
        return false;
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    {
        // The ids are read under the tree lock before detaching, for the notice sent afterwards.
        std::lock_guard lock(m_tree.Lock());
        id = node->id;
        parentId = node->parent.load() ? node->parent.load()->id.load() : 0;
    }
    // The file work may run after the download has ended: it keeps what it needs by value.
    const vq::CVQRemoveStoredFile remove = toTrash ? vq::TrashRemover() : vq::CVQRemoveStoredFile();
    const auto filesWork = [this, deleteFiles, remove](const std::vector<CVQStoredFile>& files) {
        vq::DeleteStoredFiles(
            files, deleteFiles, [this](std::string_view path) { return CopyFolderOf(path); },
            remove);
    };
    // If the detach is refused, no notice is sent.
    if (!m_tree.DetachBranch(node, filesWork))
        return false;
    RemovedNotice(id, parentId);
    return true;
}

bool CVQDoc::DeleteNodeKeepChildren(CVQDocNode* node) {
    if (!node)
        return false;
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    {
        std::lock_guard lock(m_tree.Lock());
        id = node->id;
        parentId = node->parent.load() ? node->parent.load()->id.load() : 0;
    }
    if (!m_tree.DeleteNodeKeepChildren(node))
        return false;
    // Its children moved up: the parent's children changed as a whole.
    RemovedNotice(id, parentId);
    return true;
}

// A Removed notice names the parent so the view can mark that parent as having lost children.
void CVQDoc::RemovedNotice(std::uint32_t id, std::uint32_t parentId) {
    if (!m_observer)
        return;
    CVQTreeNotice notice;
    notice.change = VQTreeChange::Removed;
    notice.generation = m_tree.Generation();
    notice.id = id;
    notice.parentId = parentId;
    m_observer->TreeChanged(notice);
}

// --- Save directory, starting directory and the path mapping ------------------------------------

std::string CVQDoc::SaveDirInUse() const {
    std::shared_lock lock(m_saveDirLock);
    return m_saveDirInUse;
}

std::string CVQDoc::StartDirUrl() const {
    std::shared_lock lock(m_startDirLock);
    return m_startDirUrl;
}

void CVQDoc::SetStartDirUrl(const std::string& url) {
    {
        std::lock_guard lock(m_startDirLock);
        m_startDirUrl = url;
    }
    // The mapper depends on the start directory, so it is rebuilt after every change to it.
    RebuildMapper();
}

bool CVQDoc::ExpandSaveDirectory(bool expandMacros) {
    // The fallback comes from the last files directory or the documents directory.
    const std::string fallback =
        vq::DefaultSaveDirectory(m_options.lastFilesDir, vq::DocumentsDirectory());
    const CVQSaveDirectory dir =
        ::ExpandSaveDirectory(Settings()->projectDir, fallback, expandMacros);
    SetSaveDirInUse(dir.saveDir);
    // Storing the directory in the settings as downloadDirInUse lets a later Install reopen the
    // same directory.
    EditSettings([&dir](CVQPrjSettings& s) { s.downloadDirInUse = dir.inUse; });
    return dir.created;
}

bool CVQDoc::UseSaveDirectory(std::string_view dir) {
    // The given directory is expanded without macros, with the current save directory as fallback.
    const CVQSaveDirectory expanded = ::ExpandSaveDirectory(dir, SaveDirInUse(), false);
    SetSaveDirInUse(expanded.saveDir);
    EditSettings([&expanded](CVQPrjSettings& s) { s.downloadDirInUse = expanded.inUse; });
    return expanded.created;
}

void CVQDoc::SetSaveDirInUse(const std::string& dir) {
    std::lock_guard lock(m_saveDirLock);
    m_saveDirInUse = dir;
}

void CVQDoc::RebuildMapper() {
    const std::shared_ptr<const CVQPrjSettings> settings = Settings();
    const CVQPrjSettings& s = *settings;
    CVQPathRules rules;
    rules.saveDir = SaveDirInUse();
    rules.startDirUrl = StartDirUrl();
    rules.dirStructure = s.dirStr;
    rules.defaultName = s.defFName;
    rules.retainFileNames = s.retainFileNames != 0;
    rules.renameHtml = s.renameHtml != 0;
    rules.keepQuery = s.keepQuery != 0;
    // Only the extensions of the HTML group reach the mapper.
    if (const CVQCustomArray* html = s.ExtList(vq::kGroupHtml))
        for (const CVQFileExt& entry : *html)
            rules.htmlExtensions.push_back(entry.ext);
    std::vector<std::string> own = OwnFilePaths();
    // The mapper gets the own files below the save directory, relative to it. The full list is
    // kept for CopyFolderOf.
    rules.ownFiles = RelativeOwnFiles(own, rules.saveDir);
    auto mapper = std::make_shared<const CVQLocalPathMapper>(std::move(rules));
    auto ownFiles = std::make_shared<const std::vector<std::string>>(std::move(own));
    // m_startDirLock also guards the mapper and the own-file list. Both are swapped together, so a
    // reader never sees one new and one old.
    std::lock_guard lock(m_startDirLock);
    m_mapper = std::move(mapper);
    m_ownFiles = std::move(ownFiles);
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
    // The log path is included even for a project that has no file yet.
    named.push_back(LogPath());
    std::vector<std::string> own;
    for (const std::string& path : named) {
        own.push_back(path);
        const std::string resolved = Resolved(path);
        // The resolved form is added only when it differs, so one name never gives the same path
        // twice.
        if (resolved != path)
            own.push_back(resolved);
    }
    return own;
}

CVQLocalPath CVQDoc::MapToLocalPath(std::string_view address, bool treatAsDirectory, bool isHtml,
                                    bool* outFlag) const {
    std::shared_ptr<const CVQLocalPathMapper> mapper;
    {
        std::shared_lock lock(m_startDirLock);
        // The pointer is copied under the lock and used after it, so a rebuild during the call
        // leaves this mapper alive.
        mapper = m_mapper;
    }
    CVQLocalPath local = mapper->Map(address, treatAsDirectory, isHtml);
    if (outFlag)
        *outFlag = local.needsConversion;
    else if (local.needsConversion)
        SetLinksNeedConversion();
    return local;
}

// --- Log and report ----------------------------------------------------------------------------

std::string CVQDoc::LogPath() const {
    const std::string title = Settings()->title;
    const std::string name = title.empty() ? VQText(IDS_NEW_PROJECT) : title;
    // An untitled project's log is named with the new-project text.
    return CVQDownloadLog::PathFor(m_pathName, SaveDirInUse(), name);
}

std::string CVQDoc::ReportPath() const {
    return CVQDownloadReport::PathFor(SaveDirInUse(), Settings()->title);
}

std::string CVQDoc::SaveDirectoryOf(std::string_view path) const {
    const std::string saveDir = SaveDirInUse();
    // A path below the save directory in use gives that directory. Otherwise, the part of
    // projectDir before any macro is tried.
    if (!saveDir.empty() && vq::IsPlainlyBelow(path, saveDir))
        return vq::DirectoryWithSlash(saveDir);
    const std::string fixed = FixedPartOfProjectDir(Settings()->projectDir);
    if (!fixed.empty() && vq::IsPlainlyBelow(path, fixed))
        return vq::DirectoryWithSlash(fixed);
    return {};
}

std::string CVQDoc::CopyFolderOf(std::string_view path) const {
    const std::string folder = SaveDirectoryOf(path);
    if (folder.empty())
        return {};
    std::shared_ptr<const CVQLocalPathMapper> mapper;
    std::shared_ptr<const std::vector<std::string>> own;
    {
        std::shared_lock lock(m_startDirLock);
        mapper = m_mapper;
        own = m_ownFiles;
    }
    // The mapper tests the path relative to the folder. The full list also catches own files
    // spelled the other way, ignoring case.
    if (mapper->IsOwnFile(path.substr(folder.size())))
        return {};
    for (const std::string& file : *own)
        if (vq::EqualsIgnoreCase(file, path))
            return {};
    return folder;
}

std::shared_ptr<const CVQLocalPathMapper> CVQDoc::Mapper() const {
    std::shared_lock lock(m_startDirLock);
    return m_mapper;
}
