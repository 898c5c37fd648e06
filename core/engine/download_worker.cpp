// The worker loop: the road of one address from the frontier to a status in the tree.
#include "core/engine/download_worker.h"

#include "core/address/address.h"
#include "core/address/contained_dir.h"
#include "core/address/text_util.h"
#include "core/content/tag_table.h"
#include "core/engine/download_limits.h"
#include "core/engine/robots_fetch.h"
#include "core/engine/run_context.h"
#include "core/net/response_check.h"
#include "core/project/doc.h"
#include "core/project/file_classifier.h"
#include "core/project/text_format.h"
#include "core/resources/string_table.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace vq {

std::string WithProtocol(std::string_view address) {
    if (!ProtocolPrefix(address).empty())
        return std::string(address);
    if (address.starts_with('/') || (address.size() > 1 && address[1] == ':'))
        return "file://" + std::string(address);
    return "http://" + std::string(address);
}

} // namespace vq

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::uint64_t StoredLength(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = path.empty() ? 0 : fs::file_size(path, ec);
    return ec ? 0 : size;
}

std::uint32_t NodeSize(std::uint64_t size) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
}

std::string FileNameOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The longest Crawl-delay kept: a robots.txt asking for minutes between requests would stall the
// copy of its server.
constexpr double kMaxCrawlDelaySeconds = 30;

// "1.5", "10".
std::string DelayText(double seconds) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}

bool IsHttpAddress(std::string_view address) {
    const std::string prefix = vq::ToLowerAscii(vq::ProtocolPrefix(address));
    return prefix == "http://" || prefix == "https://";
}

bool IsNetworkAddress(std::string_view address) {
    return IsHttpAddress(address) || vq::ToLowerAscii(vq::ProtocolPrefix(address)) == "ftp://";
}

// A transfer slot of a server, held for one transfer.
class CVQServerTurn {
public:
    CVQServerTurn(CVQHostCourtesy& courtesy, std::string host, int cap)
        : m_courtesy(courtesy), m_host(std::move(host)) {
        m_entered = m_courtesy.Enter(m_host, cap);
    }
    ~CVQServerTurn() {
        if (m_entered)
            m_courtesy.Leave(m_host);
    }
    CVQServerTurn(const CVQServerTurn&) = delete;
    CVQServerTurn& operator=(const CVQServerTurn&) = delete;
    bool Entered() const { return m_entered; }

private:
    CVQHostCourtesy& m_courtesy;
    std::string m_host;
    bool m_entered = false;
};

// The start page of a list position: the root's children are the start pages in list order.
CVQDocNode* RootChildAt(CVQDocTree& tree, int position) {
    std::lock_guard lock(tree.Lock());
    CVQDocNode* n = tree.Root() ? tree.Root()->firstChild.load() : nullptr;
    for (int i = 0; n && i < position; ++i)
        n = n->next;
    return n;
}

} // namespace

CVQDownloadWorker::CVQDownloadWorker(CVQRunContext& run, int index, std::string startAddress)
    : m_run(run), m_doc(run.Doc()), m_index(index), m_startAddress(std::move(startAddress)) {}

void CVQDownloadWorker::Run() {
    CVQDownloadState& state = m_doc.Run();
    const int pollMs = m_run.Options().pollMs;
    m_inet.OpenSession(m_doc, m_index == 0, &m_run.Cookies(), &m_run.HostFailures());
    m_parser.UseClient(m_inet, &m_run.ProbeAnswers());
    AskOutsideTurn();
    m_parser.ReleaseOldFilesTo(&m_run.FileReleaser());
    // A page is read from the bytes its transfer kept, and written over in place through the
    // directory the transfer reached.
    m_inet.KeepPagesUpTo(CVQParser::InMemoryLimit());
    m_parser.OverwriteFreshPages(true, &m_inet.KeptDirectory());
    if (m_index == 0)
        Begin();

    while (!state.stopRequest) {
        while (state.paused && !state.stopRequest)
            m_run.Sleep(pollMs);
        if (state.stopRequest)
            break;
        if (m_haveAddress) {
            Handle();
            m_haveAddress = false;
            m_node = nullptr;
            m_takenStatus = kStatusToAnalyze;
            m_run.SendTotals();
            m_run.WakeUp();
        }
        if (m_index != 0 && m_index >= state.threadLimit) // lowered during the run
            break;
        if (state.paused) {
            ClearRow();
            m_run.Sleep(pollMs);
        }
        if (!SpeedPause())
            break;
        if (!TakeNext())
            break;
        if (m_index == 0)
            StartMissingWorkers();
        int reason = kStopNone;
        if (vq::LimitsSayStop(m_doc, Now(), reason)) {
            int none = kStopNone;
            if (reason != kStopNone)
                state.stopReason.compare_exchange_strong(none, reason);
            break;
        }
    }

    ClearRow();
    if (m_index == 0)
        state.keepWaiting = false;
    state.idle[static_cast<std::size_t>(m_index)] = false;
    m_inet.CloseSession(m_index == 0);
    m_run.Ended(m_index);
}

