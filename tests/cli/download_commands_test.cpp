// download, mirror and the desktop program's command line against loopback servers: exit codes,
// Ctrl+C, the settings given on the command line, and the contents file of a real copy.
#include "common/contents_file/contents_file.h"
#include "core/project/doc.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/fake_nmcli.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_gate.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

struct DownloadCommands : CliTest {
    DownloadCommands() {
        m_server.Raw().new_task_queue = [] { return new httplib::ThreadPool(16); };
    }
    ~DownloadCommands() override { m_server.Stop(); }

    // Pages p0.htm ... p(n-1).htm: page k links to pages 2k+1 and 2k+2; each answer waits first,
    // and with a gate every page but the first waits at the gate too.
    void ServeSite(int pages, std::chrono::milliseconds delay = 0ms,
                   std::shared_ptr<CVQTestGate> gate = nullptr) {
        m_server.Get(R"(/p(\d+)\.htm)",
                     [pages, delay, gate](const httplib::Request& req, httplib::Response& res) {
                         std::this_thread::sleep_for(delay);
                         const int k = std::stoi(req.matches[1]);
                         if (gate && k > 0 && !gate->Pass())
                             return;
                         std::string body = "<html><head><title>Page " + std::to_string(k) +
                                            "</title></head><body>";
                         for (int child : {2 * k + 1, 2 * k + 2})
                             if (child < pages)
                                 body += "<a href=\"p" + std::to_string(child) + ".htm\">next</a> ";
                         res.set_content(body + "</body></html>", "text/html");
                     });
        ASSERT_TRUE(m_server.Start());
    }

    static CVQPrjSettings SettingsOf(const std::string& project, CVQDocTree* tree = nullptr) {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.SetUserPresent(false);
        EXPECT_TRUE(doc.Load(project)) << project;
        if (tree)
            tree->TakeFrom(doc.Tree());
        return *doc.Settings();
    }

    // The number of page requests the server has answered.
    std::size_t PageRequests() const {
        std::size_t n = 0;
        for (const auto& r : m_server.Requests())
            n += r.target.find(".htm") != std::string::npos;
        return n;
    }

