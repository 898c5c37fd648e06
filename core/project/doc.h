// The open project: its settings, its contents tree, the state of a running download, its
// locks, its log and report, and the project file it lives in.
#pragma once

#include "core/address/local_path_mapper.h"
#include "core/project/doc_observer.h"
#include "core/project/doc_tree.h"
#include "core/project/download_log.h"
#include "core/project/download_report.h"
#include "core/project/download_state.h"
#include "core/project/program_options.h"
#include "core/project/project_file.h"
#include "core/project/project_lock.h"
#include "core/project/project_settings.h"
#include "core/project/ranked_mutex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CVQFileClassifier;
class CVQLinkConverter;
class CVQLinkRules;

// Threads and locks
//
// Threads. The window's thread (or the terminal front end's main thread) owns the project: it
// opens, saves, closes, edits the settings and starts and stops downloads; questions and messages
// come only on it. A download runs on one control thread and up to 100 worker threads, which own
// their client and parser and share only the project; the control thread runs the end of the run
// (conversion pass, export, log summary) and asks the user only through the engine's hooks, whose
// waits end at once at a stop (CVQPrompt). Workers never call a window: notices carry ids and
// values, and a view gathers them in a CVQChangeSet that it takes from its own thread at 5-10 Hz.
//
// What guards what. Settings: an immutable snapshot (Settings()) that readers hold while they
// read, replaced as a whole by EditSettings. Run flags and counters: atomics of CVQDownloadState.
// A node's status, selection, reason, size and group: atomics, written by the worker that holds
// the node (status 1) or by the control thread. Node texts and links: the tree lock. Nodes removed
// during a download: kept until it ends (CVQDocTree::HoldNodes), so that no worker reads freed
// memory. No lock is held while waiting, sleeping, calling an observer (which may call the project
// back) or writing a file that the workers do not share (the log, whose lines must not
// interleave, is the one shared file). An observer takes notices from many threads at once: it
// keeps them apart itself (CVQChangeSet does).
//
// The lock order (a thread holding a lock takes only locks further down; debug builds check it,
// VQLockRank):
//   save lock        CVQDoc       one save at a time, from the snapshot to the renamed file
//   link lock        CVQDoc       the parser's look-up-then-add of one tag's links
//   tree lock        CVQDocTree   adding, unlinking, freeing nodes; node texts; whole-tree reads
//   queue lock       CVQDoc       the engine's choice of the next node; unlinking nodes
//   node-queue lock  CVQNodeQueue the engine's frontier, fed under the tree or the queue lock
//   index lock       CVQDocTree   the address index
//   settings locks   CVQDoc       one edit at a time, then the swap of the snapshot
//   save-dir lock    CVQDoc       the save directory in use
//   start-dir lock   CVQDoc       the starting directory URL and the path mapping made from it
//   lock-file lock   CVQDoc       the holders of the project's lock file (taken and let go with it)
//   log lock         CVQDownloadLog, report lock CVQDownloadReport: one entry at a time
// Leaf locks, under which nothing else is taken: the engine's wait and worker-slot locks
// (CVQRunContext), its end-of-run lock, the stop signal's and a prompt's, the probe answers'
// (CVQProbeAnswers), the run's memory of failed host look-ups (CVQHostFailures), the run's
// per-server robots.txt, pauses and transfer counts (CVQHostCourtesy, whose waits are the stop
// signal's, taken with its own lock let go), the workers' turns at reading pages (CVQParseTurns:
// a turn is waited for with no lock held and kept while the page is read, its locks taken in it).
class CVQDoc {
public:
    // The program options outlive the project.
    explicit CVQDoc(const CVQProgramOptions& options);
    ~CVQDoc();
    CVQDoc(const CVQDoc&) = delete;
    CVQDoc& operator=(const CVQDoc&) = delete;

