// How a project reaches its user: questions and messages, and the notices of a running download.
// The desktop window, the terminal front end and the tests each implement it.
#pragma once

#include <cstdint>
#include <string>

enum class VQIcon { Information, Question, Warning, Stop };
enum class VQAnswer { Yes, No, Cancel };

// What a worker is doing now, as a kind; the view turns it into its text (vq::RowStateText).
enum class VQRowState {
    kIdle,        // an empty row
    kOpening,     // "Opening..."
    kDownloading, // "Downloading..."
    kScanning,    // "Scanning..." (a preview)
    kAnalyzing,   // "Analyzing..."
    kUnchanged,   // "Unchanged"
    kFromCache,   // "From cache"
    kDone,        // "Done"
};

// One row of the download information list.
struct CVQWorkerRow {
    VQRowState state = VQRowState::kIdle;
    std::string address;
    std::uint64_t size = 0; // the file's size, 0 when not known
    int percent = -1;       // of the transfer, -1 when not known
};

struct CVQDownloadTotals {
    std::uint64_t found = 0;      // nodes in the tree (or chosen for a special download)
    std::uint64_t processed = 0;  // files handled
    std::uint64_t downloaded = 0; // files stored
    std::uint64_t filtered = 0;
    std::uint64_t errors = 0;
    std::uint64_t bytesStored = 0;
    // Of "processed" and "errors", what a continued download found done at its start: the pace
    // of this run, and so the time left, leaves it out.
    std::uint64_t carried = 0;
    std::uint64_t carriedBytes = 0; // likewise of "bytesStored", for the average speed
};

enum class VQTreeChange { Added, Changed, Removed, Reloaded };

// What a view shows of a node without its texts (which it reads from the tree by id).
struct CVQNodeValues {
    int kind = 0;
    int status = 0;
    int reason = 0; // skip reason or error code, as the status says
    int group = 0;
    int level = 0;
    std::uint32_t size = 0;
    std::uint16_t selection = 0;
};

// A change of the contents tree, by node id (CVQDocTree::NodeById): a view that re-posts it to
// its own thread holds no pointer that may be gone by then.
struct CVQTreeNotice {
    VQTreeChange change = VQTreeChange::Changed;
    std::uint32_t generation = 0; // the tree's (a new one for Reloaded: every id before is gone)
    std::uint32_t id = 0;         // Added, Changed: the node; Removed: the node removed
    std::uint32_t parentId = 0;   // Added, Removed: the node whose children changed
    CVQNodeValues values;         // Added, Changed: the node's values at the notice
};

class CVQDocObserver {
public:
    virtual ~CVQDocObserver() = default;

    // Questions and messages come only from the thread that opened, saved, started or closed
    // the project (the window's); they are answered on it. The control thread of a download
    // asks through the engine's hooks instead (see CVQEngineHooks and CVQPrompt).
    virtual void ShowMessage(const std::string& text, VQIcon icon) = 0;
    virtual VQAnswer Ask(const std::string& text, bool withCancel, VQAnswer preselected) = 0;
    // The file name for a project saved for the first time, path holding the proposal; false
    // when the user cancelled. Without a file dialog the proposal is taken.
    virtual bool ChooseSavePath(std::string& /*path*/) { return true; }
    // "Choose the Download Type": offered holds the download type bits that may be chosen, the
    // answer is one of them or 0 for Cancel. Without a dialog the preselected type is taken.
    virtual int ChooseDownloadType(int /*offered*/, int preselected) { return preselected; }
    // A small "please wait" window around a long save or load, shown only where the program
    // window is visible.
    virtual void BeginWait(const std::string& /*text*/) {}
    virtual void EndWait() {}
    // A project was saved or opened under this path (the recent-files list).
    virtual void AddToRecentFiles(const std::string& /*path*/) {}

    // Notices come from any thread, with no lock of the project held, and must return at once:
    // a window stores them (CVQChangeSet) and shows them from its own thread. Each carries
    // values, never a pointer into the project.
    virtual void StatusText(const std::string& /*text*/) {}
    virtual void TreeChanged(const CVQTreeNotice& /*notice*/) {}
    virtual void WorkerRow(int /*worker*/, const CVQWorkerRow& /*row*/) {}
    // A transfer went on: its percentage (-1 when the size is not known) and the bytes just
    // received.
    virtual void Progress(int /*worker*/, int /*percent*/, std::size_t /*bytes*/) {}
    virtual void LogLine(const std::string& /*line*/) {}
    virtual void Totals(const CVQDownloadTotals& /*totals*/) {}
    virtual void LogCleared() {}
    // The last notice of a download: everything of the run has ended (also after a stop).
    virtual void RunEnded() {}
};

namespace vq {

// The text a row state shows ("Downloading...", "Done").
std::string RowStateText(VQRowState state);
// A row's size: "unknown" for 0, else the size text.
std::string RowSizeText(std::uint64_t size);
// A row's percentage: "42 %", empty when not known.
std::string RowPercentText(int percent);

} // namespace vq
