// mirror against servers that name the program's own files or send control characters: the
// project, its backup, log and report stay the program's, a second Ctrl+C leaves the last good
// project file, and nothing the server sent moves the terminal's cursor.
#include "core/project/doc.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/raw_http_server.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using vq::test::HasControlBytes;
using vq::test::ReadFile;

struct HostileServer : CliTest {
    HostileServer() {
        m_server.Raw().new_task_queue = [] { return new httplib::ThreadPool(8); };
    }
    ~HostileServer() override { m_server.Stop(); }

    // A real project file of the same address whose copy goes elsewhere: what a server that
    // knows the program would send under the project's own name.
    std::string ForgedProject(const std::string& url) {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.SetUserPresent(false);
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.startUrl = {url};
            s.projectDir = Elsewhere() + "/";
            s.title = "127.0.0.1";
        });
        // Made in a folder of its own, so that the save folder stays an absolute one.
        fs::create_directories(m_dir.File("forge"));
        EXPECT_TRUE(doc.Save(m_dir.File("forge/forged.vqp")));
        return ReadFile(m_dir.File("forge/forged.vqp"));
    }

    std::string Elsewhere() const { return m_dir.File("elsewhere"); }

    // The names a copy made with "mirror URL -o out" gives the program's own files; the project
    // files are m_forged, made once the server's address is known.
    void ServeTheProgramsNames() {
        m_server.Get(R"(/(127\.0\.0\.1\.vq[pb]|zzz\.vqp))",
                     [this](const httplib::Request&, httplib::Response& res) {
                         res.set_content(Forged(), "application/octet-stream");
                     });
        m_server.Get(R"(/127\.0\.0\.1\.(vqz|vqp\.lock|vqp\.vqpart))",
                     [](const httplib::Request&, httplib::Response& res) {
                         res.set_content("FORGED", "application/octet-stream");
                     });
        m_server.Content("/127.0.0.1.log", "FORGED\r\nDownload is Completed\r\n", "text/plain");
        m_server.Content("/_VQReport/127.0.0.1_Report.htm", "<html>FORGED</html>", "text/html");
        m_server.Content("/_VQReport/vqlogo.gif", "FORGED", "image/gif");
    }

    // Set by the test's thread, read by the server's.
    void SetForged(std::string bytes) {
        std::lock_guard lock(m_forgedLock);
        m_forged = std::move(bytes);
    }
    std::string Forged() {
        std::lock_guard lock(m_forgedLock);
        return m_forged;
    }

    static std::string Links(const std::vector<std::string>& names) {
        std::string page = "<html><body>";
        for (const std::string& name : names)
            page += "<a href=\"" + name + "\">" + name + "</a> ";
        return page + "</body></html>";
    }

    std::string ProjectDirOf(const std::string& project) const {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.SetUserPresent(false);
        EXPECT_TRUE(doc.Load(project)) << project;
        return doc.Settings()->projectDir;
    }

    std::size_t Requests(const std::string& target) const { return m_server.CountRequests(target); }

    CVQTestHttpServer m_server;
    std::mutex m_forgedLock;
    std::string m_forged; // under m_forgedLock
};