    // --- Settings ---------------------------------------------------------------------------
    // The current settings record. Hold the pointer for as long as the values are read (a
    // reference taken from a temporary pointer may outlive the record): an edit replaces the
    // record, never changes it in place.
    std::shared_ptr<const CVQPrjSettings> Settings() const;
    // Copies the record, lets edit change the copy and puts it in place of the record (one edit
    // at a time); the path mapping follows. A running download sees the new values from its next
    // file on. edit must not edit the settings itself.
    void EditSettings(const std::function<void(CVQPrjSettings&)>& edit);
    // The extension lists of the current record, ready for classifying names: made once per
    // edit, so that the parser of every file shares it.
    std::shared_ptr<const CVQFileClassifier> Classifier() const;
    void SetSettings(const CVQPrjSettings& settings);

    CVQDocTree& Tree() { return m_tree; }
    const CVQDocTree& Tree() const { return m_tree; }
    CVQDownloadState& Run() { return m_run; }
    const CVQDownloadState& Run() const { return m_run; }
    const CVQProgramOptions& Options() const { return m_options; }
    // No pauses at speed level 10: the "NoPacing" option, or full speed chosen for this project.
    bool NoPacing() const { return m_options.noPacing || m_run.fullSpeed; }

    // --- The project and its file ---------------------------------------------------------
    // A new project: defaults, then the default template when the program options name one.
    void NewProject();
    // Reads a project file; messages and the backup question go through the observer. Without
    // offerBackup a damaged file is only reported, for a front end that offers the backup its
    // own way.
    bool Load(const std::string& path, bool offerBackup = true);
    // Writes the project through a temporary copy, keeping the backup when the options say so.
    // An empty path saves to the current file name. The tree and queue locks are held only
    // while the file's bytes are built, not while they are written: workers and views go on.
    bool Save(const std::string& path = {});
    // Where a project without a file goes: its title as a file name in its expanded save
    // directory (which is created).
    std::string ProposedPath();
    // Opens the backup copy as the project and, when that works, copies it over the project file.
    bool LoadBackup(const std::string& path);
    // The question on closing a changed project (saved without asking when unattended, when the
    // "AutoSave" option is on or when marked so); false when the user cancelled or the save
    // failed, so that the caller keeps the project open.
    bool SaveModified(bool withCancel = false);
    // Saves a project that has a file name; it may run during a download.
    bool AutoSave();
    // Marks the project to be saved without a question when it closes (the finishing procedure).
    void SetSaveWithoutQuestion(bool value = true) { m_saveWithoutQuestion = value; }
    static bool IsProjectFile(const std::string& path);
    // The project path with its extension replaced by "vqb" (a "." added when it has none).
    static std::string BackupPath(const std::string& projectPath);

    // Decrypts a project file that begins with "PK" into a plain project file; none until the
    // privacy encryption is installed.
    using CVQDecryptHook = std::function<bool(const std::string& path, std::string& plainPath)>;
    void SetDecryptHook(CVQDecryptHook hook) { m_decrypt = std::move(hook); }
    // Runs after a project file was read (the privacy encryption unpacks the downloaded files).
    using CVQOpenedHook = std::function<void(CVQDoc& doc)>;
    void SetOpenedHook(CVQOpenedHook hook) { m_opened = std::move(hook); }

