/*
 * Tests link conversion for a stored site copy at three levels. The first level is the path
 * helpers RelativeLinkPath and EncodeLocalPath. The second is single links through
 * CVQLinkConversion::ConvertedLink and WouldBeConverted. The third is whole passes through
 * CVQConversionPass. The ConversionTest fixture attaches the conversion and a status-recording
 * observer to the document, adds the start page under root, and stores page files where the
 * document's mapping puts them. Pass tests mark pages with kSelNeedsConversion, run
 * ConvertAfterDownload or ConvertCommand, and then check file contents, result counters, marks and
 * run flags; settings are edited between calls to show which values each call reads.
 */
#include "core/address/local_link.h"
#include "core/engine/conversion_pass.h"
#include "core/engine/link_conversion.h"
#include "core/project/doc.h"
#include "core/project/node_placement.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// Each case gives a target path, the page linking to it and the expected link. Paths are compared
// by whole, case-sensitive directory segments: "/s/site/img/a.gif" seen from "/s/site/sub/p.htm"
// shares "/s/site", goes up once out of sub and gives "../img/a.gif". A target containing a ".."
// segment comes back unchanged, while ".." inside a file name is just part of the name.
TEST(LocalLink, RelativePaths) {
    const struct {
        const char* target;
        const char* page;
        const char* expected;
    } cases[] = {
        {"/s/site/a.htm", "/s/site/index.htm", "a.htm"},
        {"/s/site/img/a.gif", "/s/site/sub/p.htm", "../img/a.gif"},
        {"/s/o.com/x.htm", "/s/site/sub/p.htm", "../../o.com/x.htm"},
        {"/s/site/sub/deeper/x.htm", "/s/site/sub/p.htm", "deeper/x.htm"},
        {"/s/site/p.htm", "/s/site/p.htm", "p.htm"},
        {"/s/Site/a.htm", "/s/site/p.htm", "../Site/a.htm"},   // letter case counts on disk
        {"/s/sitex/a.htm", "/s/site/p.htm", "../sitex/a.htm"}, // whole directories only
        {"/s/../etc/x", "/s/site/p.htm", "/s/../etc/x"},
        {"/s/a..b.htm", "/s/p.htm", "a..b.htm"},
        {"/s/site/a.htm", "/s//site/sub/p.htm", "../a.htm"}, // empty segments do not count
        {"/s/site/img/a.gif", "/s/site/sub/p.htm", "../img/a.gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vq::RelativeLinkPath(c.target, c.page), c.expected) << c.target;
}

// Characters a browser would read as a query, fragment, escape, quote, tag, drive or control
// character become uppercase %XX escapes of their bytes, so "100%" becomes "100%25" and the bytes
// \xc3\xa9 become "%C3%A9". Slashes, ".." and the characters of the last row are kept as written.
TEST(LocalLink, NamesAreWrittenSoThatABrowserOpensThem) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a b/100%.htm", "a%20b/100%25.htm"},
        {"x#1.htm", "x%231.htm"},
        {"page.asp^id=3.htm", "page.asp%5Eid=3.htm"},
        {"q?.htm", "q%3F.htm"},
        {"it's (1).htm", "it%27s%20%281%29.htm"},
        {"a&b\"c<d>.htm", "a%26b%22c%3Cd%3E.htm"},
        {"caf\xc3\xa9.htm", "caf%C3%A9.htm"},
        {"c:x\\y\t.htm", "c%3Ax%5Cy%09.htm"},
        {"../-._~!$*+,;=@/ok.htm", "../-._~!$*+,;=@/ok.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vq::EncodeLocalPath(c.path), c.expected) << c.path;
}

// The observer drops messages and answers every question with the preselected answer, so no test
// waits on input. It keeps every status text, with a mutex guarding the list and the callback.
class CVQStatusRecorder : public CVQDocObserver {
public:
    void ShowMessage(const std::string&, VQIcon) override {}
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    void StatusText(const std::string& text) override {
        const std::lock_guard lock(m_lock);
        texts.push_back(text);
        // onStatus lets a test act at the moment a status is shown. It runs while the lock is
        // held, and ProgressCancelAndStop uses it to clear the converting flag in the middle of a
        // pass.
        if (onStatus)
            onStatus();
    }
    std::vector<std::string> texts;
    std::function<void()> onStatus;

private:
    std::mutex m_lock;
};

class ConversionTest : public CVQProjectTest {
protected:
    static constexpr const char* kStart = "http://o.com/site/index.htm";

    // conversion is declared before pass, so it is already constructed when pass is built from it.
    // The converter and the observer are attached before the index node is added.
    ConversionTest() : CVQProjectTest(kStart), pass(conversion) {
        doc.SetLinkConverter(&conversion);
        doc.SetObserver(&observer);
        index = Add(root, kStart, vq::kGroupHtml);
    }

    // A node below parent, stored where the mapping puts it (or at path).
    CVQDocNode* Add(CVQDocNode* parent, const std::string& address, int group,
                    int status = kStatusDownloaded, const std::string& path = {}) {
        CVQNodeInit init;
        init.address = address;
        init.group = group;
        init.status = status;
        // With no explicit path, the document's mapping chooses the file, and the html flag is set
        // only for kGroupHtml. An explicit path stands for a file the server gave another name,
        // such as "data.php" stored as "data.php.htm".
        const std::string local =
            path.empty() ? doc.MapToLocalPath(address, true, group == vq::kGroupHtml).path : path;
        init.localPath = local;
        init.dirPosition = vq::DirectoryPosition(address, "http://o.com/site/");
        return doc.Tree().AddNode(parent, init);
    }

    // Creates the parent directories before writing, because the mapped paths can lie in
    // subdirectories such as d0 or sub. Returns the path so the test can read the file back.
    std::string Store(const CVQDocNode* node, std::string_view text) {
        const std::string path(node->LocalPath());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, text);
        return path;
    }

    std::optional<std::string> Convert(std::string_view link, bool requireExisting = false,
                                       bool isHtml = true, bool absolute = false) {
        CVQLinkToConvert request;
        request.link = link;
        request.pageDirUrl = "http://o.com/site/";
        request.pageAddress = kStart;
        const std::string pagePath(index->LocalPath());
        request.pagePath = pagePath;
        request.isHtml = isHtml;
        request.requireExisting = requireExisting;
        request.absolute = absolute;
        return conversion.ConvertedLink(doc, request);
    }

    CVQStatusRecorder observer;
    CVQLinkConversion conversion;
    CVQConversionPass pass;
    CVQDocNode* index = nullptr;
};

// Empty links and bare fragments give nullopt. A directory link gets "default.htm" for html, or
// "default." otherwise. "/" maps to "Upper1/default.htm", an off-site address maps below its
// host's directory, and an escaped name stays escaped. "data.php" follows its node to the file
// stored under another name, keeping any fragment.
TEST_F(ConversionTest, ConvertedLinks) {
    doc.Run().conversionScope = kConvertAllFiles;
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 1; });
    // A file the server's answer gave another name: its node knows where it is.
    Add(index, "http://o.com/site/data.php", vq::kGroupHtml, kStatusDownloaded,
        Save("data.php.htm"));
    const struct {
        const char* link;
        std::optional<std::string> expected;
        bool isHtml = true;
    } cases[] = {
        {"", std::nullopt},
        {"#top", std::nullopt},
        {"a.htm", "a.htm"},
        {"./sub/b.htm", "sub/b.htm"},
        {"/site/sub/b.htm", "sub/b.htm"},
        {"http://o.com/site/sub/b.htm#part", "sub/b.htm#part"},
        {"b.htm#", "b.htm#"},
        {"sub/", "sub/default.htm"},
        {"sub/", "sub/default.", false},
        {"/", "Upper1/default.htm"},
        {"http://other.com/x/y.gif", "other.com/x/y.gif", false},
        {"a%20b.htm", "a%20b.htm"}, // stored as "a b.htm"
        {"data.php", "data.php.htm"},
        {"data.php#x", "data.php.htm#x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.link, false, c.isHtml), c.expected) << c.link;
    EXPECT_EQ(Convert("sub/b.htm", false, true, true),
              "file://" + vq::EncodeLocalPath(Save("sub/b.htm")));

    // A target that failed or was left out, with nothing on disk, keeps its server's address,
    // while the download runs too; a file an earlier run stored is still linked.
    CVQDocNode* failed = Add(index, "http://o.com/site/failed.htm", vq::kGroupHtml, kStatusError);
    Add(index, "http://o.com/site/left.gif", vq::kGroupImage, kStatusFiltered);
    // A node with kStatusError and no file keeps the server address, fragment included, even when
    // requireExisting is set.
    EXPECT_EQ(Convert("failed.htm#x"), "http://o.com/site/failed.htm#x");
    EXPECT_EQ(Convert("failed.htm", true), "http://o.com/site/failed.htm");
    EXPECT_EQ(Convert("/site/left.gif", false, false), "http://o.com/site/left.gif");
    // Once a file exists at the mapped path, the failed node's link is converted after all.
    WriteFile(Save("failed.htm"), "stored by an earlier run");
    EXPECT_EQ(Convert("failed.htm"), "failed.htm");
    // A node still to be analysed is linked even with no file on disk.
    failed->status = kStatusToAnalyze; // not fetched yet: the pass after the download decides
    std::filesystem::remove(Save("failed.htm"));
    EXPECT_EQ(Convert("failed.htm"), "failed.htm");

    // Only files on disk while the download runs; with "Convert ALL links" any link.
    EXPECT_EQ(Convert("a.htm", true), std::nullopt);
    WriteFile(Save("a.htm"), "x");
    EXPECT_EQ(Convert("a.htm", true), "a.htm");
    // updLinks 2 converts a link whose file is missing and the filtered image as well. updLinks 0
    // converts nothing, not even a.htm, which now exists.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 2; });
    EXPECT_EQ(Convert("missing.htm", true), "missing.htm");
    EXPECT_EQ(Convert("/site/left.gif", false, false), "left.gif");
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 0; });
    EXPECT_EQ(Convert("a.htm"), std::nullopt);
}

