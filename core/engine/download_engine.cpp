// Starting, running and stopping a download.
#include "core/engine/download_engine.h"

#include "core/address/address.h"
#include "core/address/contained_dir.h"
#include "core/engine/download_type.h"
#include "core/engine/run_context.h"
#include "core/engine/run_end.h"
#include "core/net/client.h"
#include "core/project/doc.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// The node of a branch asked for by id. Nodes are removed only by the thread that starts the
// download, and from the start on the run keeps removed ones in memory.
CVQDocNode* BranchOf(CVQDoc& doc, std::uint32_t id) {
    std::lock_guard lock(doc.TreeLock());
    return doc.Tree().NodeById(id);
}

} // namespace

CVQDownloadEngine::CVQDownloadEngine(CVQDoc& doc, CVQEngineOptions options)
    : m_doc(doc), m_options(options), m_nextNode(doc), m_linkRules(m_nextNode.Filter()) {
    m_doc.SetLinkRules(&m_linkRules);
}

CVQDownloadEngine::~CVQDownloadEngine() {
    // The project outlives the engine only if no thread of the run is left: past the close wait
    // the end is awaited for as long as it takes.
    while (!StopForClose()) {
    }
    if (m_doc.LinkRules() == &m_linkRules)
        m_doc.SetLinkRules(nullptr);
}

void CVQDownloadEngine::SetConversionRule(CVQEngineLinkRules::ConversionRule rule) {
    m_linkRules.SetConversionRule(std::move(rule));
}

bool CVQDownloadEngine::IsRunning() const {
    std::lock_guard lock(m_endLock);
    return !m_ended;
}

CVQTreeCounts CVQDownloadEngine::Counts() {
    return vq::CountTree(m_doc);
}

int CVQDownloadEngine::ChooseDownloadType(bool unattended) {
    const int runState = m_doc.Settings()->runState;
    if (unattended)
        return vq::UnattendedDownloadType(runState);
    const CVQDownloadTypeChoice choice = vq::DownloadTypeChoice(runState, Counts());
    if (!choice.ask)
        return choice.preselected;
    const int type = m_doc.ChooseDownloadType(choice.offered, choice.preselected);
    return (type & choice.offered) == type ? type : 0;
}

bool CVQDownloadEngine::Start(CVQStartRequest request) {
    if (IsRunning())
        return false;
    JoinControl();
    if (request.preview) {
        request.branch = nullptr;
        request.branchId = 0;
    }
    if (request.branchId && !(request.branch = BranchOf(m_doc, request.branchId)))
        return false; // removed since it was chosen
    // Two downloads of one project would overwrite each other's files and project file.
    if (!m_doc.LockForDownload())
        return false;
    m_holdsLock = true;
    const int type = request.type ? request.type : ChooseDownloadType(request.unattended);
    if (type == 0) {
        ReleaseLock();
        return false;
    }
    request.type = type;

    std::vector<std::string> startList;
    m_doc.Status(VQText(IDS_ENGINE_STARTING));
    if (!Prepare(request, type, startList)) {
        ReleaseLock();
        m_doc.Status(VQText(IDS_ENGINE_STOPPED));
        return false;
    }
    m_request = request;
    {
        std::lock_guard lock(m_contextLock);
        m_context =
            std::make_unique<CVQRunContext>(m_doc, m_options, m_hooks, m_request, m_nextNode);
    }
    {
        std::lock_guard lock(m_endLock);
        m_ended = false;
    }
    // Nodes removed during the run stay in memory until it has ended: workers stand on them.
    m_doc.Tree().HoldNodes();
    m_control = std::thread(&CVQDownloadEngine::Control, this, std::move(startList));
    return true;
}

