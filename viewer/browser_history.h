// The browser's short history for "Back": at most ten addresses, oldest first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CVQBrowserHistory {
public:
    static constexpr std::size_t kMaxEntries = 10;

    // A completed navigation: nothing changes when the address equals the newest entry; otherwise
    // the oldest entry makes room when the history is full.
    void Add(const std::string& address);

    // Drops the newest entry and returns the address that is now newest, the one to go back to;
    // with fewer than two entries nothing changes and the result is empty.
    std::string Back();

    void Clear() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }
    const std::vector<std::string>& Entries() const { return m_entries; }

private:
    std::vector<std::string> m_entries;
};