// Worker 0 begins with the start address and the node that stands for it.
void CVQDownloadWorker::Begin() {
    CVQDownloadState& state = m_doc.Run();
    CVQNextNode& next = m_run.NextNode();
    bool startNoted = false;
    // A first copy stopped before its start page was kept (a full disk failed the project's
    // save, a kill) left nothing to continue from: the continue begins where the copy does.
    const bool fresh = state.downloadType == kDownloadContinue && !state.branchMode &&
                       !RootChildAt(m_doc.Tree(), state.startIndex);
    if (state.downloadType == kDownloadNew || fresh) {
        m_address = vq::WithProtocol(m_startAddress);
        CVQDocNode* start = state.branchMode ? state.branchNode.load()
                                             : RootChildAt(m_doc.Tree(), state.startIndex);
        // A start address changed since the last run has its own node, if any.
        if (start && !state.branchMode && !vq::SameAddress(start->Address(), m_address))
            start = m_doc.Tree().FindByAddress(m_address);
        if (start) {
            // Whoever fetches it (another worker may take it first), the run's end looks at
            // how it ended.
            m_run.NoteStart(start);
            startNoted = true;
            if (next.TakeStartNode(*start, &m_takenStatus)) {
                m_node = start;
                m_address = std::string(start->Address());
            } else if (!TakeNext() || !m_haveAddress) {
                return;
            }
        }
    } else {
        const CVQNextNode::Choice choice =
            next.Take(m_index, [this](int self) { return m_run.OthersBusy(self); });
        if (!choice.node)
            return;
        m_node = choice.node;
        m_takenStatus = choice.previousStatus;
        m_address = std::string(m_node->Address());
        ShowRow(m_address, state.preview ? VQRowState::kScanning : VQRowState::kDownloading, 0);
    }

    // A start address with a template stands for a series: every address of it becomes a start
    // page, and the first one is fetched now.
    std::string first = m_address;
    std::vector<std::string> series;
    if (CVQParser::ExpandAddressTemplate(first, series) && !series.empty()) {
        CVQLinkList links;
        for (const std::string& address : series)
            links.push_back(CVQFoundLink{address});
        std::string base = vq::DirectoryUrl(first);
        m_parser.ProcessLinks(links, base, kRowNone, m_doc.Tree().Root(), m_doc);
        if (m_node)
            m_run.NextNode().Requeue(*m_node); // the template's own node is not fetched
        m_node = nullptr;
        m_address = first;
        if (CVQDocNode* node = m_doc.Tree().FindByAddress(first)) {
            if (next.TakeStartNode(*node, &m_takenStatus))
                m_node = node;
            else
                m_address.clear();
        }
    }
    m_haveAddress = !m_address.empty();
    // A first download has no start node yet: the fetch makes it.
    m_fetchingStart = m_haveAddress && !startNoted && state.downloadType == kDownloadNew;
}

// Takes the next node, or waits while others may still bring work; false when the worker ends.
bool CVQDownloadWorker::TakeNext() {
    CVQDownloadState& state = m_doc.Run();
    // Read before the look: the last busy worker may end between the look and the wait, and its
    // wake-up must not be lost (worker 0 would then end the run only after a whole poll).
    const std::uint64_t wakeSerial = m_run.WakeSerial();
    const CVQNextNode::Choice choice =
        m_run.NextNode().Take(m_index, [this](int self) { return m_run.OthersBusy(self); });
    if (choice.node) {
        m_node = choice.node;
        m_takenStatus = choice.previousStatus;
        m_address = std::string(m_node->Address());
        m_haveAddress = true;
        m_run.WakeUp(); // the next idle worker may find work too
        return true;
    }
    ClearRow();
    if (m_index == 0) {
        if (!choice.othersBusy) {
            state.keepWaiting = false;
            m_run.WakeAll();
            return false;
        }
    } else if (!state.keepWaiting) {
        return false;
    } else if (!choice.othersBusy) {
        m_run.WakeAll(); // worker 0 ends the run when nobody is busy: it must look again
    }
    m_run.WaitForWork(m_run.Options().pollMs, wakeSerial);
    return true;
}

