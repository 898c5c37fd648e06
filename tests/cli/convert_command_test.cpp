// The conversion pass run as the user runs it, and killed in the middle.
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

struct ConvertCommand : CliTest {
    // A downloaded project of count pages below "copy/" that link to each other by their
    // servers' addresses, saved as News.vqp beside them.
    void MakeProject(int count) {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.title = "News";
            s.projectDir = Path("copy/");
            s.startUrl = {"http://news.test/index.htm"};
        });
        doc.UseSaveDirectory(Path("copy/"));
        CVQDocTree& tree = doc.Tree();
        tree.SetTitle(tree.Root(), "News");
        const auto relative = [](int i) {
            return "section" + std::to_string(i % 20) + "/page" + std::to_string(i) + ".htm";
        };
        for (int i = 0; i < count; ++i) {
            const std::string path = Path("copy/" + relative(i));
            fs::create_directories(fs::path(path).parent_path());
            std::string page = "<html><body>\n";
            for (int link = 1; link <= 30; ++link)
                page += "<p><a href=\"http://news.test/" + relative((i * 31 + link * 7) % count) +
                        "\">Another page of the news</a> and text between the links.</p>\n";
            WriteFile(path, page + "</body></html>\n");
            original[path] = page + "</body></html>\n";
            CVQNodeInit init;
            init.status = kStatusDownloaded;
            init.group = 1;
            const std::string address = "http://news.test/" + relative(i);
            init.address = address;
            init.localPath = path;
            tree.AddNode(tree.Root(), init);
        }
        ASSERT_TRUE(doc.Save(project));
    }

    // Every page is its original text or its converted text, whole; the project opens.
    void ExpectEveryPageWhole(const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(CVQProjectFile::IsProjectFile(project));
        std::size_t done = 0;
        for (const auto& [path, bytes] : original) {
            const std::string now = ReadFile(path);
            ASSERT_TRUE(now == bytes || now == converted[path]) << path << " is a mix:\n" << now;
            done += now == bytes ? 0 : 1;
        }
        std::cout << when << ": " << done << " of " << original.size() << " pages converted\n";
    }

    std::string project = Path("News.vqp");
    std::map<std::string, std::string> original;
    std::map<std::string, std::string> converted;
};

// kill -9 at random moments of real conversions: after each, every page is either as it was or
// converted, never a mix; the next conversion completes the copy, and a converted page stays as
// it is.
TEST_F(ConvertCommand, KilledAtRandomMomentsLeavesEveryPageWhole) {
    MakeProject(3000);
    const auto start = std::chrono::steady_clock::now();
    const CVQCliResult first = Run({"convert", "News.vqp", "--all"});
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    for (const auto& [path, bytes] : original) {
        converted[path] = ReadFile(path);
        ASSERT_NE(converted[path], bytes) << path;
    }

    std::mt19937 random(20261213);
    for (int round = 0; round < 5 && !HasFailure(); ++round) {
        // From the downloaded copy each time, or most rounds would find nothing left to do.
        for (const auto& [path, bytes] : original)
            WriteFile(path, bytes);
        const auto delay = std::chrono::milliseconds(
            std::uniform_int_distribution<long>(0, whole.count() * 11 / 10)(random));
        auto child = Cli({"convert", "News.vqp", "--all"});
        ASSERT_TRUE(child->Start());
        std::this_thread::sleep_for(delay);
        child->Signal(SIGKILL);
        child->Wait();
        ExpectEveryPageWhole("killed after " + std::to_string(delay.count()) + " ms");
    }
    const CVQCliResult last = Run({"convert", "News.vqp", "--all"});
    ASSERT_EQ(last.code, 0) << last.out << last.err;
    for (const auto& [path, bytes] : converted)
        ASSERT_TRUE(ReadFile(path) == bytes) << path;
}

} // namespace