// Every converted link, read the way a browser reads a relative reference in a file: address,
// names the stored file, however odd its name.
TEST_F(ConversionTest, OddNamesResolveToTheStoredFile) {
    // updLinks 2 makes every link convert, so the test below can assert that each one has a
    // result.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 2; });
    CVQDocNode* sub = Add(index, "http://o.com/site/sub/p.htm", vq::kGroupHtml);
    const char* names[] = {"100%.htm",     "a b.htm",         "x#1.htm",     "q?.htm",
                           "it's (1).htm", "caf\xc3\xa9.htm", "a&amp;b.htm", "c:d.htm"};
    for (const char* name : names) {
        const std::string stored = Save(std::string("odd/") + name);
        // Each address ends in a hash of the odd name, so the link text carries none of the odd
        // characters. Only the node's stored path decides the converted link.
        Add(index,
            std::string("http://o.com/site/stored/") +
                std::to_string(std::hash<std::string>{}(name)),
            vq::kGroupHtml, kStatusDownloaded, stored);
    }
    // Walks index's children in list order and skips the page the links are read from.
    for (CVQDocNode* n = index->firstChild.load(); n; n = n->next.load()) {
        if (n == sub)
            continue;
        CVQLinkToConvert request;
        const std::string address(n->Address());
        request.link = address;
        request.pageDirUrl = "http://o.com/site/sub/";
        request.pageAddress = "http://o.com/site/sub/p.htm";
        const std::string pagePath(sub->LocalPath());
        request.pagePath = pagePath;
        const std::optional<std::string> link = conversion.ConvertedLink(doc, request);
        ASSERT_TRUE(link);
        // A browser: no query or fragment in a file path, escapes decoded, then joined.
        EXPECT_EQ(link->find_first_of("?# \"'<>&"), std::string::npos) << *link;
        // Undoes percent escapes the way a browser does: the two hex digits after '%' are parsed
        // in base 16 into one byte, so "%20" becomes a space. The loop then skips those two
        // digits.
        std::string decoded;
        for (std::size_t i = 0; i < link->size(); ++i) {
            if ((*link)[i] == '%') {
                decoded += static_cast<char>(std::stoi(link->substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += (*link)[i];
            }
        }
        // The decoded link is joined to the page's directory and normalised, so "../odd/a%20b.htm"
        // gives ".../sub/../odd/a b.htm", which is ".../odd/a b.htm"; that must equal the node's
        // own path.
        const std::string resolved =
            std::filesystem::path(Save("sub/" + decoded)).lexically_normal().string();
        EXPECT_EQ(resolved, n->LocalPath()) << *link;
    }
}

// The first filter answers by address with an optional verdict, and the second says whether a node
// is covered. Both read the captured variables, which each row sets before the call.
TEST_F(ConversionTest, WouldBeConverted) {
    CVQDocNode* image = Add(index, "http://img.com/a.gif", vq::kGroupImage, kStatusFiltered);
    std::optional<bool> filterAnswer;
    bool covered = false;
    conversion.SetFilters({[&](const CVQDoc&, std::string_view) { return filterAnswer; },
                           [&](const CVQDoc&, const CVQDocNode&) { return covered; }});
    // With kConvertAllFiles every row is true. With new files, position 0 or 3 is true unless
    // updLinks is 0. At position -5, a filter answer of true is true, and a false answer is still
    // true with updLinks 2 or offsite set. With no answer, the result is true only when a covered
    // node is passed.
    const struct {
        int scope;
        int updLinks;
        int offsite;
        int position;
        std::optional<bool> filter;
        bool covered;
        bool withNode;
        bool expected;
    } cases[] = {
        {kConvertAllFiles, 0, 0, -5, std::nullopt, false, false, true},
        {kConvertNewFiles, 1, 0, 0, std::nullopt, false, false, true},
        {kConvertNewFiles, 2, 0, 3, std::nullopt, false, false, true},
        {kConvertNewFiles, 0, 0, 3, std::nullopt, false, false, false},
        {kConvertNewFiles, 2, 0, -5, false, false, false, true},
        {kConvertNewFiles, 1, 1, -5, false, false, false, true},
        {kConvertNewFiles, 1, 0, -5, true, false, false, true},
        {kConvertNewFiles, 1, 0, -5, false, true, true, false}, // the filter answers first
        {kConvertNewFiles, 1, 0, -5, std::nullopt, true, true, true},
        {kConvertNewFiles, 1, 0, -5, std::nullopt, true, false, false},
        {kConvertNewFiles, 1, 0, -5, std::nullopt, false, true, false},
        {kConvertNewFiles, 0, 1, -5, std::nullopt, false, true, false},
    };
    // row counts the cases so that a failure message names the row.
    int row = 0;
    for (const auto& c : cases) {
        doc.Run().conversionScope = c.scope;
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.updLinks = c.updLinks;
            s.offsite = c.offsite;
        });
        filterAnswer = c.filter;
        covered = c.covered;
        EXPECT_EQ(conversion.WouldBeConverted(doc, "http://img.com/a.gif", c.position,
                                              c.withNode ? image : nullptr),
                  c.expected)
            << "row " << row;
        ++row;
    }
}