bool CVQDownloadWorker::SpeedPause() {
    const int level = std::clamp(m_doc.Run().speedLevel.load(), 1, 10);
    if (level == 10 && m_doc.NoPacing())
        return !m_doc.Run().stopRequest.IsSet();
    return m_run.Sleep((10 - level) * 1000 / 9 + 25);
}

bool CVQDownloadWorker::PauseBetweenFiles() {
    const int pause = m_doc.Settings()->downldPause;
    if (m_firstFile || pause <= 0 || !m_lastSuccess)
        return true;
    const auto passed =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - *m_lastSuccess).count();
    if (passed >= pause)
        return true;
    return m_run.Sleep(static_cast<int>(pause - passed) * 1000);
}

void CVQDownloadWorker::StartMissingWorkers() {
    const int limit = std::clamp(m_doc.Run().threadLimit.load(), 1, CVQRunContext::kMaxWorkers);
    for (int i = 1; i < limit; ++i)
        if (m_run.Reserve(i))
            m_run.Launch(i, {});
}

// Asking a server waits for it: the turn goes to another worker meanwhile. The answers that the
// workers share are waited for outside the turn too: workers waiting in every turn for the answer
// of one that waits for a turn would wait for ever.
void CVQDownloadWorker::AskOutsideTurn() {
    m_parser.SetContentProbe([this, ask = m_parser.ContentProbe()](const std::string& address,
                                                                   CVQDoc& doc, int& contentClass) {
        const bool inTurn = std::exchange(m_inTurn, false);
        if (inTurn)
            m_run.ParseTurns().Leave();
        const int group = ask(address, doc, contentClass);
        if (inTurn)
            m_inTurn = m_run.ParseTurns().Enter(); // false at a stop: the reading ends early
        return group;
    });
}

void CVQDownloadWorker::ReadInTurn(const Attempt& attempt, CVQDocNode* node, bool storedCopy,
                                   std::string* received) {
    m_inTurn = m_run.ParseTurns().Enter();
    if (m_inTurn)
        m_parser.ParseFile(attempt.address, attempt.localPath, node, m_index, m_doc, storedCopy,
                           received);
    if (std::exchange(m_inTurn, false))
        m_run.ParseTurns().Leave();
}

bool CVQDownloadWorker::IsStartPage() const {
    const CVQDownloadState& state = m_doc.Run();
    if (!m_node || (state.branchMode && m_node == state.branchNode.load()))
        return true;
    std::lock_guard lock(m_doc.TreeLock());
    return m_node->parent == m_doc.Tree().Root();
}

// robots.txt speaks for the addresses the program finds by following links. The addresses the
// user typed are fetched whatever it says, and so are the files a special download fetches (the
// user picked them); a start address's server rules are read all the same, for its links.
bool CVQDownloadWorker::RobotsForbid(const CVQPrjSettings& settings) {
    if (!settings.robots || !IsHttpAddress(m_address) ||
        IsSpecialDownload(m_doc.Run().downloadType))
        return false;
    const std::string origin = vq::SchemeAndHost(m_address);
    const std::string host = vq::HostName(m_address);
    CVQHostCourtesy& courtesy = m_run.Courtesy();
    const auto rules = courtesy.Robots(origin, [&] {
        CVQRobotsRules read = vq::FetchRobots(m_inet, m_doc, origin);
        if (const std::optional<double> delay = read.CrawlDelay(); delay && *delay > 0) {
            const double kept = std::min(*delay, kMaxCrawlDelaySeconds);
            courtesy.SetDelay(host, std::chrono::milliseconds(static_cast<int>(kept * 1000)));
            m_doc.Log().Text(VQFormat(IDS_NET_LOG_CRAWL_DELAY, origin.c_str(),
                                      DelayText(*delay).c_str(), DelayText(kept).c_str()));
        }
        return read;
    });
    if (!rules || rules->Allows(vq::RobotsPath(m_address)) || IsStartPage())
        return false;
    CVQDownloadState& state = m_doc.Run();
    --state.filesHandled;
    ++state.filesFiltered;
    m_doc.Log().Text(VQFormat(IDS_NET_LOG_ROBOTS, origin.c_str(), m_address.c_str()));
    if (m_node) {
        m_node->status = kStatusFiltered;
        m_node->reason = kSkipRobots;
        m_doc.TreeNotice(m_node, VQTreeChange::Changed);
    }
    return true;
}

