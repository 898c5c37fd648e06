// The notices of a project gathered for a view that shows them at its own pace: the front end's
// observer adds every notice here on whatever thread sends it, and the view takes what changed
// on its own thread a few times a second (5-10 Hz), as one merged batch. A node that changed a
// hundred times since the last look is one entry; a 100,000-file site does not flood the view.
#pragma once

#include "core/project/doc_observer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What changed since the view last looked.
struct CVQChanges {
    // The tree's generation; reloaded: the whole tree was replaced (or made anew), every id the
    // view kept is gone and it reads the tree again. The node entries below are all of this
    // generation.
    std::uint32_t generation = 0;
    bool reloaded = false;
    // Nodes whose values changed (added ones too), with their latest values.
    std::map<std::uint32_t, CVQNodeValues> changed;
    // Nodes that got children appended, and nodes that lost children.
    std::set<std::uint32_t> grown;
    std::set<std::uint32_t> shrunk;
    // Nodes removed (their ids are gone).
    std::vector<std::uint32_t> removed;

    // The latest row of each worker whose row changed, and the latest percentage of a worker
    // whose row stayed (the row the view shows goes on with it).
    std::map<int, CVQWorkerRow> rows;
    std::map<int, int> percents;
    std::optional<std::string> status;
    std::optional<CVQDownloadTotals> totals;
    // Log lines in order; logCleared: the log panel was cleared before them.
    std::vector<std::string> logLines;
    bool logCleared = false;
    bool runEnded = false;

    bool Empty() const;
};

class CVQChangeSet {
public:
    // The most log text kept between two looks (the log panel shows no more).
    static constexpr std::size_t kLogLimit = 30720;

    // Any thread: each returns at once.
    void Tree(const CVQTreeNotice& notice);
    void Row(int worker, const CVQWorkerRow& row);
    void Progress(int worker, int percent);
    void Status(const std::string& text);
    void Totals(const CVQDownloadTotals& totals);
    void LogLine(const std::string& line);
    void LogCleared();
    void RunEnded();
    // The log lines gathered so far go unseen: the view has just read the whole log file.
    void DropLog();

    // The view's thread: everything since the last call, merged; the set is empty afterwards.
    CVQChanges Take();

private:
    mutable std::mutex m_lock;
    CVQChanges m_pending;
    std::deque<std::string> m_log; // the log lines, at most kLogLimit bytes
    std::size_t m_logBytes = 0;
};