void CVQDownloadEngine::PrepareTree(const CVQStartRequest& request, int type) {
    CVQDocTree& tree = m_doc.Tree();
    CVQDocNode* branch = request.branch;
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    switch (type) {
    case kDownloadNew: {
        bool clear = settings->trInit != 0 && !branch;
        // After a completed preview the user decides whether its tree is kept.
        if (clear && !request.preview && settings->runState == kRunPreviewCompleted &&
            !request.unattended)
            clear = m_doc.Ask(VQText(IDS_ENGINE_INIT_TREE), false, VQAnswer::No, VQAnswer::No) ==
                    VQAnswer::Yes;
        if (clear) {
            tree.CreateRoot(settings->title);
            m_doc.TreeReloaded();
        } else {
            tree.ResetForNewDownload(branch);
        }
        break;
    }
    case kDownloadContinue:
        tree.PrepareContinue(branch);
        break;
    case kDownloadFailed:
        tree.PrepareFailedOnly(branch);
        break;
    case kDownloadIncomplete:
        tree.PrepareIncompleteOnly(branch);
        break;
    default:
        break; // the selection as it is
    }
}

bool CVQDownloadEngine::Prepare(const CVQStartRequest& request, int type,
                                std::vector<std::string>& startList) {
    CVQDownloadState& state = m_doc.Run();
    state.downloadType = type;
    state.preview = request.preview;
    state.branchMode = request.branch != nullptr;
    state.branchNode = request.branch;
    m_targets.Take(m_doc.Tree());
    std::uint64_t storedBefore = 0;
    m_doc.Tree().WalkPreOrder(nullptr, [&storedBefore](CVQDocNode& n) {
        storedBefore += n.status == kStatusDownloaded || n.status == kStatusToCheck;
        return true;
    });
    state.filesStoredBefore = storedBefore;
    PrepareTree(request, type);

    if (!m_doc.ExpandSaveDirectory(true)) {
        m_doc.Message(VQFormat(IDS_ENGINE_SAVE_DIR_FAILED, m_doc.SaveDirInUse().c_str()),
                      VQIcon::Stop);
        state.preview = false;
        state.branchMode = false;
        state.branchNode = nullptr;
        return false;
    }
    // Spare files of a run that was killed or cut off hold nothing that is kept.
    vq::RemoveLeftOverTemporaries(m_doc.SaveDirInUse());
    const std::shared_ptr<const CVQPrjSettings> held = m_doc.Settings();
    const CVQPrjSettings& settings = *held;
    // Every backslash of a start address becomes a slash; a branch is its node's address.
    if (request.branch) {
        startList.push_back(std::string(request.branch->Address()));
    } else {
        startList = settings.DownloadUrls();
        if (startList.size() > CVQPrjSettings::kMaxStartUrls)
            startList.resize(CVQPrjSettings::kMaxStartUrls);
    }
    for (std::string& address : startList)
        std::replace(address.begin(), address.end(), '\\', '/');
    const std::vector<std::string> urls = settings.DownloadUrls();
    const std::string first = urls.empty() ? std::string() : urls.front();
    m_doc.SetStartDirUrl(vq::DirectoryUrl(first));

    state.running = true;
    state.stopRequest.Clear();
    state.stopReason = kStopNone;
    state.paused = false;
    state.closing = false;
    state.stoppedByUser = false;
    state.diskFull = false;
    state.keepWaiting = true;
    state.ClearWorkerSlots();
    state.startTime = static_cast<std::int64_t>(std::time(nullptr));
    state.threadLimit = std::clamp(settings.threads, 1, CVQRunContext::kMaxWorkers);
    state.ResetCounters();
    // Pages an earlier run marked and did not convert (it was stopped before its pass) are
    // converted by this one, even when it marks none itself.
    std::uint64_t downloaded = 0;
    std::uint64_t failed = 0;
    std::uint64_t bytes = 0;
    bool marked = false;
    m_doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& n) {
        downloaded += n.status == kStatusDownloaded;
        failed += n.status == kStatusError;
        bytes += n.status == kStatusDownloaded ? n.size.load() : 0;
        marked = marked || (n.selection & kSelNeedsConversion) != 0;
        return true;
    });
    m_doc.SetLinksNeedConversion(marked);
    if (type == kDownloadContinue) {
        state.filesStored = downloaded;
        state.carriedFiles = downloaded;
        state.carriedFailed = failed;
        state.carriedBytes = bytes;
    }

    m_doc.Log().SetPath(m_doc.LogPath());
    m_doc.Log().Start(settings.keepLogFile != 0);
    if (settings.report)
        m_doc.Report().Start(m_doc.SaveDirInUse(), m_doc.ReportPath());

    CVQInet::SetWorkOffline(false);

    state.speedLevel = 10;
    m_doc.EditSettings([](CVQPrjSettings& s) { s.runState = kRunRunning; });
    if (m_doc.IsModified())
        m_doc.Save();
    m_doc.Tree().Recount();
    m_doc.RebuildAddressIndex();
    state.conversionScope = 1;
    return true;
}

