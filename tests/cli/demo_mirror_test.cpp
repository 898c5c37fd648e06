// The bundled demo site, served as ./run.sh serves it, copied with "mirror" and browsed offline;
// the "convert" command over a copy that was downloaded without conversion.
#include "core/project/doc.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/offline_check.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

std::string SourceDir() {
    return VQ_SOURCE_DIR;
}

class DemoMirror : public CliTest {
protected:
    void SetUp() override {
        const std::string portFile = m_dir.File("port");
        m_server = std::make_unique<CVQChildProcess>(
            "/usr/bin/python3",
            std::vector<std::string>{SourceDir() + "/scripts/serve-demo.py",
                                     SourceDir() + "/core/resources/demo-site", portFile},
            m_dir.Path());
        ASSERT_TRUE(m_server->Start());
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream in(portFile);
            if (in >> m_port)
                break;
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_GT(m_port, 0) << m_server->Stderr();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    // The copy's problems as a browser meets them, the tree telling which addresses are stored.
    std::vector<CVQOfflineProblem> Check(const std::string& folder,
                                         CVQOfflineCheck::Totals& totals) const {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.SetUserPresent(false);
        EXPECT_TRUE(doc.Load(Path(folder + "/127.0.0.1.vqp")));
        CVQOfflineCheck check;
        check.storedFileOf = [&doc](std::string_view address) -> std::optional<std::string> {
            const CVQDocNode* node = doc.Tree().FindByAddress(address);
            if (!node || node->status != kStatusDownloaded)
                return std::nullopt;
            return std::string(node->LocalPath());
        };
        return check.Run(Path(folder), &totals);
    }

    // The demo site links to a page it lacks on purpose; offline that link fails as it does
    // online (left as it stands, or made local with "Convert ALL links" for the error page).
    static std::vector<CVQOfflineProblem> Unexpected(std::vector<CVQOfflineProblem> problems) {
        std::erase_if(problems, [](const CVQOfflineProblem& p) {
            return p.kind == CVQOfflineProblem::MissingFile && p.link == "news/archive.html";
        });
        return problems;
    }

    static std::string Describe(const std::vector<CVQOfflineProblem>& problems) {
        std::string text;
        for (const CVQOfflineProblem& p : problems)
            text += (p.kind == CVQOfflineProblem::MissingFile ? "missing " : "online ") + p.link +
                    " in " + p.page + "\n";
        return text;
    }

    std::unique_ptr<CVQChildProcess> m_server;
    int m_port = 0;
};

TEST_F(DemoMirror, TheCopyBrowsesOffline) {
    const CVQCliResult copied = Run({"mirror", Url(), "-o", "demo"});
    ASSERT_EQ(copied.code, 0) << copied.out << copied.err;
    EXPECT_THAT(copied.out, ::testing::HasSubstr("open '"));
    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems = Unexpected(Check("demo", totals));
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_GE(totals.files, 10u);
    EXPECT_GE(totals.localLinks, 40u);
}

// "Convert ALL links": nothing stored is reached through the server any more.
TEST_F(DemoMirror, ConvertAllLeavesNothingOnline) {
    const CVQCliResult copied = Run({"mirror", Url(), "-o", "all", "--set", "VQ_UPDLINKS=2"});
    ASSERT_EQ(copied.code, 0) << copied.out << copied.err;
    CVQOfflineCheck::Totals totals;
    const std::vector<CVQOfflineProblem> problems = Unexpected(Check("all", totals));
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_EQ(totals.onlineLinks, 0u);
}

// A copy downloaded without conversion points to the server; "convert --all" makes it local.
TEST_F(DemoMirror, ConvertCommandMakesAnUnconvertedCopyLocal) {
    ASSERT_EQ(Run({"mirror", Url(), "-o", "raw", "--set", "VQ_UPDLINKS=0"}).code, 0);
    CVQOfflineCheck::Totals before;
    EXPECT_FALSE(Check("raw", before).empty());

    const CVQCliResult converted = Run({"convert", "raw/127.0.0.1.vqp", "--all"});
    ASSERT_EQ(converted.code, 0) << converted.out << converted.err;
    EXPECT_THAT(converted.out, ::testing::HasSubstr("files converted, 0 could not"));
    CVQOfflineCheck::Totals after;
    const std::vector<CVQOfflineProblem> problems = Unexpected(Check("raw", after));
    EXPECT_TRUE(problems.empty()) << Describe(problems);
    EXPECT_EQ(Run({"convert", "missing.vqp"}).code, 1);

    // The desktop program's -CONV, in any case, does the same.
    ASSERT_EQ(Run({"mirror", Url(), "-o", "raw2", "--set", "VQ_UPDLINKS=0"}).code, 0);
    const CVQCliResult switched = Run({"raw2/127.0.0.1.vqp", "-Conv"});
    ASSERT_EQ(switched.code, 0) << switched.out << switched.err;
    CVQOfflineCheck::Totals again;
    const std::vector<CVQOfflineProblem> left = Unexpected(Check("raw2", again));
    EXPECT_TRUE(left.empty()) << Describe(left);
}

} // namespace
