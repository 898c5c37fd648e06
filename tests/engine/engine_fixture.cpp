// The engine tests' project, site and watcher.
#include "tests/engine/engine_fixture.h"

#include "core/resources/string_table.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// Workers call every recorder below from their own threads, so each one takes m_lock. The
// message's icon is dropped and only its text is kept.
void CVQRunWatcher::ShowMessage(const std::string& text, VQIcon) {
    std::lock_guard lock(m_lock);
    m_messages.push_back(text);
}

// Records the question and returns the test's preset answer. The cancel flag and the preselected
// answer are ignored.
VQAnswer CVQRunWatcher::Ask(const std::string& text, bool, VQAnswer) {
    std::lock_guard lock(m_lock);
    m_questions.push_back(text);
    return answer;
}

// Keeps the offered type mask for the test to check. A chosenType of 0 falls back to the engine's
// preselected type.
int CVQRunWatcher::ChooseDownloadType(int offered, int preselected) {
    std::lock_guard lock(m_lock);
    offeredTypes = offered;
    return chosenType ? chosenType : preselected;
}

void CVQRunWatcher::StatusText(const std::string& text) {
    std::lock_guard lock(m_lock);
    m_statuses.push_back(text);
}

// The row is copied under the lock, and onRow runs only after the lock is released. A callback
// that calls Done or Rows takes m_lock again, and std::mutex would deadlock if it were still held
// on the same thread.
void CVQRunWatcher::WorkerRow(int worker, const CVQWorkerRow& row) {
    {
        std::lock_guard lock(m_lock);
        m_rows.push_back({worker, row.state, row.address});
    }
    if (onRow)
        onRow(worker, row);
}

void CVQRunWatcher::LogLine(const std::string& line) {
    std::lock_guard lock(m_lock);
    m_log.push_back(line);
}

// Returns a copy taken under the lock, so the caller can iterate while workers keep appending.
std::vector<std::string> CVQRunWatcher::Questions() const {
    std::lock_guard lock(m_lock);
    return m_questions;
}

std::vector<std::string> CVQRunWatcher::Statuses() const {
    std::lock_guard lock(m_lock);
    return m_statuses;
}

std::vector<CVQRunWatcher::Row> CVQRunWatcher::Rows() const {
    std::lock_guard lock(m_lock);
    return m_rows;
}

std::string CVQRunWatcher::LastStatus() const {
    std::lock_guard lock(m_lock);
    // Gives an empty string when no status has been reported yet.
    return m_statuses.empty() ? std::string() : m_statuses.back();
}

// Works on a snapshot from Rows(). For example, rows (0,Done), (1,Done), (0,Done) give {0:2, 1:1},
// and Done() then sums them to 3.
std::map<int, int> CVQRunWatcher::DoneByWorker() const {
    std::map<int, int> count;
    for (const Row& row : Rows())
        if (row.state == VQRowState::kDone)
            ++count[row.worker];
    return count;
}

int CVQRunWatcher::Done() const {
    int total = 0;
    for (const auto& [worker, count] : DoneByWorker())
        total += count;
    return total;
}

EngineTest::EngineTest() : m_doc(m_options) {
    // Outdated files go to the trash: this test's own, never the user's.
    ::setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1);
    m_options.lastFilesDir = m_dir.File("downloads");
    m_options.autoSave = false;
    m_options.noPacing = true;
    m_doc.SetObserver(&m_user);
    m_doc.NewProject();
    m_doc.SetUserPresent(false);
    m_doc.EditSettings([this](CVQPrjSettings& s) {
        s.projectDir = m_dir.File("save") + "/";
        s.title = "Site";
        s.threads = 3;
        // Three workers here are the default; a test that needs another count edits the settings
        // itself.
        s.robots = 0; // the cases count every request; robots.txt has cases of its own
    });
    // A 16-thread pool: enough for every connection the tests open at once.
    m_server.Raw().new_task_queue = [] { return new httplib::ThreadPool(16); };
    // With a file name the log and the project stay out of the save directory.
    EXPECT_TRUE(m_doc.Save(m_dir.File("site.vqp")));
    // The engine is built last, after the save, with the shortened waits. A test may replace it
    // with an engine of its own options.
    m_engine = std::make_unique<CVQDownloadEngine>(m_doc, FastOptions());
}

// The gate closes first, then the engine is destroyed, and the server stops last, after no run can
// still be sending requests to it.
EngineTest::~EngineTest() {
    m_siteGate.Close();
    m_engine.reset();
    m_server.Stop();
}

