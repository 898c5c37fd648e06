// Updating a copy from the terminal as users do it: mirroring twice, stopping an update with
// Ctrl+C or killing it and running it again, moving a copy, two downloads of one project, and the
// countdown before the conversion.
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"
#include "tests/support/test_site.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// The files of a copy with their bytes; the program's own files beside them are left out.
std::map<std::string, std::string> CopyFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (!entry.is_regular_file() || name.find(".vq") != std::string::npos ||
            name.ends_with(".log"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
    }
    return files;
}

std::string LastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return {};
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

struct UpdateCommands : CliTest {
    UpdateCommands() {
        m_server.Raw().new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_site.ServeOn(m_server);
        EXPECT_TRUE(m_server.Start());
    }
    ~UpdateCommands() override { m_server.Stop(); }

    CVQCliResult Mirror(const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"mirror", m_server.Url("/"), "-o", "copy"};
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }

    void WaitForRequests(std::size_t count) const {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (m_server.Requests().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ASSERT_GE(m_server.Requests().size(), count);
    }

    void ExpectOnlyTheSitesAddresses() const {
        for (const std::string& miss : m_site.Misses(m_server))
            ADD_FAILURE() << "requested " << miss;
        const std::string log = vq::test::ReadFile(Path("copy/127.0.0.1.log"));
        EXPECT_THAT(log, Not(HasSubstr("deleted")));
    }

    CVQTestSite m_site;
    CVQTestHttpServer m_server;
};

TEST_F(UpdateCommands, MirroringTwiceKeepsTheCopy) {
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{},
          std::vector<std::string>{"--set", "VQ_UPDLINKS=2", "--set", "VQ_CONVERTWHENDWNLD=1"}}) {
        fs::remove_all(Path("copy"));
        const CVQCliResult first = Mirror(settings);
        ASSERT_EQ(first.code, 0) << first.err;
        const auto copy = CopyFiles(Path("copy"));
        ASSERT_EQ(copy.size(), m_site.FileCount());
        m_server.ClearRequests();

        const CVQCliResult second = Mirror();
        EXPECT_EQ(second.code, 0) << second.err;
        EXPECT_THAT(second.out, HasSubstr("Completed... 0 files downloaded (0 bytes), " +
                                          std::to_string(copy.size()) + " already in the copy"));
        ExpectOnlyTheSitesAddresses();
        EXPECT_EQ(CopyFiles(Path("copy")), copy);
    }
}

// An update stopped by Ctrl+C, then one killed outright (the project file as the last save left
// it), each run again: the copy loses nothing and the server hears only its own addresses.
TEST_F(UpdateCommands, StoppedAndKilledUpdatesContinue) {
    ASSERT_EQ(Mirror({"--set", "VQ_THREADS=2"}).code, 0);
    const auto copy = CopyFiles(Path("copy"));
    m_site.SetDelay(50ms);
    m_server.ClearRequests();

    auto stopped = Cli({"download", "copy/127.0.0.1.vqp"});
    ASSERT_TRUE(stopped->Start());
    WaitForRequests(6);
    stopped->Signal(SIGINT);
    EXPECT_EQ(stopped->Wait(), 4);
    EXPECT_THAT(stopped->Stdout(), Not(HasSubstr("Converting Links")));
    EXPECT_EQ(LastLine(stopped->Stdout()),
              "velloquin-cli download copy/127.0.0.1.vqp continues it.");

    m_server.ClearRequests();
    auto killed = Cli({"download", "copy/127.0.0.1.vqp"});
    ASSERT_TRUE(killed->Start());
    WaitForRequests(6);
    killed->Signal(SIGKILL);
    EXPECT_EQ(killed->Wait(), 128 + SIGKILL);

    m_site.SetDelay(0ms);
    const CVQCliResult rest = Run({"download", "copy/127.0.0.1.vqp"});
    EXPECT_EQ(rest.code, 0) << rest.err;
    ExpectOnlyTheSitesAddresses();
    EXPECT_EQ(CopyFiles(Path("copy")), copy);
}

// A run that is killed leaves a project file a few seconds behind, not a whole run.
TEST_F(UpdateCommands, AKilledRunLeavesItsProgressSaved) {
    m_site.SetDelay(120ms);
    auto child = Cli({"mirror", m_server.Url("/"), "-o", "copy", "--set", "VQ_THREADS=1"});
    ASSERT_TRUE(child->Start());
    WaitForRequests(25); // three seconds and more
    child->Signal(SIGKILL);
    child->Wait();
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    ASSERT_TRUE(doc.Load(Path("copy/127.0.0.1.vqp")));
    std::size_t downloaded = 0;
    doc.Tree().WalkPreOrder(nullptr, [&downloaded](CVQDocNode& n) {
        downloaded += n.status == kStatusDownloaded;
        return true;
    });
    EXPECT_GE(downloaded, 5u);
}