void CVQDownloadEngine::Control(std::vector<std::string> startList) {
    CVQDownloadState& state = m_doc.Run();
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    // Dialing waits for the line; here a stop ends the wait and the window stays free.
    if (m_hooks.dialUp) {
        std::string message;
        if (!m_hooks.dialUp->Connect(m_doc, message))
            m_doc.Log().Text(VQFormat(IDS_LOG_DIALER_ERROR, message.c_str()));
    }
    m_doc.Log().Started(state.preview, vq::LocalTime());
    if (settings->report) {
        CVQReportHeader header;
        header.projectPath = m_doc.PathName();
        header.title = settings->title;
        header.startAddresses = settings->DownloadUrls();
        header.projectDir = settings->projectDir;
        header.started = vq::LocalTime();
        m_doc.Report().Header(header);
    }
    m_doc.Status(VQText(IDS_ENGINE_STARTING));
    if (IsSpecialDownload(state.downloadType)) {
        std::uint64_t chosen = 0;
        const int type = state.downloadType;
        m_doc.Tree().WalkPreOrder(nullptr, [&chosen, type](CVQDocNode& n) {
            chosen += CVQNodeQueue::Qualifies(n, type);
            return true;
        });
        m_context->SetChosenCount(chosen);
    }

    for (std::size_t i = 0; i < startList.size() && !state.stopRequest; ++i)
        RunStartAddress(static_cast<int>(i), startList[i]);

    m_targets.MarkPagesIfChanged(m_doc);
    CVQRunEnd(*m_context).Finish();
    {
        std::lock_guard lock(m_contextLock);
        m_context.reset();
    }
    // Every worker has ended: nodes removed during the run, and their files, may go now.
    state.branchNode = nullptr;
    m_request.branch = nullptr;
    m_doc.Tree().ReleaseNodes();
    // Closing saves the project before it lets another download in.
    if (!state.closing)
        ReleaseLock();
    SignalEnded();
}

void CVQDownloadEngine::SignalEnded() {
    {
        std::lock_guard lock(m_endLock);
        m_ended = true;
    }
    m_endWake.notify_all();
    // Whoever starts the next run or destroys the engine joins this thread first.
    m_doc.RunEnded();
}

void CVQDownloadEngine::JoinControl() {
    if (m_control.joinable())
        m_control.join();
}

