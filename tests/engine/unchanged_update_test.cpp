// An update in which the server answers 304 for a page: the stored, converted page is kept as it
// is, neither read nor written again, and the copy after the update is byte for byte the copy a
// new download of the site makes, also when a target of an unchanged page fared otherwise.
#include "core/engine/conversion.h"
#include "tests/engine/engine_fixture.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A site whose pages answer 304 to a conditional request unless they changed since.
class CVQVersionedSite {
public:
    void Set(const std::string& path, std::string body) {
        const std::lock_guard lock(m_lock);
        Page& page = m_pages[path];
        page.version += page.body.empty() ? 0 : 1;
        page.body = std::move(body);
    }
    void Remove(const std::string& path) {
        const std::lock_guard lock(m_lock);
        m_pages.erase(path);
    }
    void ServeOn(CVQTestHttpServer& server) {
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            const std::lock_guard lock(m_lock);
            const auto found = m_pages.find(req.path);
            if (found == m_pages.end()) {
                res.status = 404;
                res.set_content("<html><body>Not here</body></html>", "text/html");
                return;
            }
            const Page& page = found->second;
            char modified[40];
            std::snprintf(modified, sizeof modified, "Wed, 01 Jan 2025 10:%02d:00 GMT",
                          page.version % 60);
            res.set_header("Last-Modified", modified);
            if (req.get_header_value("If-Modified-Since") == modified) {
                res.status = 304;
                return;
            }
            res.set_content(page.body, req.path.ends_with(".gif") ? "image/gif" : "text/html");
        });
    }

private:
    struct Page {
        std::string body;
        int version = 0;
    };
    std::mutex m_lock;
    std::map<std::string, Page> m_pages;
};

class UnchangedUpdateTest : public EngineTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // b.htm and c.htm are found in index.htm first: a.htm has no children of its own.
        m_site.Set("/index.htm", Page({"a.htm", "b.htm", "c.htm", "pic.gif"}));
        m_site.Set("/a.htm", Page({"/b.htm", "b.htm#x", "c.htm", "pic.gif"}));
        m_site.Set("/b.htm", Page({"a.htm", "/index.htm"}));
        m_site.Set("/pic.gif", "GIF89a picture");
        m_site.ServeOn(m_server);
        ASSERT_TRUE(m_server.Start());
        m_doc.EditSettings([this](CVQPrjSettings& s) {
            s.startUrl = {m_server.Url("/index.htm")};
            s.updLinks = 1;
            s.convertWhenDwnld = GetParam();
            // One worker: whether a page read before c.htm failed is marked for the pass
            // depends on the order of the files, so the new download is made in one order.
            s.threads = 1;
        });
        m_conversion.Install(*m_engine);
    }

    void SaveAndReopen() {
        ASSERT_TRUE(m_doc.Save());
        ASSERT_TRUE(m_doc.Load(m_doc.PathName()));
    }

    std::map<std::string, std::string> Copy() const { return Files(m_doc.SaveDirInUse()); }

    // The copy a download of the site as it is now makes from nothing.
    std::map<std::string, std::string> NewCopy() {
        const std::string folder = m_doc.SaveDirInUse();
        fs::remove_all(folder);
        m_doc.EditSettings([](CVQPrjSettings& s) { s.trInit = 1; });
        Run();
        EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
        return Copy();
    }

    CVQVersionedSite m_site;
    CVQConversion m_conversion{m_doc};
};

ino_t Inode(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_P(UnchangedUpdateTest, AnUnchangedPageIsNeitherReadNorWritten) {
    Run();
    SaveAndReopen();
    const auto first = Copy();
    ASSERT_EQ(first.size(), 4u);
    // a.htm put back as the server sends it: a page read again would be converted again.
    const std::string a = SavePath("a.htm");
    const std::string planted = Page({"/b.htm", "b.htm#x", "c.htm", "pic.gif"});
    {
        struct stat status {};
        ASSERT_EQ(::stat(a.c_str(), &status), 0);
        std::FILE* out = std::fopen(a.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(planted.data(), 1, planted.size(), out);
        std::fclose(out);
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    }
    std::map<std::string, ino_t> inodes;
    for (const auto& [name, bytes] : first)
        inodes[name] = Inode(SavePath(name));

    m_server.ClearRequests();
    Run();
    EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
    for (const CVQTestHttpServer::Request& r : m_server.Requests()) {
        if (r.target != "/c.htm") { // not found the first time
            EXPECT_TRUE(r.HasHeader("If-Modified-Since")) << r.target;
        }
    }
    auto after = Copy();
    EXPECT_EQ(after["a.htm"], planted);
    after["a.htm"] = first.at("a.htm");
    EXPECT_EQ(after, first);
    for (const auto& [name, inode] : inodes)
        EXPECT_EQ(Inode(SavePath(name)), inode) << name << " was written again";
}

// What happens on the server between the first copy and the update: a page (none for "nothing")
// gets these links.
struct SiteChange {
    const char* name;
    const char* path;
    std::vector<std::string> links;
};

const SiteChange kChanges[] = {
    {"nothing", "", {}},
    {"a page changes", "/b.htm", {"a.htm", "/index.htm", "pic.gif"}},
    // c.htm failed in the first copy: every page that links to it, unchanged ones too, must
    // now link to the stored file.
    {"a failed target answers", "/c.htm", {"index.htm"}},
};

TEST_P(UnchangedUpdateTest, TheUpdatedCopyIsTheCopyOfANewDownload) {
    for (const SiteChange& change : kChanges) {
        SCOPED_TRACE(change.name);
        m_site.Remove("/c.htm");
        m_site.Set("/b.htm", Page({"a.htm", "/index.htm"}));
        fs::remove_all(m_doc.SaveDirInUse());
        m_doc.EditSettings([](CVQPrjSettings& s) { s.trInit = 1; });
        Run();
        m_doc.EditSettings([](CVQPrjSettings& s) { s.trInit = 0; });
        SaveAndReopen();
        if (*change.path)
            m_site.Set(change.path, Page(change.links));
        Run();
        EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
        const auto updated = Copy();
        EXPECT_EQ(updated, NewCopy());
    }
}

INSTANTIATE_TEST_SUITE_P(ConvertWhileDownloading, UnchangedUpdateTest, ::testing::Values(0, 1));

} // namespace
