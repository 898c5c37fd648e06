// The generated site's files and links.
#include "tests/support/test_site.h"

#include "tests/support/test_gate.h"

#include <algorithm>
#include <thread>

namespace {

// Every file carries this one fixed date, so a repeated copy can see a change only through a
// page's length, which Change alters.
constexpr const char* kLastModified = "Wed, 01 Jan 2025 10:00:00 GMT";

// Folder name for index k, such as "d2" for k = 2.
std::string Folder(int k) {
    return 'd' + std::to_string(k);
}

// Each link serves as both the href and the anchor's text.
std::string Anchors(const std::vector<std::string>& links) {
    std::string text;
    for (const std::string& link : links)
        text += "<a href=\"" + link + "\">" + link + "</a>\n";
    return text;
}

} // namespace

// There are at least two folders because the root page names d0 and d1 outright. Each folder adds
// seven targets, so the default of four gives 4 + 4 × 7 = 32 files.
CVQTestSite::CVQTestSite(int folders) : m_folders(std::max(folders, 2)) {
    m_targets = {"/", "/page.html", "/page.html?x=1", "/img/logo.png"};
    for (int k = 0; k < m_folders; ++k) {
        const std::string d = '/' + Folder(k) + '/';
        for (const std::string& file :
             {std::string(), std::string("index.html"), std::string("page.html"),
              std::string("page.html?x=1"), "page.html?x=" + std::to_string(k + 2),
              std::string("s/"), std::string("s/page.html?y=2")})
            m_targets.push_back(d + file);
    }
}

std::size_t CVQTestSite::FileCount() const {
    return m_targets.size();
}

bool CVQTestSite::Has(const std::string& target) const {
    return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
}

void CVQTestSite::Change(const std::string& target) {
    std::lock_guard lock(m_changedLock);
    m_changed = target;
}

// Links are chosen by path: the root, the top page, and otherwise a "/dN/..." path whose number
// stoi reads after "/d". next wraps round, so with four folders d3 links on to d0. rest is the
// text after the folder's slash: empty or index.html for the folder page, page.html, and otherwise
// one of the s/ targets. Every link resolves to an entry of m_targets.
std::string CVQTestSite::Body(const std::string& path, const std::string& query,
                              const std::string& self) const {
    std::vector<std::string> links;
    const std::string last = Folder(m_folders - 1);
    if (path == "/") {
        links = {"d0/",
                 "d1/#part",
                 "/" + last + "/",
                 "page.html?x=1",
                 "page.html",
                 "#top",
                 "http://" + self + "/" + last + "/page.html#abs"};
    } else if (path == "/page.html") {
        links = {"./", "#top", "d0/#part", "d0/page.html?x=1#f", "page.html#f"};
    } else {
        const int k = std::stoi(path.substr(2));
        const std::string next = Folder((k + 1) % m_folders);
        const std::string rest = path.substr(path.find('/', 1) + 1);
        if (rest.empty() || rest == "index.html")
            links = {"../",
                     "../#top",
                     "page.html#f",
                     "page.html?x=1",
                     "page.html?x=" + std::to_string(k + 2),
                     "s/",
                     "s/#frag",
                     "../" + next + "/",
                     '/' + Folder(k) + "/page.html",
                     "./#self",
                     "index.html"};
        else if (rest == "page.html")
            links = {"./", "index.html#x", "../#top", "s/", "s/page.html?y=2#f"};
        else
            links = {"../", "../../", "../page.html#f", "/", "/" + next + "/s/#frag"};
    }
    // The title includes the query, so each query form of a page gets a body of its own.
    std::string body = "<html><head><title>" + path + (query.empty() ? "" : "?" + query) +
                       "</title></head><body>\n<a name=\"top\"></a>\n" + Anchors(links);
    if (path == "/")
        body += "<img src=\"img/logo.png\">\n";
    return body + "</body></html>\n";
}

void CVQTestSite::HoldAt(std::shared_ptr<CVQTestGate> gate,
                         std::function<bool(const std::string&)> held) {
    m_gate = std::move(gate);
    m_held = std::move(held);
}

void CVQTestSite::ServeOn(CVQTestHttpServer& server) {
    // query is rebuilt from req.params so that target is spelled as in m_targets. Each target has
    // at most one parameter, so parameter order never matters.
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        if (const int delay = m_delayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::string query;
        for (const auto& [name, value] : req.params)
            query += (query.empty() ? "" : "&") + name + "=" + value;
        const std::string target = req.path + (query.empty() ? "" : "?" + query);
        // Only the targets that held picks wait here. A pass refused by a closed gate answers 503
        // before the 404 check runs.
        if (m_gate && m_held && m_held(target) && !m_gate->Pass()) {
            res.status = 503;
            return;
        }
        if (!Has(target)) {
            res.status = 404;
            res.set_content("<html><body>Not here</body></html>", "text/html");
            return;
        }
        res.set_header("Last-Modified", kLastModified);
        if (req.path == "/img/logo.png") {
            // The picture is 211 bytes of text and holds no links, so it leads nowhere.
            res.set_content("PNG picture" + std::string(200, 'p'), "image/png");
            return;
        }
        std::string body = Body(req.path, query, req.get_header_value("Host"));
        {
            std::lock_guard lock(m_changedLock);
            if (target == m_changed)
                body += "<p>Changed.</p>\n";
        }
        res.set_content(body, "text/html");
    });
}

std::vector<std::string> CVQTestSite::Misses(const CVQTestHttpServer& server) const {
    std::vector<std::string> misses;
    for (const CVQTestHttpServer::Request& r : server.Requests())
        if (!Has(r.target) && r.target != "/robots.txt") // a polite copy asks for it first
            misses.push_back(r.target);
    return misses;
}