// Two downloads, each followed by the pass over the new files.
TEST_F(ConversionTest, PassesOverNewFilesOnly) {
    // Only index is marked, so the pass after a download rewrites only its file. It still counts
    // three visited nodes.
    CVQDocNode* first = Add(index, "http://o.com/site/first.htm", vq::kGroupHtml);
    const std::string indexPath = Store(index, "<a href=\"/site/first.htm\">1</a>");
    const std::string firstPath = Store(first, "<a href=\"/site/index.htm#top\">0</a>");
    index->selection = kSelNeedsConversion | kSelSelected;

    CVQConversionResult result = pass.ConvertAfterDownload(doc);
    EXPECT_EQ(result.visited, 3u);
    EXPECT_EQ(result.rewritten, 1u);
    EXPECT_EQ(ReadFile(indexPath), "<a href=\"first.htm\">1</a>");
    EXPECT_EQ(ReadFile(firstPath), "<a href=\"/site/index.htm#top\">0</a>");
    // After the pass the scope is kConvertNewFiles, the converting flag is off, the document is
    // modified and the last status shows 100%.
    EXPECT_EQ(index->selection, kSelSelected); // visited: the mark is gone, the choice stays
    EXPECT_EQ(doc.Run().conversionScope, kConvertNewFiles);
    EXPECT_FALSE(doc.Run().converting);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_FALSE(observer.texts.empty());
    EXPECT_EQ(observer.texts.back(), "Converting Links... (100%)");

    // The second download marks only the page it got; the first one is left alone.
    CVQDocNode* second = Add(index, "http://o.com/site/second.htm", vq::kGroupHtml);
    const std::string secondPath = Store(second, "<a href=\"http://o.com/site/first.htm#a\">1</a>"
                                                 "<a href=\"#b\">b</a>");
    // index is stored again with its absolute link but not marked, so it keeps that link. On
    // second, the fragment-only link "#b" is left as it is.
    second->selection = kSelNeedsConversion;
    Store(index, "<a href=\"/site/first.htm\">1</a>");
    result = pass.ConvertAfterDownload(doc);
    EXPECT_EQ(result.rewritten, 1u);
    EXPECT_EQ(ReadFile(indexPath), "<a href=\"/site/first.htm\">1</a>");
    EXPECT_EQ(ReadFile(secondPath), "<a href=\"first.htm#a\">1</a><a href=\"#b\">b</a>");

    // All files: every stored page, also those never marked.
    result = pass.ConvertCommand(doc, kConvertAllFiles, nullptr, nullptr);
    // The command over all files rewrites all three stored pages, marked or not, including first,
    // which was never marked.
    EXPECT_EQ(result.rewritten, 3u);
    EXPECT_EQ(ReadFile(indexPath), "<a href=\"first.htm\">1</a>");
    EXPECT_EQ(ReadFile(firstPath), "<a href=\"index.htm#top\">0</a>");
}