// A 429 or 503 with Retry-After: the server gets its pause (up to the project's longest) and the
// address waits its turn without counting as a retry, while the server has waits left.
bool CVQDownloadWorker::ServerAskedToWait(CVQDocNode* node) {
    const int status = m_inet.HttpStatus();
    const std::optional<std::int64_t>& asked = m_inet.RetryAfter();
    const int longest = m_doc.Settings()->retryWaitMax;
    if (!node || !asked || longest <= 0 || (status != 429 && status != 503))
        return false;
    const int wait = static_cast<int>(std::min<std::int64_t>(*asked, longest));
    if (!m_run.Courtesy().Defer(vq::HostName(m_address), std::chrono::seconds(wait)))
        return false;
    m_doc.Log().Text(VQFormat(IDS_NET_LOG_RETRY_AFTER, m_address.c_str(), status, wait));
    ClearRow();
    WaitsAgain(*node);
    return true;
}

bool CVQDownloadWorker::StoredEarlier() const {
    return m_takenStatus == kStatusToCheck || m_takenStatus == kStatusDownloaded;
}

std::string CVQDownloadWorker::ParentAddress(const CVQDocNode& node) const {
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocNode* parent = node.parent;
    return parent ? std::string(parent->Address()) : std::string();
}

void CVQDownloadWorker::ShowRow(const std::string& address, VQRowState state, std::uint64_t size) {
    CVQWorkerRow row;
    row.state = state;
    row.address = address;
    row.size = size;
    m_doc.WorkerRow(m_index, row);
}

void CVQDownloadWorker::ClearRow() {
    m_doc.WorkerRow(m_index, CVQWorkerRow{});
}

void CVQDownloadWorker::Handle() {
    CVQDownloadState& state = m_doc.Run();
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    CVQDocNode* node = m_node;
    ++state.filesHandled;
    const bool start = std::exchange(m_fetchingStart, false);

    const int retries = settings->retries;
    const bool isHtml = !node || node->IsHtml();
    const bool treatAsDirectory = !node || node->retries < retries / 2;
    const CVQLocalPath local = m_doc.MapToLocalPath(m_address, treatAsDirectory, isHtml);
    if (local.madeHarmless)
        m_doc.Log().Text(VQFormat(IDS_LOG_NAME_REDUCED, m_address.c_str(), local.path.c_str()));
    const std::string referrer = node ? ParentAddress(*node) : settings->refererUrl;

    if (!PauseBetweenFiles())
        return; // stopped: the node stays taken and the next run takes it up again
    m_firstFile = false;
    if (RobotsForbid(*settings)) {
        if (m_node)
            m_run.NextNode().Release(*m_node);
        return;
    }
    std::optional<CVQServerTurn> turn;
    if (IsNetworkAddress(m_address)) {
        turn.emplace(m_run.Courtesy(), vq::HostName(m_address), settings->hostCap);
        if (!turn->Entered())
            return; // stopped while the server's turn was awaited, as above
    }

    // The result fills the attempt's address and path (where redirects led) as the client ends.
    Attempt attempt;
    attempt.wasIncomplete = node && node->reason == kReasonIncomplete;
    attempt.knownSize = node ? node->size.load() : 0;
    CVQDownloadRequest request;
    request.address = m_address;
    request.localPath = local.path;
    request.workerIndex = m_index;
    request.reportRetryable = !node || node->retries >= retries;
    request.knownSize = attempt.knownSize;
    request.referrer = referrer;
    request.node = node;
    request.resume = attempt.wasIncomplete;
    static_cast<CVQDownloadResult&>(attempt) = m_inet.Download(request, m_doc);
    turn.reset();
    if (attempt.ok)
        Succeeded(attempt);
    else
        Failed(attempt);
    if (start)
        m_run.NoteStart(m_node);
    if (m_node)
        m_run.NextNode().Release(*m_node);
}

