/*
 * Capped list of addresses. Add appends, skipping repeats of the newest entry, and Back pops.
 */
#include "viewer/browser_history.h"

void CVQBrowserHistory::Add(const std::string& address) {
    if (!m_entries.empty() && m_entries.back() == address)
        return;
    if (m_entries.size() >= kMaxEntries)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(address);
}

std::string CVQBrowserHistory::Back() {
    // The newest entry is the current page, so at least one older entry is needed.
    if (m_entries.size() < 2)
        return {};
    m_entries.pop_back();
    return m_entries.back();
}