// A pass converts with the settings it began with; a change made between passes holds for the
// next pass and for the links converted outside a pass.
TEST_F(ConversionTest, SettingsChangedBetweenPassesAreSeen) {
    const CVQDocNode* first = Add(index, "http://o.com/site/first.htm", vq::kGroupHtml);
    Store(first, "1");
    const std::string page = "<a href=\"/site/first.htm\">1</a>";
    const std::string indexPath = Store(index, page);
    // With updLinks 0, the pass after the download leaves the page as it is.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 0; });
    index->selection = kSelNeedsConversion;
    pass.ConvertAfterDownload(doc);
    EXPECT_EQ(ReadFile(indexPath), page);

    // "Convert Links" converts all the same, for its pass only.
    pass.ConvertCommand(doc, kConvertAllFiles, nullptr, nullptr);
    // The command converts even though updLinks is 0, but only for its own pass. A single link
    // converted afterwards still sees 0 and gives nullopt.
    EXPECT_EQ(ReadFile(indexPath), "<a href=\"first.htm\">1</a>");
    EXPECT_EQ(Convert("first.htm"), std::nullopt);

    // Once updLinks is 1, both a single link and the next pass convert.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 1; });
    EXPECT_EQ(Convert("/site/first.htm"), "first.htm");
    Store(index, page);
    index->selection = kSelNeedsConversion;
    pass.ConvertAfterDownload(doc);
    EXPECT_EQ(ReadFile(indexPath), "<a href=\"first.htm\">1</a>");
}

