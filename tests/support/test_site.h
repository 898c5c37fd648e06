// A generated site for the update tests: pages in nested folders that link to each other by
// folder links ("s/", "../", "/d1/"), fragments ("#top", "s/#part", "page.html#f"), queries
// ("page.html?x=1"), root-relative and absolute addresses, and a picture. Every link leads to a
// file the site has, so any other request is a fault of the copier: a local name read back as if
// it were one of the site's addresses.
#pragma once

#include "tests/support/http_test_server.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CVQTestGate;

class CVQTestSite {
public:
    // folders: how many folders d0, d1, ... (each with a page, its queries and a sub-folder).
    explicit CVQTestSite(int folders = 4);

    // Installs the site on server before it starts: every file answers with a fixed
    // Last-Modified and its length, anything else with 404.
    void ServeOn(CVQTestHttpServer& server);

    // The requests server received for paths the site does not have, robots.txt aside.
    std::vector<std::string> Misses(const CVQTestHttpServer& server) const;
    // Files of the site (pages, their query forms and the picture).
    std::size_t FileCount() const;

    // Changes the body (and the length) of one page for the next requests.
    void Change(const std::string& target);
    // Every answer waits this long first, so that a run can be stopped halfway.
    void SetDelay(std::chrono::milliseconds delay) { m_delayMs = static_cast<int>(delay.count()); }
    // Answers to the targets held names wait at gate first, and fail with 503 when the gate is
    // closed. Set once, before the server starts: held is asked on the server's threads and
    // guards what it reads itself.
    void HoldAt(std::shared_ptr<CVQTestGate> gate, std::function<bool(const std::string&)> held);

private:
    std::string Body(const std::string& path, const std::string& query,
                     const std::string& self) const;
    bool Has(const std::string& target) const;

    int m_folders;
    std::vector<std::string> m_targets; // path and query of every file
    std::atomic<int> m_delayMs{0};
    std::shared_ptr<CVQTestGate> m_gate;
    std::function<bool(const std::string&)> m_held;
    std::string m_changed; // under m_changedLock
    mutable std::mutex m_changedLock;
};
