// Updates that end badly: answers cut short, a stop in the middle of a transfer, a first copy
// stopped before its conversion. The copy keeps every stored file whole, and the next run
// fetches what changed and converts what is left to convert.
#include "core/engine/conversion.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/fault_http_server.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kOld = 1600000000;
constexpr std::int64_t kNew = 1700000000;

struct ChangedFile {
    const char* path;
    const char* type;
    VQFault fault; // of the update that changes it
};

const ChangedFile kFiles[] = {
    {"/a.htm", "text/html", VQFault::kCutShort},
    {"/b.htm", "text/html", VQFault::kEmptyBody},
    {"/c.bin", "application/octet-stream", VQFault::kLongLength},
    {"/d.gif", "image/gif", VQFault::kCutShort},
};

class InterruptedUpdateTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_site.Start());
        m_doc.EditSettings([this](CVQPrjSettings& s) {
            s.startUrl = {m_site.Url("/index.htm")};
            s.updLinks = 0; // the stored bytes are the server's
            s.retries = 0;
            s.threads = 1;
        });
        std::vector<std::string> links;
        for (const ChangedFile& f : kFiles)
            links.push_back(f.path + 1);
        m_site.Serve("/index.htm", Page(links), kOld);
        ServeFiles("first", kOld);
    }

    void ServeFiles(const std::string& version, std::int64_t time) {
        for (const ChangedFile& f : kFiles)
            m_site.Serve(f.path, Body(f, version), time, f.type);
    }
    static std::string Body(const ChangedFile& f, const std::string& version) {
        return std::string(f.path) + " " + version + " " + std::string(4000, version[0]);
    }
    std::map<std::string, std::string> Copy() const { return Files(m_doc.SaveDirInUse()); }
    void ExpectServersFiles(const std::string& version) {
        for (const ChangedFile& f : kFiles)
            EXPECT_EQ(vq::test::ReadFile(SavePath(f.path + 1)), Body(f, version)) << f.path;
    }

    CVQFaultHttpServer m_site;
};

TEST_F(InterruptedUpdateTest, AnswersCutShortKeepTheCopyUntilAWholeOneComes) {
    Run();
    const auto first = Copy();
    ASSERT_EQ(first.size(), std::size(kFiles) + 1);
    ExpectServersFiles("first");

    ServeFiles("second", kNew);
    for (const ChangedFile& f : kFiles)
        m_site.SetFault(f.path, f.fault);
    Run();
    EXPECT_EQ(Copy(), first);

    for (const ChangedFile& f : kFiles)
        m_site.SetFault(f.path, VQFault::kNone);
    Run();
    EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
    ExpectServersFiles("second");
}

// A stop while a changed file arrives leaves its stored file; the run that continues fetches it.
TEST_F(InterruptedUpdateTest, AStopDuringATransferKeepsTheStoredFile) {
    Run();
    const auto first = Copy();
    ServeFiles("second", kNew);
    m_site.SetFault("/c.bin", VQFault::kStall);
    m_user.onRow = [this](int, const CVQWorkerRow& row) {
        if (row.state == VQRowState::kDownloading && row.address.ends_with("/c.bin"))
            m_engine->Stop();
    };
    Run();
    m_user.onRow = nullptr;
    ASSERT_EQ(m_doc.Settings()->runState, kRunStopped);
    EXPECT_EQ(vq::test::ReadFile(SavePath("c.bin")), first.at("c.bin"));
    EXPECT_EQ(Copy().size(), first.size()); // no spare beside it

    m_site.SetFault("/c.bin", VQFault::kNone);
    m_site.Release();
    Run(kDownloadContinue);
    ExpectServersFiles("second");
}

// A first copy stopped after its last file, before its conversion: continuing it converts the
// pages left marked, though it finds nothing new, and removes the spare files a killed program
// left in the copy.
TEST_F(InterruptedUpdateTest, AContinuedCopyConvertsWhatTheStoppedOneLeft) {
    CVQConversion conversion(m_doc);
    conversion.Install(*m_engine);
    m_doc.EditSettings([](CVQPrjSettings& s) { s.updLinks = 1; });
    std::vector<std::string> links;
    for (const ChangedFile& f : kFiles)
        links.push_back(m_site.Url(f.path)); // absolute: the conversion makes them relative
    m_site.Serve("/index.htm", Page(links), kOld);
    std::atomic<int> done{0};
    m_user.onRow = [&](int, const CVQWorkerRow& row) {
        if (row.state == VQRowState::kDone && ++done == std::size(kFiles) + 1)
            m_engine->Stop();
    };
    Run();
    m_user.onRow = nullptr;
    ASSERT_EQ(m_doc.Settings()->runState, kRunStopped);
    ASSERT_NE(vq::test::ReadFile(SavePath("index.htm")).find("=\"" + m_site.Url("/")),
              std::string::npos);

    // A process id above any the system gives: its program is gone.
    const std::string gone = "2147483000";
    const std::vector<std::string> leftOver = {".vq:part-" + gone + "-abc123",
                                               ".vq:spare-" + gone + "-def456"};
    const std::vector<std::string> kept = {".vq:part-" + std::to_string(::getpid()) + "-ghi789",
                                           ".vqabcdef"};
    std::filesystem::create_directories(SavePath("sub"));
    for (const std::string& name : leftOver)
        vq::test::WriteFile(SavePath("sub/" + name), "spare");
    for (const std::string& name : kept)
        vq::test::WriteFile(SavePath("sub/" + name), "not a spare of a gone program");

    Run(kDownloadContinue);
    EXPECT_EQ(m_doc.Settings()->runState, kRunCompleted);
    EXPECT_EQ(vq::test::ReadFile(SavePath("index.htm")).find("=\"" + m_site.Url("/")),
              std::string::npos);
    const auto copy = Copy();
    for (const std::string& name : leftOver)
        EXPECT_EQ(copy.count("sub/" + name), 0u) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(copy.count("sub/" + name), 1u) << name;
}

} // namespace