// A pass reads the starting directory and the path mapping once for each rewriting thread; the
// next pass on the same thread (one thread: the caller's) reads them again.
TEST_F(ConversionTest, TheStartingDirectoryOfEachPassIsSeen) {
    // One thread means the pages are rewritten on the caller's thread, so the second pass runs on
    // the same thread as the first.
    doc.EditSettings([](CVQPrjSettings& s) {
        s.threads = 1;
        s.updLinks = 1;
    });
    const std::string page = "<a href=\"http://o.com/other/x.htm\">x</a>";
    const std::string path = Store(index, page);
    index->selection = kSelNeedsConversion;
    pass.ConvertAfterDownload(doc);
    // The first pass leaves the link because other/x.htm has no node and lies outside the starting
    // directory.
    EXPECT_EQ(ReadFile(path), page); // outside the starting directory and not downloaded

    doc.EditSettings([](CVQPrjSettings& s) { s.startUrl = {"http://o.com/index.htm"}; });
    index->selection = kSelNeedsConversion;
    pass.ConvertAfterDownload(doc);
    EXPECT_EQ(ReadFile(path), "<a href=\"other/x.htm\">x</a>");
}

TEST_F(ConversionTest, FilteredImages) {
    doc.Run().conversionScope = kConvertNewFiles;
    // The address filter answers false for any address containing "img.com" and no verdict
    // otherwise. No node filter is given.
    conversion.SetFilters({[](const CVQDoc&, std::string_view address) -> std::optional<bool> {
                               if (address.find("img.com") != std::string_view::npos)
                                   return false;
                               return std::nullopt;
                           },
                           {}});
    CVQDocNode* image = Add(index, "http://img.com/pics/a.gif", vq::kGroupImage, kStatusFiltered);
    image->reason = kSkipUrlFilter;
    const std::string page = "<img src=\"http://img.com/pics/a.gif\">";
    const std::string path = Store(index, page);

    // With updLinks 1, the link to the filtered image stays as it is on the site.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 1; });
    index->selection = kSelNeedsConversion;
    pass.ConvertAfterDownload(doc);
    EXPECT_EQ(ReadFile(path), page); // stays as it is on the site

    // With updLinks 2, the link points to where the image would be stored, although no file is
    // written there.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 2; });
    index->selection = kSelNeedsConversion;
    pass.ConvertAfterDownload(doc);
    EXPECT_EQ(ReadFile(path), "<img src=\"img.com/pics/a.gif\">");
    EXPECT_FALSE(std::filesystem::exists(image->LocalPath()));
}

