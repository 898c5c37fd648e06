// Hostile servers against the whole download: links planted in the copy, file: addresses named
// by a page from the network, and control characters sent in a redirect.
#include "core/engine/conversion.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

namespace fs = std::filesystem;

namespace {

using vq::test::HasControlBytes;
using vq::test::ReadFile;
using vq::test::WriteFile;

class EngineContainment : public EngineTest {
protected:
    EngineContainment() {
        m_doc.EditSettings([](CVQPrjSettings& s) {
            s.updLinks = 2;
            s.convertWhenDwnld = 1;
        });
        m_conversion.Install(*m_engine);
    }

    CVQConversion m_conversion{m_doc};
};

// An update over a copy in which someone planted "sub -> outside" and "file.txt -> a file
// outside": the new content is written neither into the links' targets nor through them, the
// outdated page behind the folder link is not deleted, and the log says no such thing.
TEST_F(EngineContainment, LinksPlantedInTheCopyLeadNowhere) {
    Serve("/index.htm", Page({"sub/page.htm", "sub/gone.htm", "file.txt"}));
    Serve("/sub/page.htm", Page({"../index.htm"}));
    Serve("/sub/gone.htm", "<html>gone</html>");
    Serve("/file.txt", "first", "text/plain");
    ASSERT_TRUE(m_server.Start());
    m_doc.EditSettings([&](CVQPrjSettings& s) { s.startUrl = {m_server.Url("/index.htm")}; });
    Run();
    ASSERT_TRUE(fs::exists(SavePath("sub/gone.htm")));

    const std::string outside = m_dir.File("outside");
    fs::rename(SavePath("sub"), outside);
    fs::create_directory_symlink(outside, SavePath("sub"));
    WriteFile(outside + "/victim.txt", "victim");
    fs::remove(SavePath("file.txt"));
    fs::create_symlink(outside + "/victim.txt", SavePath("file.txt"));
    const auto before = Files(outside);

    // The server changed: new content for both, and the page behind the folder link is gone.
    m_server.Raw().set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/sub/page.htm")
            res.set_content(Page({"../index.htm", "new.htm"}), "text/html");
        else if (req.path == "/file.txt")
            res.set_content("second, longer", "text/plain");
        else if (req.path == "/sub/gone.htm")
            res.status = 404;
        else
            return httplib::Server::HandlerResponse::Unhandled;
        return httplib::Server::HandlerResponse::Handled;
    });
    Run();

    EXPECT_EQ(Files(outside), before);
    EXPECT_TRUE(fs::is_symlink(SavePath("sub")));
    const std::string log = LogText();
    EXPECT_EQ(log.find("is deleted"), std::string::npos) << log;
    EXPECT_NE(
        log.find(" Error ('The file could not be accessed') - '" + SavePath("file.txt") + "'\r\n"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(" Error ('The file could not be accessed') - '" + SavePath("sub") + "'\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadFile(SavePath("index.htm")).find("http://"), std::string::npos)
        << "the page outside the links is still converted";
}

// Images, style sheets and any file type "from any location": a file: address in a page from
// a web server is refused with the redirect's log line, while a project that starts from a
// file: address copies the local files it links.
TEST_F(EngineContainment, AFileAddressFromTheNetworkIsNeverCopied) {
    const std::string secret = m_dir.File("secret");
    fs::create_directories(secret);
    for (const char* name : {"s.gif", "s.css", "s.txt", "s.pdf", "s.htm"})
        WriteFile(secret + "/" + name, "SECRET");
    Serve("/index.htm", "<html><img src=\"file://" + secret +
                            "/s.gif\">"
                            "<link rel=stylesheet href=\"file://localhost" +
                            secret +
                            "/s.css\">"
                            "<a href=\"file://" +
                            secret +
                            "/s.txt\">t</a>"
                            "<a href=\"file:///" +
                            secret.substr(1) +
                            "/s.pdf\">p</a>"
                            "<a href=\"file://" +
                            secret + "/s.htm\">h</a></html>");
    ASSERT_TRUE(m_server.Start());
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {m_server.Url("/index.htm")};
        s.imageAlways = 1;
        s.nonHtmlAlways = 1;
        s.offsite = 1;
    });
    Run();

    for (const auto& [path, bytes] : Files(m_doc.SaveDirInUse()))
        EXPECT_EQ(bytes.find("SECRET"), std::string::npos) << path;
    const std::string log = LogText();
    for (const std::string name : {"/s.gif", "/s.txt", "/s.pdf", "/s.htm"})
        EXPECT_NE(log.find(" Error ('Url wasn't downloaded') - 'file://" + secret + name + "'"),
                  std::string::npos)
            << name << "\n"
            << log;
    EXPECT_NE(log.find("localhost" + secret + "/s.css'"), std::string::npos) << log;

    const std::string local = m_dir.File("local");
    fs::create_directories(local);
    WriteFile(local + "/index.htm", "<html><a href=\"other.htm\">o</a></html>");
    WriteFile(local + "/other.htm", "<html>other</html>");
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {"file://" + local + "/index.htm"};
        s.projectDir = m_dir.File("local copy") + "/";
    });
    Run();
    EXPECT_EQ(ReadFile(m_dir.File("local copy/other.htm")), "<html>other</html>") << LogText();
}

// A redirect whose target holds an escape sequence and a bare carriage return: the address is
// cleaned as a page's link is, so that neither the request, the tree, the log nor the report
// carries a control character.
TEST_F(EngineContainment, ControlBytesFromARedirectAreRemoved) {
    std::mutex lock;
    std::vector<std::string> targets;
    CVQRawHttpServer raw([&](const std::string& target) {
        {
            std::lock_guard guard(lock);
            targets.push_back(target);
        }
        if (target == "/index.htm")
            return CVQRawHttpServer::Reply(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n",
                "<html><a href=\"r1.htm\">1</a><a href=\"r2.htm\">2</a></html>");
        if (target == "/r1.htm")
            return CVQRawHttpServer::Reply(
                "HTTP/1.1 302 Found\r\nLocation: /t\x1b]0;owned\x07.htm\r\n");
        if (target == "/r2.htm")
            return CVQRawHttpServer::Reply(
                "HTTP/1.1 302 Found\r\nLocation: /u.htm\rDownload is Completed\r\n");
        return CVQRawHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n",
                                       "<html>page</html>");
    });
    ASSERT_TRUE(raw.Start());
    m_doc.EditSettings([&](CVQPrjSettings& s) {
        s.startUrl = {raw.Url("/index.htm")};
        s.report = 1;
    });
    Run();

    {
        std::lock_guard guard(lock);
        EXPECT_NE(std::find(targets.begin(), targets.end(), "/t]0;owned.htm"), targets.end());
        for (const std::string& target : targets)
            EXPECT_FALSE(HasControlBytes(target)) << target;
    }
    std::lock_guard treeLock(m_doc.TreeLock());
    m_doc.Tree().WalkPreOrder(nullptr, [](CVQDocNode& node) {
        EXPECT_FALSE(HasControlBytes(node.Address())) << node.Address();
        return true;
    });
    EXPECT_FALSE(HasControlBytes(LogText()));
    const std::string report = ReadFile(m_doc.ReportPath());
    EXPECT_NE(report.find("/t]0;owned.htm"), std::string::npos) << report;
    EXPECT_FALSE(HasControlBytes(report));
}

} // namespace
