// A conversion pass that ends early (cancelled, failing to write pages, killed) leaves every page
// with its old text or its new text whole, and no file of its own in the copy once it is over;
// a spare file left by a killed program is removed by the next pass.
#include "core/content/spare_file.h"
#include "core/engine/conversion_pass.h"
#include "core/engine/link_conversion.h"
#include "core/project/doc.h"
#include "core/project/node_placement.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

constexpr const char* kStart = "http://o.com/site/index.htm";

class ConversionStopTest : public CVQProjectTest {
protected:
    static constexpr int kPages = 120;

    ConversionStopTest() : CVQProjectTest(kStart), pass(conversion) {
        doc.SetLinkConverter(&conversion);
        doc.EditSettings([](CVQPrjSettings& s) {
            s.threads = 4;
            s.updLinks = 1;
        });
        CVQDocNode* index = Add(root, kStart, kStatusError); // not stored

        for (int i = 0; i < kPages; ++i)
            pages.push_back(Add(index, "http://o.com/site/d" + std::to_string(i % 4) + "/p" +
                                           std::to_string(i) + ".htm"));
        for (int i = 0; i < kPages; ++i) {
            // Every third page is larger than the others.
            std::string text(i % 3 == 0 ? 6000 : 0, ' ');
            for (int k = 1; k <= 3; ++k) {
                const int to = (i * 7 + k * 11) % kPages;
                text += "<a href=\"/site/d" + std::to_string(to % 4) + "/p" + std::to_string(to) +
                        ".htm\">" + std::to_string(to) + "</a>\n";
            }
            original[Path(i)] = text;
        }
        StoreOriginals();
    }

    CVQDocNode* Add(CVQDocNode* parent, const std::string& address,
                    int status = kStatusDownloaded) {
        CVQNodeInit init;
        init.address = address;
        init.group = vq::kGroupHtml;
        init.status = status;
        const std::string local = doc.MapToLocalPath(address, true, true).path;
        init.localPath = local;
        init.dirPosition = vq::DirectoryPosition(address, "http://o.com/site/");
        return doc.Tree().AddNode(parent, init);
    }

    std::string Path(int i) const {
        return std::string(pages[static_cast<std::size_t>(i)]->LocalPath());
    }

    void StoreOriginals() {
        for (const auto& [path, text] : original) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WriteFile(path, text);
        }
    }

    // Every regular file below the save directory.
    std::set<std::string> FilesOfTheCopy() const {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Save("")))
            if (!entry.is_directory())
                files.insert(entry.path().string());
        return files;
    }

    std::set<std::string> PagePaths() const {
        std::set<std::string> paths;
        for (const auto& [path, text] : original)
            paths.insert(path);
        return paths;
    }

    // The pages whose text is the new one; a page that is neither old nor new fails the test.
    std::size_t NewPages() const {
        std::size_t count = 0;
        for (const auto& [path, text] : original) {
            const std::string now = ReadFile(path);
            if (now == newText.at(path))
                ++count;
            else
                EXPECT_EQ(now, text) << path << " is neither its old nor its new text";
        }
        return count;
    }

    // The pass over every page, uninterrupted: the new texts.
    void ConvertAll() {
        const CVQConversionResult result = pass.Convert(doc, kConvertAllFiles);
        ASSERT_EQ(result.failed, 0u);
        for (const auto& [path, text] : original) {
            newText[path] = ReadFile(path);
            ASSERT_NE(newText[path], text) << path;
        }
    }

    CVQLinkConversion conversion;
    CVQConversionPass pass;
    std::vector<CVQDocNode*> pages;
    std::map<std::string, std::string> original;
    std::map<std::string, std::string> newText;
};

TEST_F(ConversionStopTest, ACancelledPassLeavesEachPageOldOrNewAndNoFileOfItsOwn) {
    ConvertAll();
    EXPECT_EQ(FilesOfTheCopy(), PagePaths());
    StoreOriginals();
    struct CVQCancelHalfway : CVQConversionProgress {
        bool KeepGoing(int percent) override { return percent < 50; }
    } progress;
    const CVQConversionResult result =
        pass.ConvertCommand(doc, kConvertAllFiles, nullptr, &progress);
    EXPECT_TRUE(result.ended);
    const std::size_t converted = NewPages();
    EXPECT_GT(converted, 0u);
    EXPECT_LT(converted, original.size());
    EXPECT_EQ(FilesOfTheCopy(), PagePaths());
}

// The larger pages do not fit in what the disk lets the program write: they fail and keep their
// old text, the others are converted.
TEST_F(ConversionStopTest, PagesThatCannotBeWrittenKeepTheirOldText) {
    ConvertAll();
    StoreOriginals();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{4096, limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const CVQConversionResult result = pass.Convert(doc, kConvertAllFiles);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result.failed, static_cast<std::size_t>(kPages / 3));
    for (int i = 0; i < kPages; ++i) {
        const std::string path = Path(i);
        EXPECT_EQ(ReadFile(path), i % 3 == 0 ? original[path] : newText[path]) << path;
    }
    EXPECT_EQ(FilesOfTheCopy(), PagePaths());
}

// A program killed in the middle of a pass leaves each page old or new, and its spare file; the
// next pass converts the rest and removes that file.
TEST_F(ConversionStopTest, APassKilledMidwayLeavesPagesWholeAndTheNextRemovesItsSpare) {
    ConvertAll();
    StoreOriginals();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct CVQSlowly : CVQConversionProgress {
            bool KeepGoing(int) override {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return true;
            }
        } slowly;
        pass.ConvertCommand(doc, kConvertAllFiles, nullptr, &slowly);
        ::_exit(0);
    }
    // Killed once the first pages are rewritten.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(Path(2)) == original[Path(2)] && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const std::size_t converted = NewPages();
    EXPECT_GT(converted, 0u);
    EXPECT_LT(converted, original.size());
    std::set<std::string> leftOver;
    for (const std::string& file : FilesOfTheCopy())
        if (!original.contains(file))
            leftOver.insert(std::filesystem::path(file).filename().string());
    // One spare per rewriting thread at most.
    EXPECT_GE(leftOver.size(), 1u);
    EXPECT_LE(leftOver.size(), 4u);
    for (const std::string& name : leftOver)
        EXPECT_TRUE(CVQSpareFile::IsSpareName(name)) << name;

    const CVQConversionResult result = pass.Convert(doc, kConvertAllFiles);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_EQ(NewPages(), original.size());
    EXPECT_EQ(FilesOfTheCopy(), PagePaths());
}

} // namespace