// The files are rewritten on several threads: the copy is byte for byte the one a single thread
// makes, and every mark is gone.
TEST_F(ConversionTest, ThreadsGiveTheCopyOfOneThread) {
    // Sixty pages are spread over d0 to d3 by i % 4.
    constexpr int kPages = 60;
    std::vector<CVQDocNode*> pages;
    std::map<std::string, std::string> original;
    for (int i = 0; i < kPages; ++i) {
        const std::string name = "d" + std::to_string(i % 4) + "/p" + std::to_string(i) + ".htm";
        pages.push_back(Add(index, "http://o.com/site/" + name, vq::kGroupHtml));
    }
    // gone.htm failed, and every page with links names it in its srcset.
    Add(index, "http://o.com/site/gone.htm", vq::kGroupHtml, kStatusError);
    for (int i = 0; i < kPages; ++i) {
        std::string text = "<html><body>\n";
        // Pages with i % 7 == 3 carry a base href into d1, which changes how their relative srcset
        // entry resolves.
        if (i % 7 == 3)
            text += "<base href=\"http://o.com/site/d1/\">\n";
        for (int k = 1; k <= 5; ++k) {
            // Link targets are (i*13 + k*7) % 60, so page 1 links to pages 20, 27, 34, 41 and 48.
            const int to = (i * 13 + k * 7) % kPages;
            text += "<a href=\"/site/d" + std::to_string(to % 4) + "/p" + std::to_string(to) +
                    ".htm#s" + std::to_string(k) + "\">" + std::to_string(to) + "</a>\n";
        }
        text += "<img srcset=\"http://o.com/site/d2/p2.htm 1x, ../gone.htm 2x\">";
        // Pages with i % 9 == 0, page 0 among them, are replaced by text with no links.
        if (i % 9 == 0)
            text = "<p>no links</p>"; // stays as it is
        original[Store(pages[static_cast<std::size_t>(i)], text)] = text;
    }
    // Each run restores the original files, marks every page again and sets the thread count, so
    // runs with one thread and with eight start from the same state.
    const auto convertWith = [&](int threads) {
        for (const auto& [path, text] : original)
            WriteFile(path, text);
        for (CVQDocNode* page : pages)
            page->selection = kSelNeedsConversion;
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.threads = threads;
            s.updLinks = 1;
        });
        const CVQConversionResult result = pass.ConvertAfterDownload(doc);
        // rewritten equals 60 even though the pages without links come out unchanged.
        EXPECT_EQ(result.rewritten, static_cast<std::size_t>(kPages));
        EXPECT_EQ(result.failed, 0u);
        std::map<std::string, std::string> files;
        for (const auto& [path, text] : original)
            files[path] = ReadFile(path);
        for (const CVQDocNode* page : pages)
            EXPECT_EQ(page->selection & kSelNeedsConversion, 0);
        return files;
    };
    const std::map<std::string, std::string> serial = convertWith(1);
    EXPECT_NE(serial, original);
    EXPECT_EQ(serial.at(std::string(pages[0]->LocalPath())), "<p>no links</p>");
    // Eight threads must produce exactly the files that one thread made.
    EXPECT_EQ(convertWith(8), serial);
}