CVQEngineOptions EngineTest::FastOptions() {
    CVQEngineOptions options;
    options.workerStaggerMs = 10;
    options.pollMs = 20;
    options.countdownSeconds = 0;
    return options;
}

std::string EngineTest::Page(const std::vector<std::string>& links) {
    std::string html = "<html><head><title>t</title></head><body>\n";
    for (const std::string& link : links) {
        // Addresses ending in ".htm" or "/" become anchors, and all others become images. For
        // example, {"a.htm", "img/x.gif"} yields one <a> and one <img>.
        const bool page = link.ends_with(".htm") || link.ends_with("/");
        html +=
            page ? "<a href=\"" + link + "\">" + link + "</a>\n" : "<img src=\"" + link + "\">\n";
    }
    return html + "</body></html>\n";
}

void EngineTest::Serve(const std::string& path, const std::string& body, const std::string& type) {
    m_server.Content(path, body, type);
}

void EngineTest::ServeSlowly(const std::string& path, std::atomic<bool>& sending) {
    // 1 << 20 bytes in 4096-byte writes, each after a 50 ms sleep: 256 writes, about 12.8 s in
    // all.
    constexpr std::size_t kSize = 1 << 20;
    m_server.Get(path, [&sending](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            kSize, "application/zip",
            [&sending](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                sending = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::string chunk(4096, 's');
                // The flag is set on every call, so it is first true once the transfer has begun.
                // The min keeps the last write from going past kSize.
                return sink.write(chunk.data(), std::min<std::size_t>(4096, kSize - offset));
            });
    });
}

void EngineTest::ServeSite(int pages, int delayMs) {
    for (int k = 0; k < pages; ++k) {
        std::vector<std::string> links;
        // Children 2k+1 and 2k+2 exist only below pages. With 40 pages, page 19 links to p39 only
        // and pages 20 to 39 link to none. With one picture per page, the site has 80 files.
        for (int c : {2 * k + 1, 2 * k + 2})
            if (c < pages)
                links.push_back("p" + std::to_string(c) + ".htm");
        links.push_back("img/" + std::to_string(k) + ".gif");
        const std::string page = Page(links);
        const std::string picture = "GIF89a picture " + std::to_string(k) + std::string(300, 'x');
        // Body and type are moved into each handler. m_slowPage, m_slowMs and m_siteGated are read
        // when a request arrives, so a test may change them after ServeSite.
        const auto serve = [this, delayMs, k](std::string body, std::string type) {
            return [this, delayMs, k, body = std::move(body),
                    type = std::move(type)](const httplib::Request&, httplib::Response& res) {
                if (m_siteGated) {
                    m_requestsWhilePaused += m_doc.Run().paused ? 1 : 0;
                    m_siteGate.Pass();
                }
                // Both page k and picture k capture k, so m_slowMs delays both of them.
                const int wait = k == m_slowPage ? m_slowMs.load() : delayMs;
                if (wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                res.set_content(body, type);
            };
        };
        // The paths are regular expressions, hence the escaped dot.
        m_server.Get("/p" + std::to_string(k) + "\\.htm", serve(page, "text/html"));
        m_server.Get("/img/" + std::to_string(k) + "\\.gif", serve(picture, "image/gif"));
    }
}

CVQStartRequest EngineTest::Unattended(int type) {
    CVQStartRequest request;
    request.type = type;
    request.unattended = true;
    return request;
}

void EngineTest::Start(const CVQStartRequest& request) {
    // On failure, ASSERT_TRUE returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(m_engine->Start(request));
}

void EngineTest::Run(int type) {
    Start(Unattended(type));
    m_engine->WaitUntilEnded();
}

void EngineTest::WaitFor(const std::atomic<bool>& flag) {
    // Polls without a timeout, so a flag that never becomes true blocks the test.
    while (!flag)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

CVQDocNode* EngineTest::Node(const std::string& path) const {
    // Looks the node up by the server's full URL; it is null when the address is not in the tree.
    return m_doc.Tree().FindByAddress(m_server.Url(path));
}

std::string EngineTest::SavePath(const std::string& relative) const {
    return m_doc.SaveDirInUse() + relative;
}

std::map<std::string, std::string> EngineTest::Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // Uses the error-code overloads: a missing or unreadable folder ends the walk and leaves the
    // map empty or partial instead of throwing.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Keys are relative paths such as "img/c.png".
        files[fs::relative(it->path(), folder).string()] = bytes.str();
    }
    return files;
}

std::string EngineTest::LogText() {
    // A missing log file gives an empty string.
    std::ifstream in(m_doc.Log().Path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