CVQDocNode* CVQDownloadWorker::MakeStartNode(const Attempt& attempt) {
    const CVQFileClass cls = vq::ClassifyAddress(*m_doc.Settings(), attempt.address);
    int group = cls.group != 0 ? cls.group : attempt.group;
    int contentClass = attempt.contentClass;
    if (group == 0)
        group = m_inet.ProbeContentKind(attempt.address, m_doc, contentClass);
    const std::string title = FileNameOfPath(attempt.localPath);
    CVQNodeInit init;
    init.kind = group == vq::kGroupHtml ? kNodePage : kNodeFile;
    init.address = attempt.address;
    init.title = title;
    init.localPath = attempt.localPath;
    init.group = group;
    init.contentClass = contentClass;
    init.extEnabled = cls.extEnabled;
    init.dirPosition = 0;
    init.level = 0;
    init.status = kStatusDownloading;
    CVQDocNode* node = m_doc.Tree().AddNode(m_doc.Tree().Root(), init);
    if (node) {
        m_doc.Tree().SetEntityTag(node, m_inet.EntityTag()); // the transfer had no node to keep it
        m_doc.TreeNotice(node, VQTreeChange::Added);
    }
    return node;
}

void CVQDownloadWorker::Succeeded(Attempt& attempt) {
    CVQDownloadState& state = m_doc.Run();
    const std::shared_ptr<const CVQPrjSettings> settings = m_doc.Settings();
    const bool preview = state.preview;
    CVQDocNode* node = m_node;
    if (!node) {
        node = MakeStartNode(attempt);
        m_node = node;
        if (!node) {
            --state.filesHandled; // the tree is full
            return;
        }
    }

    CVQDocTree& tree = m_doc.Tree();
    tree.SetLocalPath(node, attempt.localPath);
    if (attempt.group != 0) {
        node->group = static_cast<std::uint16_t>(attempt.group);
        node->kind = static_cast<std::uint8_t>(vq::NodeKindFor(
            attempt.group, attempt.contentClass, vq::PathExtension(attempt.localPath), false));
    }
    node->contentClass = static_cast<std::uint8_t>(attempt.contentClass);
    const std::uint64_t size = m_inet.Size();
    node->size = NodeSize(size);
    if (node->reason == kReasonIncomplete)
        node->reason = 0;
    node->status = preview && !node->IsHtml() ? kStatusDownloading : kStatusDownloaded;

    const int disposition = m_inet.Disposition();
    const bool stored = !(preview && !node->IsHtml());
    // An unchanged file that an earlier run stored was read then: its links are nodes already,
    // and its converted text stays as it is (see CVQTargetStates for when it must change).
    const bool readBefore = disposition == kDispDone && StoredEarlier();
    if (stored && (disposition == kDispTransferred || disposition == kDispFromCache ||
                   (!node->HasChildren() && !readBefore))) {
        // A file kept from an earlier run may hold the converted links, which stand for
        // stored files, not for the server's addresses they look like.
        const bool storedCopy = disposition == kDispDone;
        std::string* received = disposition == kDispTransferred ? m_inet.ReceivedPage() : nullptr;
        ReadInTurn(attempt, node, storedCopy, received);
        if (state.stopRequest) {
            // The scan may have ended early: the next run fetches and reads the page again
            // rather than keep a page whose links were only partly taken. A copy kept from an
            // earlier run stays; the next run checks it again.
            --state.filesHandled;
            ClearRow();
            if (storedCopy) {
                node->status = StoredEarlier() ? kStatusToCheck : kStatusToAnalyze;
                return;
            }
            DiscardPage(*node);
            node->status = kStatusToAnalyze;
            return;
        }
    }

    const VQRowState row = disposition == kDispDone        ? VQRowState::kUnchanged
                           : disposition == kDispFromCache ? VQRowState::kFromCache
                                                           : VQRowState::kDone;
    ShowRow(attempt.address, row, size);

    // New bytes: a resumed file counts only what this run added.
    const std::uint64_t before = attempt.wasIncomplete ? attempt.knownSize : 0;
    const std::uint64_t added = size > before ? size - before : 0;
    const auto count = [&] {
        ++state.filesStored;
        if (disposition == kDispTransferred) {
            ++state.filesTransferred;
            state.bytesStored += added;
            state.bytesAll += size;
        }
    };
    if (preview) {
        if (stored)
            count();
        if (node->IsHtml() && !settings->keepHtml)
            DiscardPage(*node);
    } else if (m_run.NextNode().Filter().KeepPage(*node, size)) {
        count();
    } else {
        DiscardPage(*node);
        --state.filesHandled;
    }
    ReportRow(attempt, 0);
    m_doc.TreeNotice(node, VQTreeChange::Changed);
    m_lastSuccess = Clock::now();
}

void CVQDownloadWorker::DiscardPage(CVQDocNode& node) {
    const std::string path(node.LocalPath());
    if (!path.empty())
        vq::DeleteStoredFiles({{path, node.group}}, true,
                              [this](std::string_view p) { return m_doc.CopyFolderOf(p); });
    m_doc.Tree().SetLocalPath(&node, {});
    node.status = kStatusDownloading;
}