// A copy moved with its project is the one that is updated.
TEST_F(UpdateCommands, AMovedCopyIsUpdatedWhereItIs) {
    ASSERT_EQ(Mirror().code, 0);
    fs::rename(Path("copy"), Path("moved"));
    const CVQCliResult r = Run({"mirror", m_server.Url("/"), "-o", "moved"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Completed... 0 files downloaded"));
    EXPECT_FALSE(fs::exists(Path("copy")));
}

TEST_F(UpdateCommands, OneDownloadOfAProjectAtATime) {
    ASSERT_EQ(Mirror().code, 0);
    m_site.SetDelay(100ms);
    m_server.ClearRequests();
    auto first = Cli({"download", "copy/127.0.0.1.vqp"});
    ASSERT_TRUE(first->Start());
    WaitForRequests(2); // robots.txt, then the start page
    const CVQCliResult second = Run({"download", "copy/127.0.0.1.vqp"});
    EXPECT_EQ(second.code, 1);
    EXPECT_THAT(second.err, HasSubstr("is in use by another program (process "));
    // The first run, at full speed, goes on meanwhile; a second one would ask for the start
    // page again.
    EXPECT_EQ(m_server.CountRequests("/"), 1u) << "the second run fetched nothing";
    EXPECT_EQ(first->Wait(), 0) << first->Stderr();
    EXPECT_EQ(Run({"download", "copy/127.0.0.1.vqp"}).code, 0) << "the lock went with the run";
}

// The tester's case: an encryption started while a download runs packed the files away, and the
// download's last save then put a plain project over the encrypted one.
TEST_F(UpdateCommands, ChangingAProjectWhileItDownloadsIsRefusedNamingTheDownload) {
    ASSERT_EQ(Mirror().code, 0);
    vq::test::WriteFile(Path("pw"), "correct horse\n");
    m_site.SetDelay(100ms);
    m_server.ClearRequests();
    auto download = Cli({"download", "copy/127.0.0.1.vqp"});
    ASSERT_TRUE(download->Start());
    WaitForRequests(2);
    const CVQCliResult encrypt = Run({"encrypt", "copy/127.0.0.1.vqp", "--password-file", "pw"});
    EXPECT_EQ(encrypt.code, 1);
    EXPECT_THAT(encrypt.err, HasSubstr("is in use by another program (process " +
                                       std::to_string(download->Pid()) +
                                       ": velloquin-cli download copy/127.0.0.1.vqp)"));
    EXPECT_EQ(download->Wait(), 0) << download->Stderr();
    EXPECT_FALSE(fs::exists(Path("copy/127.0.0.1.vqz")));
    EXPECT_TRUE(CVQProjectFile::IsProjectFile(Path("copy/127.0.0.1.vqp")));
}

// The conversion countdown: none without a user at the terminal, Enter goes ahead, Ctrl+C skips
// the conversion and nothing else.
TEST_F(UpdateCommands, TheConversionCountdownAnswersTheTerminal) {
    const CVQCliResult unattended = Mirror();
    ASSERT_EQ(unattended.code, 0);
    EXPECT_THAT(unattended.out, Not(HasSubstr("Converting Links in")));
    EXPECT_THAT(vq::test::ReadFile(Path("copy/default.htm")), HasSubstr("d0/default.htm"));

    for (const bool enter : {true, false}) {
        fs::remove_all(Path("copy"));
        auto child = Cli({"mirror", m_server.Url("/"), "-o", "copy"});
        child->UseTerminalInput();
        ASSERT_TRUE(child->Start());
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (child->Stdout().find("Converting Links in") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        if (enter)
            child->Type("\n");
        else
            child->Signal(SIGINT);
        EXPECT_EQ(child->Wait(), 0) << child->Stderr();
        const std::string page = vq::test::ReadFile(Path("copy/default.htm"));
        EXPECT_EQ(page.find("d0/default.htm") != std::string::npos, enter);
        if (!enter) {
            EXPECT_THAT(child->Stdout(), HasSubstr("Cancelled."));
            CVQProgramOptions options;
            CVQDoc doc(options);
            doc.SetUserPresent(false);
            ASSERT_TRUE(doc.Load(Path("copy/127.0.0.1.vqp")));
            EXPECT_EQ(doc.Settings()->runState, kRunCompleted)
                << "a skipped conversion stops nothing";
        }
    }
}

} // namespace