void CVQDownloadEngine::RunStartAddress(int index, const std::string& address) {
    CVQDownloadState& state = m_doc.Run();
    CVQRunContext& run = *m_context;
    state.startIndex = index;
    // In a branch the server and directory rules keep referring to the site's start.
    const std::vector<std::string> urls = m_doc.Settings()->DownloadUrls();
    const std::string& from = state.branchMode && !urls.empty() ? urls.front() : address;
    const std::string startDir = vq::DirectoryUrl(from);
    m_doc.SetStartDirUrl(startDir);
    m_nextNode.Begin(state.downloadType, state.branchNode, startDir);
    state.ClearWorkerSlots();
    state.keepWaiting = true;
    const int workers = std::clamp(state.threadLimit.load(), 1, CVQRunContext::kMaxWorkers);
    for (int w = 0; w < workers; ++w) {
        m_doc.WorkerRow(w, CVQWorkerRow{});
        run.Reserve(w);
    }
    // Workers 0 and 1 start together, every further one a stagger later, so that the server is
    // not met by all connections at once; at full speed ("NoPacing") all start together. A site
    // that runs out of work first ends without waiting for the rest of the starts.
    run.Launch(0, address);
    const bool stagger = !(m_doc.NoPacing() && state.speedLevel == 10);
    for (int w = 1; w < workers; ++w) {
        if (state.stopRequest || !state.keepWaiting) {
            run.Unreserve(w);
            continue;
        }
        run.Launch(w, {});
        if (stagger && w + 1 < workers)
            run.StaggerPause(m_options.workerStaggerMs);
    }
    run.JoinAll();
    m_nextNode.End();
}

void CVQDownloadEngine::ReleaseLock() {
    if (m_holdsLock.exchange(false))
        m_doc.UnlockDownload();
}

void CVQDownloadEngine::Wake() {
    std::lock_guard lock(m_contextLock);
    if (m_context)
        m_context->WakeAll();
}

void CVQDownloadEngine::Stop() {
    if (!IsRunning())
        return;
    // Told before the stop is set, so that the run's own "Stopped" comes after it.
    m_doc.Status(VQText(IDS_ENGINE_STOPPING));
    CVQDownloadState& state = m_doc.Run();
    state.stopRequest.Set();
    state.paused = false;
    state.converting = false; // the pass after the download ends too
    Wake();
}

bool CVQDownloadEngine::StopForClose() {
    return StopForClose(std::chrono::milliseconds(m_options.closeWaitMs));
}

bool CVQDownloadEngine::StopForClose(std::chrono::milliseconds wait) {
    if (!m_control.joinable())
        return true;
    CVQDownloadState& state = m_doc.Run();
    if (IsRunning()) {
        state.closing = true;
        Stop();
        m_doc.BeginWait(VQText(IDS_ENGINE_STOP_WAIT));
        const bool ended = WaitUntilEnded(wait);
        m_doc.EndWait();
        if (!ended)
            return false;
    }
    // The control thread has taken its last step (or was done before): this returns at once.
    JoinControl();
    // A run that ended by itself before the close keeps its end; one ended by the close (now or
    // after an earlier wait ran out) is saved as stopped.
    if (!state.closing)
        return true;
    state.closing = false;
    // A run that wrote its own end before the close reached it (the window closes on that end,
    // while the run still frees its tree) keeps it: the copy is complete.
    m_doc.EditSettings([](CVQPrjSettings& s) {
        if (s.runState != kRunCompleted && s.runState != kRunPreviewCompleted)
            s.runState = kRunStopped;
    });
    if (!m_doc.PathName().empty())
        m_doc.Save();
    ReleaseLock();
    return true;
}

void CVQDownloadEngine::Pause(bool paused) {
    if (!IsRunning())
        return;
    m_doc.Run().paused = paused;
    m_doc.Status(VQText(paused ? IDS_ENGINE_PAUSED : IDS_ENGINE_DOWNLOADING));
    Wake();
}

void CVQDownloadEngine::Skip(int worker) {
    m_doc.Run().RequestSkip(worker);
}

void CVQDownloadEngine::SetThreadLimit(int threads) {
    m_doc.EditSettings([threads](CVQPrjSettings& s) { s.threads = threads; });
    m_doc.Run().threadLimit = std::clamp(threads, 1, CVQRunContext::kMaxWorkers);
}

bool CVQDownloadEngine::WaitUntilEnded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_endLock);
    return m_endWake.wait_for(lock, timeout, [this] { return m_ended; });
}

void CVQDownloadEngine::WaitUntilEnded() {
    JoinControl();
}