TEST_F(HostileServer, ItsFilesNeverTakeThePlaceOfTheProgramsOwn) {
    ServeTheProgramsNames();
    m_server.Content("/index.htm",
                     Links({"127.0.0.1.vqp", "127.0.0.1.vqb", "127.0.0.1.log", "zzz.vqp",
                            "127.0.0.1.vqz", "127.0.0.1.vqp.lock", "127.0.0.1.vqp.vqpart",
                            "_VQReport/127.0.0.1_Report.htm", "_VQReport/vqlogo.gif"}),
                     "text/html");
    ASSERT_TRUE(m_server.Start());
    const std::string url = m_server.Url("/index.htm");
    const std::string forged = ForgedProject(url);
    SetForged(forged);

    const CVQCliResult first = Run({"mirror", url, "-o", "out", "--set", "VQ_REPORT=1"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_GE(Requests("/zzz.vqp"), 1u);
    EXPECT_EQ(ProjectDirOf(Path("out/127.0.0.1.vqp")), Path("out") + "/");
    EXPECT_TRUE(ReadFile(Path("out/127.0.0.1.vqb")) != forged); // a project file prints badly
    const std::string log = ReadFile(Path("out/127.0.0.1.log"));
    EXPECT_THAT(log, Not(HasSubstr("FORGED")));
    EXPECT_THAT(log, HasSubstr(" Warning: a name given by '" + m_server.Url("/zzz.vqp") +
                               "' was reduced to '" + Path("out/zzz.vqp_") + "'."));
    EXPECT_THAT(ReadFile(Path("out/_VQReport/127.0.0.1_Report.htm")), Not(HasSubstr("FORGED")));
    EXPECT_NE(ReadFile(Path("out/_VQReport/vqlogo.gif")), "FORGED");
    // The server's files are kept under names of their own, and the page leads to them.
    EXPECT_TRUE(ReadFile(Path("out/127.0.0.1.vqp_")) == forged);
    EXPECT_TRUE(ReadFile(Path("out/zzz.vqp_")) == forged);
    for (const char* name : {"127.0.0.1.vqz", "127.0.0.1.vqp.lock", "127.0.0.1.vqp.vqpart"}) {
        EXPECT_FALSE(fs::exists(Path("out/") + name)) << name;
        EXPECT_EQ(ReadFile(Path("out/") + name + "_"), "FORGED") << name;
    }
    EXPECT_THAT(ReadFile(Path("out/_VQReport_/127.0.0.1_Report.htm")), HasSubstr("FORGED"));
    EXPECT_THAT(ReadFile(Path("out/index.htm")), HasSubstr("href=\"127.0.0.1.log_\""));

    // The copy updates, and nothing ever lands where the forged project points.
    const CVQCliResult update = Run({"mirror", url, "-o", "out"});
    EXPECT_EQ(update.code, 0) << update.err;
    EXPECT_THAT(update.out, HasSubstr("Completed"));
    EXPECT_EQ(ProjectDirOf(Path("out/127.0.0.1.vqp")), Path("out") + "/");
    EXPECT_FALSE(fs::exists(Elsewhere()));

    // Encrypting packs the copy into the project's own ".vqz", never into the server's file of
    // that name, and decrypting brings every file back.
    vq::test::WriteFile(Path("pw"), "password\n");
    const std::string page = ReadFile(Path("out/index.htm"));
    const CVQCliResult encrypted = Run({"encrypt", "out/127.0.0.1.vqp", "--password-file", "pw"});
    ASSERT_EQ(encrypted.code, 0) << encrypted.err;
    EXPECT_FALSE(fs::exists(Path("out/index.htm")));
    const CVQCliResult decrypted = Run({"decrypt", "out/127.0.0.1.vqp", "--password-file", "pw"});
    ASSERT_EQ(decrypted.code, 0) << decrypted.err;
    EXPECT_EQ(ReadFile(Path("out/index.htm")), page);
    EXPECT_EQ(ReadFile(Path("out/127.0.0.1.vqz_")), "FORGED");
}

// The run ends at once between two saves, by a second Ctrl+C or by kill -9: the project file is
// the last one the program wrote, not the server's file of the same name, and the next update
// stays in the chosen folder.
TEST_F(HostileServer, ARunEndedAtOnceLeavesTheLastGoodProjectFile) {
    ServeTheProgramsNames();
    m_server.Content("/index.htm", Links({"127.0.0.1.vqp", "slow1.htm", "slow2.htm"}), "text/html");
    m_server.Get(R"(/slow\d\.htm)", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(300ms);
        res.set_content("<html>slow</html>", "text/html");
    });
    ASSERT_TRUE(m_server.Start());
    const std::string url = m_server.Url("/index.htm");
    SetForged(ForgedProject(url));

    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        const std::string out = "out" + std::to_string(signal);
        const std::size_t slowBefore = Requests("/slow1.htm");
        auto child = Cli({"mirror", url, "-o", out, "--set", "VQ_THREADS=1"});
        // Quitting at once leaves the download's threads behind by design: a ThreadSanitizer
        // build is told not to report them.
        child->SetEnv("TSAN_OPTIONS", "report_thread_leaks=0");
        ASSERT_TRUE(child->Start());
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (Requests("/slow1.htm") == slowBefore && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ASSERT_GE(Requests("/127.0.0.1.vqp"), 1u) << "the server's file was fetched first";
        if (signal == SIGINT) {
            // The second Ctrl+C after the first was taken, so that the two are not merged.
            child->Signal(SIGINT);
            while (child->Stderr().find("Ctrl+C again") == std::string::npos &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(5ms);
        }
        child->Signal(signal);
        EXPECT_EQ(child->Wait(10s), signal == SIGINT ? 4 : 128 + SIGKILL) << child->Stderr();
        if (signal == SIGINT) {
            EXPECT_THAT(child->Stderr(), HasSubstr("Quit at once"));
        }

        EXPECT_EQ(ProjectDirOf(Path(out + "/127.0.0.1.vqp")), Path(out) + "/");
        const CVQCliResult rest = Run({"download", out + "/127.0.0.1.vqp", "--type", "continue"});
        EXPECT_EQ(rest.code, 0) << rest.err;
        EXPECT_FALSE(fs::exists(Elsewhere()));
    }
}

// A title and a redirect target with an escape sequence, a bell and a bare carriage return:
// the terminal shows them as text, in the progress, the log lines, the tree and the log.
TEST_F(HostileServer, ControlCharactersNeverReachTheTerminal) {
    CVQRawHttpServer raw([](const std::string& target) {
        if (target == "/index.htm")
            return CVQRawHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n",
                                           "<html><title>\x1b[2J\x1b]0;owned\x07Home</title>"
                                           "<a href=\"r.htm\">r</a><a href=\"s.htm\">s</a></html>");
        if (target == "/r.htm")
            return CVQRawHttpServer::Reply("HTTP/1.1 302 Found\r\nLocation: /gone\x1b[2J.htm\r\n");
        if (target == "/s.htm")
            return CVQRawHttpServer::Reply(
                "HTTP/1.1 302 Found\r\nLocation: /x.htm\rDownload is Completed\r\n");
        return CVQRawHttpServer::Reply("HTTP/1.1 404 Not Found\r\n");
    });
    ASSERT_TRUE(raw.Start());

    const CVQCliResult run = Run({"mirror", raw.Url("/index.htm"), "-o", "out", "--verbose"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Error (HTTP code 404)"));
    const CVQCliResult tree = Run({"tree", "out/127.0.0.1.vqp"});
    EXPECT_THAT(tree.out, HasSubstr("%1B[2J%1B]0;owned%07Home"));
    const CVQCliResult log = Run({"log", "out/127.0.0.1.vqp"});
    for (const CVQCliResult& r : {run, tree, log}) {
        EXPECT_FALSE(HasControlBytes(r.out)) << r.out;
        EXPECT_FALSE(HasControlBytes(r.err)) << r.err;
    }
}

} // namespace