    void WaitForRequests(std::size_t count) const {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (PageRequests() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        ASSERT_GE(PageRequests(), count);
    }

    CVQTestHttpServer m_server;
};

TEST_F(DownloadCommands, ExitCodesSayHowTheRunEnded) {
    ServeSite(15);
    const std::string url = m_server.Url("/p0.htm");
    const CVQCliResult done = Run({"mirror", url, "-o", "all", "--set", "VQ_THREADS=3"});
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_THAT(done.out, HasSubstr("Completed... 15 files downloaded"));
    EXPECT_EQ(SettingsOf(Path("all/127.0.0.1.vqp")).runState, kRunCompleted);
    EXPECT_TRUE(fs::is_regular_file(Path("all/p14.htm")));

    const CVQCliResult limited =
        Run({"mirror", url, "-o", "some", "--set", "VQ_LIM_FQ=1", "--set", "VQ_MAX_FQ=4"});
    EXPECT_EQ(limited.code, 3) << limited.err;
    EXPECT_THAT(limited.out, HasSubstr("Number of Files exceeded the limit"));
    EXPECT_EQ(SettingsOf(Path("some/127.0.0.1.vqp")).runState, kRunStopped);

    const std::size_t before = m_server.Requests().size();
    const CVQCliResult refused = Run({"mirror", url, "-o", "none", "--set", "VQ_THREADS=0"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("VQ_THREADS takes 1-100"));
    EXPECT_EQ(m_server.Requests().size(), before) << "nothing is fetched for a refused setting";

    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/";
    const CVQCliResult unreachable = Run({"mirror", nowhere, "-o", "nowhere"});
    EXPECT_EQ(unreachable.code, 1) << "a copy without a single file is no success";
    EXPECT_THAT(unreachable.err, HasSubstr("Nothing could be downloaded"));

    EXPECT_EQ(Run({"download", "missing.vqp"}).code, 1);
}

// An update keeps the copy when the server lost everything, and past a tenth of the copy until
// the user forces it; what goes, goes to the trash unless --no-trash says otherwise.
TEST_F(DownloadCommands, OutdatedFilesGoOnlyWhenTheUpdateCanTell) {
    // What the site lost changes between runs: one handler, set before the server starts, asks
    // what is lost now.
    std::mutex lostLock;
    std::function<bool(const std::string&)> lostNow = [](const std::string&) { return false; };
    m_server.Raw().set_pre_routing_handler(
        [&](const httplib::Request& req, httplib::Response& res) {
            std::function<bool(const std::string&)> lost;
            {
                std::lock_guard lock(lostLock);
                lost = lostNow;
            }
            if (!lost(req.path))
                return httplib::Server::HandlerResponse::Unhandled;
            res.status = 404;
            return httplib::Server::HandlerResponse::Handled;
        });
    ServeSite(15);
    const std::string url = m_server.Url("/p0.htm");
    ASSERT_EQ(Run({"mirror", url, "-o", "site"}).code, 0);
    const auto lose = [&](std::function<bool(const std::string&)> lost) {
        std::lock_guard lock(lostLock);
        lostNow = std::move(lost);
    };
    const auto stored = [this](int k) {
        return fs::exists(Path("site/p" + std::to_string(k) + ".htm"));
    };
    const std::string trash = m_dir.File("data/Trash/files/");

    lose([](const std::string&) { return true; });
    const CVQCliResult gone = Run({"mirror", url, "-o", "site"});
    EXPECT_EQ(gone.code, 1);
    EXPECT_THAT(gone.out, HasSubstr("Nothing was deleted: 15 stored files that the web site no "
                                    "longer has were kept, because the download did not "
                                    "complete."));
    for (int k = 0; k < 15; ++k)
        EXPECT_TRUE(stored(k)) << k;

    lose([](const std::string& path) { return path == "/p13.htm" || path == "/p14.htm"; });
    const CVQCliResult share = Run({"mirror", url, "-o", "site"});
    EXPECT_EQ(share.code, 0) << share.err;
    EXPECT_THAT(share.out, HasSubstr("Nothing was deleted: 2 stored files that the web site no "
                                     "longer has were kept, because they are more than a tenth "
                                     "of the 15 stored files."));
    EXPECT_THAT(share.out, HasSubstr("run the update again with --delete-outdated=force."));
    EXPECT_TRUE(stored(13) && stored(14));

    const CVQCliResult forced = Run({"download", "site/127.0.0.1.vqp", "--delete-outdated=force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_FALSE(stored(13) || stored(14));
    EXPECT_TRUE(fs::exists(trash + "p13.htm") && fs::exists(trash + "p14.htm"));

    // One page of thirteen goes without asking; --no-trash deletes it outright.
    lose([](const std::string& path) {
        return path == "/p12.htm" || path == "/p13.htm" || path == "/p14.htm";
    });
    EXPECT_EQ(Run({"mirror", url, "-o", "site", "--no-trash"}).code, 0);
    EXPECT_FALSE(stored(12));
    EXPECT_FALSE(fs::exists(trash + "p12.htm"));
    const CVQCliResult bad = Run({"download", "site/127.0.0.1.vqp", "--delete-outdated=sometimes"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_THAT(bad.err, HasSubstr("sometimes"));
}

// A project file cut short or with one bit changed is damaged: nothing runs on it, and the
// message names its backup.
TEST_F(DownloadCommands, ADamagedProjectFileIsRefusedWithItsBackupNamed) {
    ServeSite(15);
    const std::string url = m_server.Url("/p0.htm");
    ASSERT_EQ(Run({"mirror", url, "-o", "site"}).code, 0);
    ASSERT_EQ(Run({"mirror", url, "-o", "site"}).code, 0); // the first copy is now the backup
    const std::string project = Path("site/127.0.0.1.vqp");
    const std::string good = vq::test::ReadFile(project);
    std::string flipped = good;
    const std::size_t address = good.find("p7.htm", good.find("p7.htm") + 1); // after its path
    ASSERT_NE(address, std::string::npos);
    flipped[address + 1] = static_cast<char>(flipped[address + 1] ^ 1); // "p6.htm"

    for (const std::string& damaged : {good.substr(0, good.size() * 85 / 100), flipped}) {
        vq::test::WriteFile(project, damaged);
        const std::size_t requests = m_server.Requests().size();
        const CVQCliResult r = Run({"download", "site/127.0.0.1.vqp"});
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr("The backup copy '" + Path("site/127.0.0.1.vqb") +
                                     "' holds the project as it was saved the time before; run "
                                     "the command again with --use-backup to load it."));
        EXPECT_EQ(m_server.Requests().size(), requests);
        EXPECT_EQ(vq::test::ReadFile(project), damaged) << "left for the user to look at";
        EXPECT_TRUE(fs::exists(Path("site/p7.htm")));
    }
}

// The first Ctrl+C is the Stop command: the project is saved stopped and the next run continues
// it; what was stored is not fetched again.
TEST_F(DownloadCommands, CtrlCStopsAndTheNextRunContinues) {
    ServeSite(40, 150ms);
    ASSERT_EQ(Run({"new", m_server.Url("/p0.htm"), "-o", "slow.vqp", "--dir", "slow", "--set",
                   "VQ_THREADS=2"})
                  .code,
              0);
    auto child = Cli({"download", "slow.vqp"});
    ASSERT_TRUE(child->Start());
    WaitForRequests(5);
    child->Signal(SIGINT);
    EXPECT_EQ(child->Wait(), 4) << child->Stderr();
    EXPECT_THAT(child->Stderr(), HasSubstr("Stopping the download"));
    CVQDocTree tree;
    EXPECT_EQ(SettingsOf(Path("slow.vqp"), &tree).runState, kRunStopped);
    std::size_t stored = 0;
    tree.WalkPreOrder(nullptr, [&](CVQDocNode& n) {
        stored += n.status == kStatusDownloaded;
        return true;
    });
    EXPECT_GT(stored, 0u);
    EXPECT_LT(stored, 40u);

    const std::size_t fetched = PageRequests();
    const CVQCliResult rest = Run({"download", "slow.vqp"});
    EXPECT_EQ(rest.code, 0) << rest.err;
    EXPECT_EQ(SettingsOf(Path("slow.vqp")).runState, kRunCompleted);
    for (int k = 0; k < 40; ++k)
        EXPECT_TRUE(fs::is_regular_file(Path("slow/p" + std::to_string(k) + ".htm"))) << k;
    EXPECT_LE(PageRequests(), fetched + 40 - stored + 2) << "stored pages are not fetched again";
}

// A full disk stops the first copy and fails the project's save, so that the project file still
// holds no page: a continue makes the copy once there is room, and while the disk is still full
// it fails and names the disk.
TEST_F(DownloadCommands, AContinueAfterAFullDiskFetchesWhatIsLeft) {
    const std::string big = vq::test::PseudoRandomBytes(300000, 7);
    m_server.Content("/big.bin", big, "application/octet-stream");
    m_server.Content("/index.htm", "<a href=\"big.bin\">big</a> <a href=\"p0.htm\">pages</a>",
                     "text/html");
    ServeSite(12);
    ASSERT_EQ(Run({"new", m_server.Url("/index.htm"), "-o", "site.vqp", "--dir", "copy", "--set",
                   "VQ_THREADS=1"})
                  .code,
              0);
    const std::string full = "The disk that holds '" + Path("copy");
    for (const char* type : {"new", "continue"}) {
        CVQCliResult stopped;
        {
            const CVQFileSizeLimit limit(2000); // the pages fit, the big file and the project not
            stopped = Run({"download", "site.vqp", "--type", type});
        }
        EXPECT_EQ(stopped.code, 1) << type << stopped.out << stopped.err;
        EXPECT_THAT(stopped.err, HasSubstr(full)) << type;
    }
    EXPECT_FALSE(fs::exists(Path("copy/big.bin")));

    const CVQCliResult rest = Run({"download", "site.vqp", "--type", "continue"});
    EXPECT_EQ(rest.code, 0) << rest.out << rest.err;
    EXPECT_EQ(vq::test::ReadFile(Path("copy/big.bin")), big);
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(fs::is_regular_file(Path("copy/p" + std::to_string(k) + ".htm"))) << k;
    EXPECT_EQ(SettingsOf(Path("site.vqp")).runState, kRunCompleted);
}

// The server holds every answer after the first: the second Ctrl+C quits while transfers wait.
TEST_F(DownloadCommands, ASecondCtrlCEndsAtOnceAndTheProjectStillOpens) {
    const auto gate = std::make_shared<CVQTestGate>();
    ServeSite(40, 0ms, gate);
    ASSERT_EQ(Run({"new", m_server.Url("/p0.htm"), "-o", "slow.vqp", "--dir", "slow"}).code, 0);
    auto child = Cli({"download", "slow.vqp"});
    // Quitting at once leaves the download's threads behind by design: a ThreadSanitizer build
    // is told not to report them.
    child->SetEnv("TSAN_OPTIONS", "report_thread_leaks=0");
    ASSERT_TRUE(child->Start());
    gate->WaitArrived(2);
    // Two SIGINTs sent together may arrive as one; SIGTERM counts as a Ctrl+C and is not merged
    // with it.
    child->Signal(SIGINT);
    child->Signal(SIGTERM);
    EXPECT_EQ(child->Wait(), 4) << child->Stderr();
    EXPECT_THAT(child->Stderr(), HasSubstr("Quit at once"));
    EXPECT_EQ(gate->Passed(), 0u) << "no held answer was needed to end";
    gate->Close();
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    EXPECT_TRUE(doc.Load(Path("slow.vqp")));
}

// The desktop program's command line: switches in any case, a quoted path with blanks, -E and
// -SHUT after the download, and Ctrl+C as Cancel in the shutdown countdown.
TEST_F(DownloadCommands, DesktopCommandLine) {
    ServeSite(3);
    ASSERT_EQ(Run({"new", m_server.Url("/p0.htm"), "-o", "My Site.vqp", "--dir", "copy"}).code, 0);
    const CVQCliResult nothing = Run({"My Site.vqp"});
    EXPECT_EQ(nothing.code, 0);
    EXPECT_EQ(m_server.Requests().size(), 0u);

    const std::string marker = Path("powered-off");
    auto child = Cli({"-d", "My Site.vqp", "-e", "-Shut"});
    child->SetEnv("VELLOQUIN_SHUTDOWN_COMMAND", "touch " + marker);
    child->UseTerminalInput(); // a user who can answer the countdown
    ASSERT_TRUE(child->Start());
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (child->Stdout().find("Shuting system down in 10 seconds") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    child->Signal(SIGINT);
    EXPECT_EQ(child->Wait(), 0) << child->Stderr();
    EXPECT_THAT(child->Stdout(), HasSubstr("Cancelled."));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::is_regular_file(Path("copy/p2.htm")));
    EXPECT_EQ(SettingsOf(Path("My Site.vqp")).runState, kRunCompleted);
}

// With a modem connection the download dials first; "-DISC" hangs the line up after it, once
// its countdown has run, and without it the line stays up.
TEST_F(DownloadCommands, TheDesktopCommandLineDialsAndHangsUpWithDisc) {
    ServeSite(3);
    ASSERT_EQ(Run({"new", m_server.Url("/p0.htm"), "-o", "site.vqp", "--dir", "copy"}).code, 0);
    CVQFakeNmcli nmcli("Modem:gsm\nHome:802-3-ethernet\n");
    SetOption("ConnType", 1);
    SetOption("RasEntry", std::string("Modem"));
    const auto run = [&](std::vector<std::string> args) {
        auto child = Cli(std::move(args));
        child->SetEnv("PATH", nmcli.Folder() + ":" + std::getenv("PATH"));
        EXPECT_EQ(child->Run(), 0) << child->Stderr();
        return child->Stdout();
    };
    // Nobody at the terminal can answer a countdown: the hang-up follows at once.
    const std::string out = run({"-d", "site.vqp", "-disc"});
    EXPECT_THAT(out, ::testing::Not(HasSubstr("Disconnecting in")));
    std::vector<std::string> calls = nmcli.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "connection down id Modem");
    EXPECT_THAT(calls, ::testing::Contains("--wait 90 connection up id Modem"));
    EXPECT_TRUE(fs::is_regular_file(Path("copy/p2.htm")));
    EXPECT_EQ(nmcli.Active(), "");

    EXPECT_THAT(run({"-d", "site.vqp"}), ::testing::Not(HasSubstr("Disconnecting")));
    EXPECT_EQ(nmcli.Active(), "Modem\n");
}

// The contents file of a downloaded copy names every stored file where the copier puts it.
TEST_F(DownloadCommands, ContentsFileOfADownloadedCopy) {
    ServeSite(7);
    ASSERT_EQ(Run({"mirror", m_server.Url("/p0.htm"), "-o", "site"}).code, 0);
    fs::create_directories(Path("card"));
    ASSERT_EQ(Run({"export-contents", "site/127.0.0.1.vqp", "card"}).code, 0);
    CVQContentsFile file;
    ASSERT_TRUE(file.Open(Path("card/127.0.0.1.vqx")));
    int present = 0;
    for (const CVQContentsRecord& r : file.Records()) {
        if (r.status != kStatusDownloaded)
            continue;
        ++present;
        const std::string resolved = ResolveContentsPath(r.localPath, Path("card"));
        const std::string prefix = Path("card/127.0.0.1/");
        ASSERT_EQ(resolved.rfind(prefix, 0), 0u) << r.localPath;
        EXPECT_TRUE(fs::is_regular_file(Path("site/" + resolved.substr(prefix.size()))))
            << r.localPath;
    }
    EXPECT_EQ(present, 7);
    EXPECT_EQ(file.Records()[0].title, "127.0.0.1");
}

} // namespace