TEST_F(ConversionTest, ProgressCancelAndStop) {
    for (int i = 0; i < 8; ++i) {
        CVQDocNode* n =
            Add(index, "http://o.com/site/p" + std::to_string(i) + ".htm", vq::kGroupHtml);
        Store(n, "<a href=\"/site/index.htm\">");
        n->selection = kSelNeedsConversion;
    }
    // Records each percentage reported and returns false on the third call, which stops the pass.
    struct CVQCancelAt : CVQConversionProgress {
        bool KeepGoing(int percent) override {
            seen.push_back(percent);
            return seen.size() < 3;
        }
        std::vector<int> seen;
    } progress;
    CVQConversionResult result = pass.ConvertCommand(doc, kConvertNewFiles, nullptr, &progress);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.visited, 3u);
    // The pass reports 10, 20 and 30, visits three pages and stops, with ended set and updLinks
    // still 1.
    EXPECT_EQ(progress.seen, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(doc.Settings()->updLinks, 1);

    // A stop clears the converting flag, which ends the pass after a download.
    observer.onStatus = [this] { doc.Run().converting = false; };
    // The callback clears the converting flag at the first status, so the pass after the download
    // ends after visiting one page.
    result = pass.ConvertAfterDownload(doc);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.visited, 1u);

    // The command converts a project that converts no links as if it converted downloaded
    // ones, and leaves the setting as it was.
    observer.onStatus = nullptr;
    // With updLinks 0 the command still rewrites seven pages, and afterwards the setting reads 0
    // again.
    doc.EditSettings([&](CVQPrjSettings& s) { s.updLinks = 0; });
    result = pass.ConvertCommand(doc, kConvertNewFiles, nullptr, nullptr);
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(result.rewritten, 7u);
    EXPECT_EQ(doc.Settings()->updLinks, 0);
}

TEST_F(ConversionTest, PreparesTheDirectoryAndTheStartOfABranch) {
    // A save directory named after the date: the pass works in the last download's.
    doc.EditSettings([&](CVQPrjSettings& s) {
        // projectDir contains "[%d]", while downloadDirInUse names the save directory of the last
        // download.
        s.projectDir = dir.Path() + "/dated/[%d]/";
        s.downloadDirInUse = dir.Path() + "/save/";
        s.startUrl = {kStart, "http://p.com/docs/start.htm"};
        s.singleUrl = 0;
    });
    CVQDocNode* other = Add(root, "http://p.com/docs/start.htm", vq::kGroupHtml);
    CVQDocNode* page = Add(other, "http://p.com/docs/more/page.htm", vq::kGroupHtml);
    pass.Convert(doc, kConvertAllFiles, page);
    EXPECT_EQ(doc.SaveDirInUse(), dir.Path() + "/save/");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/dated"));
    EXPECT_EQ(doc.StartDirUrl(), "http://p.com/docs/");

    // No tree, nothing to do.
    doc.Tree().Clear();
    // Once the tree is cleared, a pass visits nothing.
    EXPECT_EQ(pass.Convert(doc, kConvertAllFiles).visited, 0u);
}

} // namespace