    const std::string& PathName() const { return m_pathName; }
    void SetPathName(const std::string& path);
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }
    bool IsValid() const { return m_valid; }

    // --- One download at a time -------------------------------------------------------------
    // Locks the project file against a second download by another program or another open
    // project of the same file, for as long as a download (or another change of the copy)
    // runs. False, after a message that names the holder, when one holds it; a lock file that
    // cannot be made is told and does not stop the work. Calls nest: the lock goes with the
    // last UnlockDownload. A project without a file name needs no lock. With refusal the text
    // goes there instead of a message. With path the file is locked before it is opened (a
    // command that decrypts it on opening); the document keeps that lock until it goes.
    bool LockForDownload(std::string* refusal = nullptr, const std::string& path = {});
    void UnlockDownload();

    // --- The user -------------------------------------------------------------------------
    void SetObserver(CVQDocObserver* observer) { m_observer = observer; }
    // Unattended runs (command line, scheduler) have no user: messages become log lines and
    // questions take the answer the unattended rules give.
    void SetUserPresent(bool present) { m_userPresent = present; }
    bool UserPresent() const { return m_userPresent; }
    void Message(const std::string& text, VQIcon icon);
    // The "please wait" window around a long wait; only while the user is present.
    void BeginWait(const std::string& text);
    void EndWait();
    VQAnswer Ask(const std::string& text, bool withCancel, VQAnswer preselected,
                 VQAnswer unattended);
    // The download type the user picks among offered (type bits); 0 when cancelled. Unattended
    // runs take the preselected type.
    int ChooseDownloadType(int offered, int preselected);
    // A file name for a project saved for the first time; unattended runs take the proposal.
    bool ChooseSavePath(std::string& path);

    // --- Notices (any thread; see CVQDocObserver) -----------------------------------------
    void Status(const std::string& text);
    // A node was added or changed; the caller holds the node (a worker its own, or under the
    // tree lock). Nothing is sent for a node that was removed.
    void TreeNotice(const CVQDocNode* node, VQTreeChange change);
    // The whole tree was replaced.
    void TreeReloaded();
    void WorkerRow(int worker, const CVQWorkerRow& row);
    void Progress(int worker, int percent, std::size_t bytes);
    void Totals(const CVQDownloadTotals& totals);
    void RunEnded();

    // --- Locks (see the lock order above) --------------------------------------------------
    CVQRankedMutex& TreeLock() { return m_tree.Lock(); }
    CVQRankedMutex& QueueLock() { return m_queueLock; }
    CVQRankedMutex& LinkLock() { return m_linkLock; }

    // --- The contents tree -----------------------------------------------------------------
    // At the start of a download: a fresh address index while VQ_FASTPARSE is on. When it
    // cannot be built VQ_FASTPARSE is switched off (and saved so); lookups then walk the tree.
    void RebuildAddressIndex();
    // Removes a branch (never the root) with or without its stored files; the file work touches
    // only files inside the project's save directory and happens with no lock held. During a
    // download the branch leaves the tree at once, and its nodes and files go when the download
    // has ended (a worker may still be fetching or reading one of them). toTrash: the files go
    // to the desktop's trash (deleted only where none can be had), as a user's deletion does.
    bool DeleteBranch(CVQDocNode* node, bool deleteFiles, bool toTrash = false);
    // Removes only the node; its children take its place.
    bool DeleteNodeKeepChildren(CVQDocNode* node);

    // --- Save directory, starting directory and the path mapping --------------------------
    std::string SaveDirInUse() const;
    std::string StartDirUrl() const;
    void SetStartDirUrl(const std::string& url);
    // Expands VQ_PROJECT_DIR (with or without the date and time macros) into the save
    // directory in use and creates it; false when it cannot be created.
    bool ExpandSaveDirectory(bool expandMacros);
    // Makes dir (a download directory in use of an earlier download) the save directory in use
    // again and creates it; false when it cannot be created.
    bool UseSaveDirectory(std::string_view dir);
    // Maps an address with the project's rules. Without outFlag a changed name sets the
    // project's links-need-conversion flag.
    CVQLocalPath MapToLocalPath(std::string_view address, bool treatAsDirectory, bool isHtml,
                                bool* outFlag = nullptr) const;

    // Whether the project file had to be repaired or defaulted in part when it was read: its tree
    // is then no safe guide to what a site lost, and no download deletes outdated files.
    bool ReadRepaired() const { return m_readRepaired; }

    bool LinksNeedConversion() const { return m_linksNeedConversion; }
    void SetLinksNeedConversion(bool value = true) const { m_linksNeedConversion = value; }

    // --- Log and report -------------------------------------------------------------------
    CVQDownloadLog& Log() { return m_log; }
    CVQDownloadReport& Report() { return m_report; }
    // The project path with ".log", or the save directory + title + ".log" without a file.
    std::string LogPath() const;
    // The save directory + "_VQReport/" + title + "_Report.htm".
    std::string ReportPath() const;
    // Which folder holds path, plainly below it (ending in "/"): the save directory in use, or
    // VQ_PROJECT_DIR up to its first date or time macro; empty for none.
    std::string SaveDirectoryOf(std::string_view path) const;
    // Whether a stored file may be deleted or changed by the project: one of those folders
    // holds it.
    bool IsInsideSaveDirectory(std::string_view path) const {
        return !SaveDirectoryOf(path).empty();
    }
    // The folder below which a file of the copy may be written, renamed or deleted:
    // SaveDirectoryOf, but empty for the program's own files (the project file, its backup, its
    // lock, its log, the report folder, any ".vqp", ".vqb" or ".vqz" name), which the copy
    // never replaces.
    std::string CopyFolderOf(std::string_view path) const;
    // The mapping in use, for the rules of the client that rename a stored file.
    std::shared_ptr<const CVQLocalPathMapper> Mapper() const;

    // --- Rules of the higher floors -------------------------------------------------------
    void SetLinkRules(CVQLinkRules* rules) { m_linkRules = rules; }
    CVQLinkRules* LinkRules() const { return m_linkRules; }
    // What links become for offline browsing; none leaves every link as it is.
    void SetLinkConverter(CVQLinkConverter* converter) { m_linkConverter = converter; }
    CVQLinkConverter* LinkConverter() const { return m_linkConverter; }

