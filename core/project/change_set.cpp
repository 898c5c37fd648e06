// Merging notices until the view takes them.
#include "core/project/change_set.h"

#include <utility>

// True when Take would give the view nothing to act on. The generation alone does not count.
bool CVQChanges::Empty() const {
    return !reloaded && changed.empty() && grown.empty() && shrunk.empty() && removed.empty() &&
           rows.empty() && percents.empty() && !status && !totals && logLines.empty() &&
           !logCleared && !runEnded;
}

void CVQChangeSet::Tree(const CVQTreeNotice& notice) {
    std::lock_guard lock(m_lock);
    CVQChanges& p = m_pending;
    // A Reloaded notice, or one of a different generation, starts the node entries anew.
    if (notice.change == VQTreeChange::Reloaded || notice.generation != p.generation) {
        // A notice of an older tree than the one gathered comes late: nothing of it is left.
        if (notice.change != VQTreeChange::Reloaded && notice.generation < p.generation)
            return;
        p.generation = notice.generation;
        // Once set, reloaded stays true until Take, so notices of a newer generation cannot hide a
        // reload the view has not yet taken.
        p.reloaded = p.reloaded || notice.change == VQTreeChange::Reloaded;
        p.changed.clear();
        p.grown.clear();
        p.shrunk.clear();
        p.removed.clear();
        // A reload carries no node; the view reads the whole tree again.
        if (notice.change == VQTreeChange::Reloaded)
            return;
    }
    switch (notice.change) {
    case VQTreeChange::Added:
        p.grown.insert(notice.parentId);
        // The latest values replace earlier ones, so a node changed many times is one entry.
        p.changed[notice.id] = notice.values;
        break;
    case VQTreeChange::Changed:
        p.changed[notice.id] = notice.values;
        break;
    case VQTreeChange::Removed:
        p.shrunk.insert(notice.parentId);
        // A removed node loses its pending values. Its id goes into removed even if it was added
        // since the last Take.
        p.changed.erase(notice.id);
        p.removed.push_back(notice.id);
        break;
    case VQTreeChange::Reloaded:
        break;
    }
}

void CVQChangeSet::Row(int worker, const CVQWorkerRow& row) {
    std::lock_guard lock(m_lock);
    m_pending.rows[worker] = row;
    // A new row carries its own percentage, so a separately kept percentage is dropped.
    m_pending.percents.erase(worker);
}

void CVQChangeSet::Progress(int worker, int percent) {
    std::lock_guard lock(m_lock);
    const auto it = m_pending.rows.find(worker);
    // A percentage for a worker with a pending row goes into that row; otherwise it is kept on its
    // own.
    if (it != m_pending.rows.end())
        it->second.percent = percent;
    else
        m_pending.percents[worker] = percent;
}

void CVQChangeSet::Status(const std::string& text) {
    std::lock_guard lock(m_lock);
    m_pending.status = text;
}

void CVQChangeSet::Totals(const CVQDownloadTotals& totals) {
    std::lock_guard lock(m_lock);
    m_pending.totals = totals;
}

void CVQChangeSet::LogLine(const std::string& line) {
    std::lock_guard lock(m_lock);
    m_log.push_back(line);
    m_logBytes += line.size();
    // The oldest lines are dropped until the total fits kLogLimit. The newest line always stays,
    // even if it alone is larger than the limit.
    while (m_logBytes > kLogLimit && m_log.size() > 1) {
        m_logBytes -= m_log.front().size();
        m_log.pop_front();
    }
}

void CVQChangeSet::LogCleared() {
    std::lock_guard lock(m_lock);
    m_pending.logCleared = true;
    m_log.clear();
    m_logBytes = 0;
}

void CVQChangeSet::DropLog() {
    std::lock_guard lock(m_lock);
    // Unlike LogCleared, this does not tell the view to clear its panel, because the view has just
    // read the log.
    m_pending.logCleared = false;
    m_log.clear();
    m_logBytes = 0;
}

void CVQChangeSet::RunEnded() {
    std::lock_guard lock(m_lock);
    m_pending.runEnded = true;
}

CVQChanges CVQChangeSet::Take() {
    std::lock_guard lock(m_lock);
    CVQChanges taken = std::move(m_pending);
    m_pending = CVQChanges{};
    // The generation carries over, so the next notice of the same tree does not look like a new
    // generation and clear the entries.
    m_pending.generation = taken.generation;
    taken.logLines.assign(std::make_move_iterator(m_log.begin()),
                          std::make_move_iterator(m_log.end()));
    m_log.clear();
    m_logBytes = 0;
    return taken;
}