void CVQDownloadWorker::RetryLater(CVQDocNode& node) {
    const int retries = m_doc.Settings()->retries;
    if (node.retries >= retries / 2) {
        // Further attempts go without the trailing slash, for good.
        std::string address(node.Address());
        if (!address.empty() && vq::IsSlash(address.back())) {
            address.pop_back();
            m_doc.Tree().SetAddress(&node, address);
            m_doc.Tree().SetLocalPath(&node, m_doc.MapToLocalPath(address, false, true).path);
        }
    }
    m_run.Sleep(m_run.Options().retryPauseMs);
    ++node.retries;
    WaitsAgain(node);
}

void CVQDownloadWorker::WaitsAgain(CVQDocNode& node) {
    // A special download keeps the node in the state it chose it by.
    const int type = m_doc.Run().downloadType;
    if (IsSpecialDownload(type)) {
        node.selection |= kSelSelected;
        node.status = type == kDownloadSelected ? kStatusToAnalyze : kStatusError;
    } else {
        node.status = kStatusToAnalyze;
    }
    m_run.NextNode().Requeue(node);
}

void CVQDownloadWorker::Failed(Attempt& attempt) {
    CVQDownloadState& state = m_doc.Run();
    CVQDocNode* node = m_node;
    --state.filesHandled;
    const int retries = m_doc.Settings()->retries;

    if (attempt.canRetry && ServerAskedToWait(node))
        return;
    if (attempt.canRetry && node && node->retries < retries) {
        ClearRow();
        RetryLater(*node);
        return;
    }
    if (!attempt.canRetry && attempt.interrupted) {
        ClearRow();
        if (!node)
            return;
        if (attempt.wasIncomplete) {
            node->status = kStatusError;
            node->reason = kReasonIncomplete;
            node->size = NodeSize(StoredLength(attempt.localPath));
            return;
        }
        // Fetched again from the start next time: no partial file stays behind (a stored file
        // that the transfer left alone is whole).
        const std::string folder = m_doc.CopyFolderOf(attempt.localPath);
        if (!folder.empty() && !m_inet.StoredFileKept())
            CVQContainedDir(folder, attempt.localPath, false).RemoveFile();
        node->status = kStatusToAnalyze;
        m_run.NextNode().Requeue(*node);
        return;
    }
    RecordFailure(attempt);
    // Only a file this node stored in an earlier run is outdated: a node found now (whose
    // mapped name may be another page's file) has none of its own.
    if (node && m_inet.HttpStatus() == 404 && m_doc.Settings()->delOutdated && StoredEarlier())
        m_run.Outdated().Add(*node);
    if (node)
        m_doc.TreeNotice(node, VQTreeChange::Changed);
}

// A failure that is final for this run: status 3 with the error, or 5 for a refusal by a limit.
void CVQDownloadWorker::RecordFailure(const Attempt& attempt) {
    CVQDownloadState& state = m_doc.Run();
    CVQDocNode* node = m_node;
    const int code = m_inet.ErrorCode();
    ReportRow(attempt, code);
    ClearRow();
    const bool refused = m_inet.Disposition() == kDispRefused;
    if (refused)
        ++state.filesFiltered;
    else
        ++state.filesFailed;
    if (!node)
        return;
    if (refused) {
        node->status = kStatusFiltered;
        node->reason = m_inet.SkipReason();
        return;
    }
    node->status = kStatusError;
    const bool incomplete = attempt.wasIncomplete || attempt.incomplete;
    if (incomplete)
        node->size = NodeSize(StoredLength(attempt.localPath));
    // A retried incomplete file stays incomplete; any other failure keeps the client's code.
    node->reason = attempt.canRetry && (attempt.wasIncomplete || attempt.incomplete)
                       ? kReasonIncomplete
                       : code;
}

void CVQDownloadWorker::ReportRow(const Attempt& attempt, int errorCode) {
    if (!m_doc.Settings()->report)
        return;
    CVQReportRow row;
    row.node = m_node;
    row.address = attempt.address;
    row.errorCode = errorCode;
    row.disposition = m_inet.Disposition();
    row.size = m_inet.Size();
    if (const auto& modified = m_inet.LastModified())
        row.lastModified = vq::LocalTime(static_cast<std::time_t>(*modified));
    m_doc.Report().Row(row);
}