private:
    enum class VQLoadMode { OfferBackup, NoBackup };
    bool LoadFile(const std::string& path, VQLoadMode mode);
    bool OfferBackup(const std::string& path, bool askFirst);
    void Install(CVQPrjSettings& settings, CVQDocTree& tree, const std::string& path);
    VQFileResult WriteProject(const std::string& target);
    void RemovedNotice(std::uint32_t id, std::uint32_t parentId);
    void RebuildMapper();
    std::vector<std::string> OwnFilePaths() const;
    void SyncFastParse();
    void SetSaveDirInUse(const std::string& dir);

    const CVQProgramOptions& m_options;
    std::shared_ptr<const CVQPrjSettings> m_settings;      // under m_settingsLock
    std::shared_ptr<const CVQFileClassifier> m_classifier; // of m_settings, under m_settingsLock
    CVQDocTree m_tree;
    CVQDownloadState m_run;
    CVQDownloadLog m_log;
    CVQDownloadReport m_report;

    std::string m_pathName;
    std::atomic<bool> m_modified{false};
    bool m_valid = true;
    bool m_userPresent = true;
    bool m_saveWithoutQuestion = false;
    CVQDocObserver* m_observer = nullptr;
    CVQLinkRules* m_linkRules = nullptr;
    CVQLinkConverter* m_linkConverter = nullptr;
    CVQDecryptHook m_decrypt;
    CVQOpenedHook m_opened;
    mutable std::atomic<bool> m_linksNeedConversion{false};
    bool m_readRepaired = false;

    CVQRankedMutex m_saveLock{VQLockRank::kSave};
    CVQRankedMutex m_linkLock{VQLockRank::kLink};
    CVQRankedMutex m_queueLock{VQLockRank::kQueue};
    CVQRankedMutex m_settingsEditLock{VQLockRank::kSettingsEdit};
    mutable CVQRankedMutex m_settingsLock{VQLockRank::kSettings};
    mutable CVQRankedMutex m_saveDirLock{VQLockRank::kSaveDir};
    mutable CVQRankedMutex m_startDirLock{VQLockRank::kStartDir};
    std::string m_saveDirInUse;
    std::string m_startDirUrl;
    std::shared_ptr<const CVQLocalPathMapper> m_mapper; // under m_startDirLock
    // Shared, not copied, by every look at a stored file's folder.
    std::shared_ptr<const std::vector<std::string>> m_ownFiles; // under m_startDirLock
    CVQRankedMutex m_projectLockLock{VQLockRank::kProjectLock};
    CVQProjectLock m_projectLock; // under m_projectLockLock
    int m_projectLockCount = 0;   // under m_projectLockLock
};
