/*
 * Checks how converted links are written back into stored files. A converter that answers from a
 * table records every request, so the tests see both the rewritten bytes and the base, page path
 * and flags each link was asked with. RewritePage and RewriteTextFile must change only converted
 * link values, byte for byte. CVQPageEdits applies offset and length replacements the same way in
 * memory and through a file, keeping mode and times. MakePrintCopy and CVQPrintFile build print
 * copies with absolute links; ParseFile rewrites while downloading; ReplaceLink replaces only
 * whole delimited values.
 */
#include "core/content/file_releaser.h"
#include "core/content/page_edits.h"
#include "core/content/parser.h"
#include "core/content/print_file.h"
#include "core/project/doc.h"
#include "core/project/link_converter.h"
#include "tests/content/scan_support.h"
#include "tests/support/project_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// Answers from a table of link texts, and remembers what it was asked.
class CVQTableConverter : public CVQLinkConverter {
public:
    // One recorded request: the link as written, the directory address it is resolved from, the
    // local path of the page it is made relative to, and the three flags passed in.
    struct Asked {
        std::string link;
        std::string base;
        std::string pagePath;
        bool isHtml;
        bool requireExisting;
        bool absolute;
    };

    std::optional<std::string> ConvertedLink(CVQDoc&, const CVQLinkToConvert& l) override {
        asked.push_back({std::string(l.link), std::string(l.pageDirUrl), std::string(l.pagePath),
                         l.isHtml, l.requireExisting, l.absolute});
        const auto it = table.find(std::string(l.link));
        if (it == table.end())
            return std::nullopt;
        if (l.requireExisting && !existing.contains(it->first))
            return std::nullopt;
        return l.absolute ? "file:///abs/" + it->second : it->second;
    }

    std::map<std::string, std::string> table;
    std::set<std::string> existing; // with requireExisting only these are converted
    std::vector<Asked> asked;
};

class RewriteTest : public CVQProjectTest {
protected:
    static constexpr const char* kAddress = "http://o.com/site/sub/page.htm";

    // Every test starts with one downloaded HTML page at sub/page.htm under the save directory,
    // and the document's conversions go through converter.
    RewriteTest() {
        doc.SetLinkConverter(&converter);
        page = AddNode(kAddress, "sub/page.htm", vq::kGroupHtml);
    }

    // Adds a downloaded node under root whose local path comes from the fixture's Save; the group
    // is narrowed to the node's 16-bit field.
    CVQDocNode* AddNode(const std::string& address, const std::string& name, int group) {
        CVQDocNode* node = doc.Tree().AddPage(root);
        doc.Tree().SetAddress(node, address);
        doc.Tree().SetLocalPath(node, Save(name));
        node->group = static_cast<std::uint16_t>(group);
        node->status = kStatusDownloaded;
        return node;
    }

    // Writes text to the node's local path, creating missing parent directories first, and returns
    // that path.
    std::string Store(CVQDocNode* node, std::string_view text) {
        const std::string path(node->LocalPath());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, text);
        return path;
    }

    CVQTableConverter converter;
    CVQParser parser;
    CVQDocNode* page = nullptr;
};

struct stat StatOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

// Sets both access and modification times to when, in whole seconds, so a test can check that a
// rewrite kept the old time.
void SetModificationTime(const std::string& path, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Everything of the page that is not a converted link stays as it was: layout, both kinds of
// line ends, comments, text that looks like a link, attributes that are not links, and the
// links that are not converted.
TEST_F(RewriteTest, OnlyConvertedLinksChangeByteForByte) {
    // Links appear in a comment, script strings, attributes, unquoted values and inline style;
    // A.GIF maps to a value with %20, and same.htm maps to a text differing only in letter case,
    // which the expected page leaves as it was.
    converter.table = {{"css/site.css", "../css/site.css"}, {"img/a.gif", "../img/a.gif"},
                       {"next.htm", "../next.htm"},         {"img/b.gif", "../img/b.gif"},
                       {"img/bg.gif", "../img/bg.gif"},     {"img/A.GIF", "../img/A%20B.GIF"},
                       {"img/c.gif", "../img/c.gif"},       {"img/d.gif", "../img/d.gif"},
                       {"old.htm", "../old.htm"},           {"same.htm", "SAME.htm"}};
    const std::string original =
        "<!DOCTYPE html>\r\n"
        "<HTML><head><title>Odd  page</title>\r\n"
        "<!-- a comment with <a href=\"old.htm\"> inside -->\n"
        "<link rel=stylesheet href='css/site.css'  >\r\n"
        "<script type=\"text/javascript\">\n"
        "  var img = \"img/a.gif\";  // \"comment\"\r\n"
        "  document.write(\"<a href=\\\"next.htm\\\">next.htm</a>\");\n"
        "</script>\n"
        "</head>\r\n"
        "<BODY   BACKGROUND = \"img/bg.gif\"\n"
        "      onload=\"preload('img/b.gif')\">\r\n"
        "The text next.htm stays; so does img/a.gif.\n"
        "<a\thref=next.htm\r\n"
        "   title=\"next.htm is next\">Next</a>\n"
        "<img src=\"img/a.gif\" alt=\"img/a.gif\"><IMG SRC=img/A.GIF>\n"
        "<a href=\"mailto:x@y.z\">mail</a> <a href=\"#top\">top</a> <a href=\"same.htm\">s</a>\n"
        "<table><tr><td background=\"img/c.gif\">cell</td></tr></table>\r\n"
        "<span style=\"background: url( img/d.gif )\">x</span>\n"
        "</BODY></HTML>   no line end at the end";
    const std::string expected =
        "<!DOCTYPE html>\r\n"
        "<HTML><head><title>Odd  page</title>\r\n"
        "<!-- a comment with <a href=\"old.htm\"> inside -->\n"
        "<link rel=stylesheet href='../css/site.css'  >\r\n"
        "<script type=\"text/javascript\">\n"
        "  var img = \"../img/a.gif\";  // \"comment\"\r\n"
        "  document.write(\"<a href=\\\"../next.htm\\\">next.htm</a>\");\n"
        "</script>\n"
        "</head>\r\n"
        "<BODY   BACKGROUND = \"../img/bg.gif\"\n"
        "      onload=\"preload('../img/b.gif')\">\r\n"
        "The text next.htm stays; so does img/a.gif.\n"
        "<a\thref=../next.htm\r\n"
        "   title=\"next.htm is next\">Next</a>\n"
        "<img src=\"../img/a.gif\" alt=\"img/a.gif\"><IMG SRC=../img/A%20B.GIF>\n"
        "<a href=\"mailto:x@y.z\">mail</a> <a href=\"#top\">top</a> <a href=\"same.htm\">s</a>\n"
        "<table><tr><td background=\"../img/c.gif\">cell</td></tr></table>\r\n"
        "<span style=\"background: url( ../img/d.gif )\">x</span>\n"
        "</BODY></HTML>   no line end at the end";
    const std::string path = Store(page, original);
    ASSERT_TRUE(parser.RewritePage(page, doc));
    // The whole file must match, so any change to spacing, CR LF, LF or the missing final line end
    // fails.
    EXPECT_EQ(ReadFile(path), expected);
    // A comment is not scanned; a mail link is not followed; pictures get is-HTML off.
    for (const auto& asked : converter.asked) {
        EXPECT_NE(asked.link, "old.htm");
        EXPECT_NE(asked.link, "mailto:x@y.z");
        EXPECT_EQ(asked.base, "http://o.com/site/sub/");
        if (asked.link == "img/A.GIF" || asked.link == "css/site.css") {
            EXPECT_EQ(asked.isHtml, asked.link == "css/site.css");
        }
        // Outside a download every link is asked without requireExisting.
        EXPECT_FALSE(asked.requireExisting);
    }
}

TEST_F(RewriteTest, StandsAsValueOnlyWhereTheTagHoldsIt) {
    // The same text twice in one tag: as a value, and inside a longer word.
    converter.table = {{"a.htm", "../a.htm"}, {"http://o.com/x.htm", "../x.htm"}};
    const std::string path = Store(page, "<a href=\"a.htm\" onclick=\"go('xa.htm')\">\n"
                                         "<a href=\"go.php?to=http://o.com/x.htm\">"
                                         "<a href=\"xhttp://o.com/x.htm\">");
    ASSERT_TRUE(parser.RewritePage(page, doc));
    EXPECT_EQ(ReadFile(path), "<a href=\"../a.htm\" onclick=\"go('xa.htm')\">\n"
                              "<a href=\"go.php?to=http://o.com/x.htm\">"
                              "<a href=\"xhttp://o.com/x.htm\">");
}

TEST_F(RewriteTest, BaseBecomesCommentAndLinksFollowIt) {
    // The BASE becomes a comment, '<' and '>' turning into '<!--' and '-->', so a browser no
    // longer resolves against it. All three links are asked with the BASE as their base; an
    // unconverted relative link is written as the absolute address the BASE gave it, fragment
    // kept, and an absolute link stays.
    converter.table = {{"a.htm", "../other/a.htm"}};
    // A link that is not converted keeps pointing where the BASE sent it.
    const std::string path =
        Store(page, "<head><BASE HREF=\"http://o.com/other/\"></head><a href=\"a.htm\">a</a>"
                    "<a href=\"b.htm#x\">b</a><a href=\"http://p.com/\">p</a>");
    ASSERT_TRUE(parser.RewritePage(page, doc));
    EXPECT_EQ(ReadFile(path), "<head><!--BASE HREF=\"http://o.com/other/\"--></head>"
                              "<a href=\"../other/a.htm\">a</a>"
                              "<a href=\"http://o.com/other/b.htm#x\">b</a>"
                              "<a href=\"http://p.com/\">p</a>");
    ASSERT_EQ(converter.asked.size(), 3u);
    EXPECT_EQ(converter.asked[0].base, "http://o.com/other/");
    EXPECT_TRUE(doc.LinksNeedConversion());
    EXPECT_NE(page->selection & kSelNeedsConversion, 0);
}

TEST_F(RewriteTest, UnchangedFilesAreNotWrittenAndRewrittenOnesKeepTimesAndMode) {
    // With no stored file RewritePage returns false.
    EXPECT_FALSE(parser.RewritePage(page, doc)); // nothing stored yet
    const std::string path = Store(page, "<a href=\"a.htm\">a</a> <a href=\"b.htm\">b</a>");
    ::chmod(path.c_str(), 0640);
    SetModificationTime(path, 1000000000);
    const struct stat before = StatOf(path);

    // A conversion that yields the same text leaves the file untouched: the inode stays, so it was
    // not even replaced.
    converter.table = {{"a.htm", "a.htm"}}; // already what it would become
    ASSERT_TRUE(parser.RewritePage(page, doc));
    EXPECT_EQ(StatOf(path).st_ino, before.st_ino); // not even replaced

    converter.table = {{"b.htm", "../b.htm"}};
    ASSERT_TRUE(parser.RewritePage(page, doc));
    const struct stat after = StatOf(path);
    // A real change keeps the set mtime and the 0640 mode.
    EXPECT_EQ(ReadFile(path), "<a href=\"a.htm\">a</a> <a href=\"../b.htm\">b</a>");
    EXPECT_EQ(after.st_mtime, 1000000000);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    // Nothing is left beside the page.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(PageEdits, AWriteErrorIsReported) {
    CVQPageEdits edits;
    // One replacement makes sure there is something to write.
    edits.Replace(2, 1, "x");
    std::FILE* source = std::tmpfile();
    std::fputs("abcdef", source);
    std::rewind(source);
    // /dev/full opens but fails every write for lack of space; with buffering off the failure
    // shows at the write itself, and Write must report it.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(edits.Write(source, full));
    std::fclose(full);
    std::fclose(source);
}

// The copy of a page read into memory takes its edits exactly as the copy through the file does:
// edits out of order, an insertion where a replacement begins, an overlap left out, an edit
// that runs past the end, and text with zero bytes (whose offsets skip them).
TEST(PageEdits, TheCopyInMemoryIsTheCopyThroughTheFile) {
    struct Case {
        std::string content;
        std::vector<std::tuple<std::size_t, std::size_t, std::string>> edits;
        std::string expected;
    };
    // Worked cases: E at offset 4 and BC at 1..2 apply in offset order, giving aBCdEf; the edit at
    // 2 inside 1..3 is dropped; 5 bytes from offset 4 run past the end and are dropped; an
    // insertion at 9 is appended. With zero bytes, offset 1 is the 'b' and offset 2 the 'c'.
    const std::vector<Case> cases = {
        {"abcdef", {{4, 1, "E"}, {1, 2, "BC"}}, "aBCdEf"},
        {"abcdef", {{0, 0, "<"}, {0, 1, "A"}, {6, 0, ">"}}, "<Abcdef>"},
        {"abcdef", {{1, 3, "x"}, {2, 1, "y"}}, "axef"},
        {"abcdef", {{4, 5, "long"}}, "abcdef"},
        {"abcdef", {{9, 0, "!"}}, "abcdef!"},
        {"abcdef", {}, "abcdef"},
        {std::string("a\0b\0cd", 6), {{1, 1, "B"}, {2, 1, "C"}}, std::string("a\0B\0Cd", 6)},
        // A link across a zero byte stays: one-byte text would break a wide encoding.
        {std::string("a\0b\0cd", 6), {{0, 2, "XY"}, {3, 1, "D"}}, std::string("a\0b\0cD", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CVQPageEdits edits;
        for (const auto& [offset, length, text] : c.edits)
            edits.Replace(offset, length, text);
        // The output buffer starts with other text, so EditInto must replace it, not add to it.
        std::string inMemory = "room of an earlier page";
        ASSERT_TRUE(edits.EditInto(c.content, inMemory));
        const std::optional<std::string> throughFile = edits.Edited(c.content);
        ASSERT_TRUE(throughFile);
        EXPECT_EQ(inMemory, *throughFile);
        EXPECT_EQ(inMemory, c.expected);
    }
}

// A page read into memory is replaced by a new file with its mode and times, growing or
// shrinking, its old file let go at once or by a releaser; a page the disk has no room for stays
// as it was, and so does another name of its old file (a backup's hard link).
TEST(PageEdits, ReplacedWholeByANewFile) {
    CVQTempDir dir;
    // path and backup are two names of one file; the copy must replace path with a new file rather
    // than write into it, so backup keeps the old bytes.
    const std::string path = dir.File("p.htm");
    const std::string backup = dir.File("backup.htm");
    const std::string content = "<a href=\"a.htm\">a</a> <a href=\"b.htm\">b</a>";
    WriteFile(path, content);
    ASSERT_EQ(::link(path.c_str(), backup.c_str()), 0);
    ::chmod(path.c_str(), 0640);
    SetModificationTime(path, 1000000000);
    CVQPageEdits grow;
    grow.Replace(9, 5, "../../a.htm");
    grow.Replace(31, 5, "../b.htm");

    // The file size limit is lowered to the old content's size so the longer text cannot be
    // written; SIGXFSZ is ignored so the failing write returns an error instead of ending the
    // process, and both are restored before checking that path still holds the old content.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{content.size(), limit.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &full);
    const bool grewWithoutRoom = grow.ApplyOver(dir.Path(), path, content, nullptr);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(grewWithoutRoom);
    EXPECT_EQ(ReadFile(path), content);

    const std::string grown = "<a href=\"../../a.htm\">a</a> <a href=\"../b.htm\">b</a>";
    {
        // The releaser ends with the block, so what it holds is let go before the file is read.
        CVQFileReleaser releaser(2);
        ASSERT_TRUE(grow.ApplyOver(dir.Path(), path, content, &releaser));
    }
    EXPECT_EQ(ReadFile(path), grown);
    CVQPageEdits shrink;
    // Offsets are those of grown: the 11 bytes of ../../a.htm at offset 9 become a.htm.
    shrink.Replace(9, 11, "a.htm");
    ASSERT_TRUE(shrink.ApplyOver(dir.Path(), path, grown, nullptr));
    EXPECT_EQ(ReadFile(path), "<a href=\"a.htm\">a</a> <a href=\"../b.htm\">b</a>");
    EXPECT_EQ(ReadFile(backup), content);
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_mtime, 1000000000);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    std::size_t files = 0;
    // Two entries remain, the page and its backup name.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

TEST_F(RewriteTest, ZeroBytesStayAndLinksWrittenWithThemAreLeft) {
    using namespace std::string_literals;
    // A zero byte inside the tag does not stop the href from being converted, but a value written
    // with zero bytes between its characters is left as it stands.
    converter.table = {{"a.htm", "../a.htm"}, {"b.gif", "../b.gif"}};
    const std::string path = Store(page, "<a\0 href=\"a.htm\">\0\0<img src=\"b\0.\0g\0i\0f\">\0"s);
    ASSERT_TRUE(parser.RewritePage(page, doc));
    EXPECT_EQ(ReadFile(path), "<a\0 href=\"../a.htm\">\0\0<img src=\"b\0.\0g\0i\0f\">\0"s);
}

TEST_F(RewriteTest, StyleSheetsAndScripts) {
    CVQDocNode* css = AddNode("http://o.com/site/css/site.css", "css/site.css", vq::kGroupHtml);
    CVQDocNode* js = AddNode("http://o.com/site/js/menu.js", "js/menu.js", vq::kGroupJava);
    // A script's links start from the page that uses it.
    doc.Tree().DetachBranch(js, nullptr);
    js = doc.Tree().AddPage(page);
    doc.Tree().SetAddress(js, "http://o.com/site/js/menu.js");
    doc.Tree().SetLocalPath(js, dir.File("save/js/menu.js"));
    js->group = vq::kGroupJava;
    converter.table = {{"img/bg.gif", "../img/bg.gif"},
                       {"next.htm", "../next.htm"},
                       {"/", "../default.htm"},
                       {"./", "default.htm"}};

    // Without "{" or "function" in its first 1000 lines a file is not touched.
    std::string plain;
    for (int i = 0; i < 1000; ++i)
        plain += "url(img/bg.gif)\n";
    const std::string cssPath = Store(css, plain + "{ }\n");
    SetModificationTime(cssPath, 1000000000);
    ASSERT_TRUE(parser.RewriteTextFile(css, doc, false));
    EXPECT_EQ(ReadFile(cssPath), plain + "{ }\n");
    EXPECT_EQ(StatOf(cssPath).st_mtime, 1000000000);

    // url() values are converted in quotes and inside a CSS comment alike, CR LF is kept, and the
    // base is the style sheet's own directory, with its own path as the page path.
    Store(css, "body { background: url('img/bg.gif') }\r\n/* url(img/bg.gif) */\n");
    SetModificationTime(cssPath, 1000000000);
    ASSERT_TRUE(parser.RewriteTextFile(css, doc, false));
    EXPECT_EQ(ReadFile(cssPath),
              "body { background: url('../img/bg.gif') }\r\n/* url(../img/bg.gif) */\n");
    EXPECT_EQ(StatOf(cssPath).st_mtime, 1000000000);
    EXPECT_EQ(converter.asked.back().base, "http://o.com/site/css/");
    EXPECT_EQ(converter.asked.back().pagePath, cssPath);

    // Path pieces of a script are code, not addresses.
    const std::string jsPath =
        Store(js, "function go() { location = \"next.htm\"; return a.split(\"/\") + \"./\"; }");
    ASSERT_TRUE(parser.RewriteTextFile(js, doc, true));
    EXPECT_EQ(ReadFile(jsPath),
              "function go() { location = \"../next.htm\"; return a.split(\"/\") + \"./\"; }");
    // They are read from the page that uses the script, and made relative to it.
    EXPECT_EQ(converter.asked.back().base, "http://o.com/site/sub/");
    EXPECT_EQ(converter.asked.back().pagePath, page->LocalPath());
}

TEST_F(RewriteTest, PrintCopy) {
    // With the first-page flag set, the copy opens with a STYLE block defining the page break and
    // links come back absolute with the file prefix; with it clear, it opens with a P of class
    // page; with pageBreak off, the page's own first tag comes first.
    converter.table = {{"a.htm", "a.htm"}, {"img/x.gif", "img/x.gif"}};
    Store(page, "<p><a href=\"a.htm\">a</a><img src=\"img/x.gif\"></p>\n");
    const std::string target = dir.File("print.htm");
    ASSERT_TRUE(parser.MakePrintCopy(page, doc, target, true));
    EXPECT_EQ(ReadFile(target), "<STYLE>\nP.page { page-break-before: always }\n</STYLE>\n"
                                "<p><a href=\"file:///abs/a.htm\">a</a>"
                                "<img src=\"file:///abs/img/x.gif\"></p>\n");
    ASSERT_TRUE(parser.MakePrintCopy(page, doc, target, false));
    EXPECT_EQ(ReadFile(target).substr(0, 15), "<P CLASS=page>\n");
    doc.EditSettings([&](CVQPrjSettings& s) { s.pageBreak = 0; });
    ASSERT_TRUE(parser.MakePrintCopy(page, doc, target, true));
    EXPECT_EQ(ReadFile(target).substr(0, 3), "<p>");
    EXPECT_TRUE(converter.asked.back().absolute);

    // A page of frames cannot be printed, with or without a source.
    for (const char* frames : {"<frameset><frame src=\"a.htm\"></frameset>", "<iframe>"}) {
        Store(page, frames);
        EXPECT_FALSE(parser.MakePrintCopy(page, doc, target, true)) << frames;
    }
}

TEST_F(RewriteTest, PrintFileOfABranch) {
    // Builds one print file from root's branch, a table row per printed page: the frameset, the
    // style sheet and the failed page are left out, only the first page gets the STYLE block, and
    // the callback is called twice.
    converter.table = {{"b.htm", "b.htm"}};
    Store(page, "<p>first</p>");
    CVQDocNode* frames = AddNode("http://o.com/site/frames.htm", "frames.htm", vq::kGroupHtml);
    Store(frames, "<frameset><frame src=\"b.htm\"></frameset>");
    CVQDocNode* css = AddNode("http://o.com/site/s.css", "s.css", vq::kGroupHtml);
    Store(css, "p { }");
    CVQDocNode* failed = AddNode("http://o.com/site/gone.htm", "gone.htm", vq::kGroupHtml);
    failed->status = kStatusError;
    CVQDocNode* last = AddNode("http://o.com/site/last.htm", "last.htm", vq::kGroupHtml);
    Store(last, "<a href=\"b.htm\">b</a>");

    const std::string printFile = dir.File("print.htm");
    int asked = 0;
    ASSERT_TRUE(
        CVQPrintFile::Build(parser, doc, root, printFile, [&asked] { return ++asked < 5; }));
    EXPECT_EQ(
        ReadFile(printFile),
        "<HTML>\n<BODY onload=\"window.print();\">\n</BODY>\n<TABLE>\n"
        "\n<TR>\n<TD>\n\n<STYLE>\nP.page { page-break-before: always }\n</STYLE>\n<p>first</p>"
        "\n</TD>\n</TR>\n\n"
        "\n<TR>\n<TD>\n\n<P CLASS=page>\n<a href=\"file:///abs/b.htm\">b</a>\n</TD>\n</TR>\n\n"
        "</TABLE>\n</HTML>");
    EXPECT_EQ(asked, 2);

    // Asked to stop after the first page; without the print-on-open switch.
    doc.EditSettings([&](CVQPrjSettings& s) { s.trPrExtBr = 0; });
    std::filesystem::remove(printFile);
    ASSERT_TRUE(CVQPrintFile::Build(parser, doc, root, printFile, [] { return false; }));
    const std::string text = ReadFile(printFile);
    EXPECT_EQ(text.substr(0, 15), "<HTML>\n<TABLE>\n");
    EXPECT_EQ(text.find("last"), std::string::npos);
}

struct ModernCase {
    const char* what;
    const char* page;
    std::vector<std::string> links; // what the scan takes, in order
    const char* rewritten;          // the page with every link made "L/" + link
};

// The links of today's pages: each construct is found, and rewritten where it stands without
// touching what surrounds it (descriptors, sizes, types, the list's commas).
const ModernCase kModernCases[] = {
    {"srcset and sizes on an image",
     R"h(<img src="a.jpg" srcset="a-480.jpg 480w, a-800.jpg  800w" sizes="(max-width: 600px) 480px, 800px">)h",
     {"a.jpg", "a-480.jpg", "a-800.jpg"},
     R"h(<img src="L/a.jpg" srcset="L/a-480.jpg 480w, L/a-800.jpg  800w" sizes="(max-width: 600px) 480px, 800px">)h"},
    {"srcset without blanks, a bare entry and a trailing comma",
     R"h(<img srcset="x1.png 1x,x2.png 2x,x3.png,">)h",
     {"x1.png", "x2.png", "x3.png"},
     R"h(<img srcset="L/x1.png 1x,L/x2.png 2x,L/x3.png,">)h"},
    {"picture with sources",
     R"h(<picture><source srcset="p.webp" type="image/webp"><source media="(min-width: 800px)" srcset="big.avif 1x, big2.avif 2x"><img src="p.jpg"></picture>)h",
     {"p.webp", "big.avif", "big2.avif", "p.jpg"},
     R"h(<picture><source srcset="L/p.webp" type="image/webp"><source media="(min-width: 800px)" srcset="L/big.avif 1x, L/big2.avif 2x"><img src="L/p.jpg"></picture>)h"},
    {"video with poster, source and track",
     R"h(<video controls poster="poster.jpg"><source src="movie.webm" type="video/webm"><track kind="subtitles" src="subs/en.vtt" srclang="en"></video>)h",
     {"poster.jpg", "movie.webm", "subs/en.vtt"},
     R"h(<video controls poster="L/poster.jpg"><source src="L/movie.webm" type="video/webm"><track kind="subtitles" src="L/subs/en.vtt" srclang="en"></video>)h"},
    {"imagesrcset on a preload link",
     R"h(<link rel="preload" as="image" href="hero.jpg" imagesrcset="hero-1.jpg 1x, hero-2.jpg 2x">)h",
     {"hero.jpg", "hero-1.jpg", "hero-2.jpg"},
     R"h(<link rel="preload" as="image" href="L/hero.jpg" imagesrcset="L/hero-1.jpg 1x, L/hero-2.jpg 2x">)h"},
    {"pictures and frames loaded lazily",
     R"h(<img class="lazy" data-src="real.jpg" src="ph.gif" data-srcset="real-2.jpg 2x"><iframe data-src="embed.htm"></iframe>)h",
     {"ph.gif", "real.jpg", "real-2.jpg", "embed.htm"},
     R"h(<img class="lazy" data-src="L/real.jpg" src="L/ph.gif" data-srcset="L/real-2.jpg 2x"><iframe data-src="L/embed.htm"></iframe>)h"},
    {"SVG href and xlink:href",
     R"h(<svg><image href="chart.png" width="9"/><use xlink:href="icons.svg#home"></use><a xlink:href="more.htm">m</a><use href="#local"/></svg>)h",
     {"chart.png", "icons.svg#home", "more.htm", "#local"},
     R"h(<svg><image href="L/chart.png" width="9"/><use xlink:href="L/icons.svg#home"></use><a xlink:href="L/more.htm">m</a><use href="#local"/></svg>)h"},
    {"image-set() in style attributes",
     R"h(<div style="background-image: image-set('bg-1x.png' 1x, 'bg-2x.png' 2x)">d</div><span style='background: -webkit-image-set(url(s1.png) 1x, "s2.png" 2x)'>s</span>)h"
     R"h(<p style='background: image-set("t.png" type("image/png"), "t.gif" type("image/gif"))'>)h",
     {"bg-1x.png", "bg-2x.png", "s2.png", "s1.png", "t.png", "t.gif"},
     R"h(<div style="background-image: image-set('L/bg-1x.png' 1x, 'L/bg-2x.png' 2x)">d</div><span style='background: -webkit-image-set(url(L/s1.png) 1x, "L/s2.png" 2x)'>s</span>)h"
     R"h(<p style='background: image-set("L/t.png" type("image/png"), "L/t.gif" type("image/gif"))'>)h"},
    {"image-set() and @import in a style element",
     R"h(<style>@import url("base.css"); @import 'theme.css' screen; .h { background: image-set("h1.jpg" 1x, "h2.jpg" 2x) }</style>)h",
     {"base.css", "h1.jpg", "h2.jpg", "theme.css", "base.css"},
     R"h(<style>@import url("L/base.css"); @import 'L/theme.css' screen; .h { background: image-set("L/h1.jpg" 1x, "L/h2.jpg" 2x) }</style>)h"},
    {"preload, modulepreload, icon and manifest links",
     R"h(<link rel="modulepreload" href="app.mjs"><link rel="icon" href="favicon.ico"><link rel="manifest" href="site.webmanifest"><link rel="preload" href="font.woff2" as="font" crossorigin>)h",
     {"app.mjs", "favicon.ico", "site.webmanifest", "font.woff2"},
     R"h(<link rel="modulepreload" href="L/app.mjs"><link rel="icon" href="L/favicon.ico"><link rel="manifest" href="L/site.webmanifest"><link rel="preload" href="L/font.woff2" as="font" crossorigin>)h"},
    {"meta refresh, quoted and bare",
     R"h(<meta http-equiv="refresh" content="0;url='next.htm'"><meta http-equiv="Refresh" content="3; URL=later.htm">)h",
     {"next.htm", "later.htm"},
     R"h(<meta http-equiv="refresh" content="0;url='L/next.htm'"><meta http-equiv="Refresh" content="3; URL=L/later.htm">)h"},
    {"the data of an object",
     R"h(<object data="diagram.svg" type="image/svg+xml">diagram</object>)h",
     {"diagram.svg"},
     R"h(<object data="L/diagram.svg" type="image/svg+xml">diagram</object>)h"},
    {"directory prefixes of data attributes stay",
     R"h(<script id="opts" data-url_root="../" src="../_static/opts.js"></script><a href="x.htm" data-root="./" data-up = '../../'>x</a><a href="./">dir</a>)h",
     {"../_static/opts.js", "x.htm", "./"},
     R"h(<script id="opts" data-url_root="../" src="L/../_static/opts.js"></script><a href="L/x.htm" data-root="./" data-up = '../../'>x</a><a href="L/./">dir</a>)h"},
};

TEST_F(RewriteTest, ModernLinksAreFoundAndRewritten) {
    for (const ModernCase& c : kModernCases) {
        // The scan order need not follow the page: s2.png comes before s1.png and base.css appears
        // twice, yet base.css is rewritten once, where it stands.
        EXPECT_EQ(PageLinks(c.page), c.links) << c.what;
        // The table is cleared per case, so no mapping carries over to the next page.
        converter.table.clear();
        for (const std::string& link : c.links)
            if (!link.starts_with('#')) // a fragment alone is never converted
                converter.table[link] = "L/" + link;
        const std::string path = Store(page, c.page);
        ASSERT_TRUE(parser.RewritePage(page, doc)) << c.what;
        EXPECT_EQ(ReadFile(path), c.rewritten) << c.what;
    }
}

// Rewriting while the page is read during a download: only links to files already on disk,
// and the page is marked for the pass for the others.
TEST_F(RewriteTest, DuringTheDownload) {
    // With convertWhenDwnld and updLinks on and the page still downloading, ParseFile also
    // rewrites: download-time requests require existing files, so only here.htm converts,
    // later.htm stays and marks the page for the later pass, and the BASE is commented out here
    // too.
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.convertWhenDwnld = 1;
        s.updLinks = 1;
    });
    doc.SetStartDirUrl("http://o.com/site/");
    page->status = kStatusDownloading;
    converter.table = {{"here.htm", "../here.htm"},
                       {"later.htm", "../later.htm"},
                       {"http://o.com/site/x.htm", "../x.htm"}};
    converter.existing = {"here.htm"};
    const std::string path = Store(page, "<base href=\"http://o.com/site/sub/\">\n"
                                         "<a href=\"here.htm\">h</a> <a href=\"later.htm\">l</a>");
    ASSERT_TRUE(parser.ParseFile(kAddress, path, page, 0, doc));
    EXPECT_EQ(ReadFile(path), "<!--base href=\"http://o.com/site/sub/\"-->\n"
                              "<a href=\"../here.htm\">h</a> <a href=\"later.htm\">l</a>");
    EXPECT_NE(page->selection & kSelNeedsConversion, 0);
    // A BASE elsewhere: what is left waits for the pass as the address it stands for.
    Store(page, "<base href=\"http://o.com/elsewhere/\"><a href=\"later.htm\">l</a>");
    ASSERT_TRUE(parser.ParseFile(kAddress, path, page, 0, doc));
    EXPECT_EQ(ReadFile(path), "<!--base href=\"http://o.com/elsewhere/\"-->"
                              "<a href=\"http://o.com/elsewhere/later.htm\">l</a>");

    // Without rewriting, a page is marked only for a link that conversion would change.
    doc.EditSettings([&](CVQPrjSettings& s) { s.convertWhenDwnld = 0; });
    const std::string other = Store(page, "<a href=\"same.htm\">s</a>");
    // selection starts as kSelSelected so the test can see the conversion bit added without losing
    // other bits; same.htm converts to itself and so does not mark the page.
    page->selection = kSelSelected;
    doc.SetLinksNeedConversion(false);
    converter.table = {{"same.htm", "same.htm"}};
    ASSERT_TRUE(parser.ParseFile(kAddress, other, page, 0, doc));
    EXPECT_EQ(page->selection, kSelSelected);
    EXPECT_FALSE(doc.LinksNeedConversion());
    Store(page, "<a href=\"http://o.com/site/x.htm\">x</a>");
    converter.table = {{"http://o.com/site/x.htm", "../x.htm"}};
    ASSERT_TRUE(parser.ParseFile(kAddress, other, page, 0, doc));
    EXPECT_EQ(page->selection, kSelSelected | kSelNeedsConversion); // its other bits stay
    EXPECT_TRUE(doc.LinksNeedConversion());
    // Without convertWhenDwnld the file is only read, never written.
    EXPECT_EQ(ReadFile(other), "<a href=\"http://o.com/site/x.htm\">x</a>");
}

struct ReplaceCase {
    const char* tag;
    const char* oldText;
    const char* expected; // the tag after the replacement by "NEW"
};

TEST(ReplaceLink, WholeValuesOnly) {
    // With delimiting on, old text is replaced only where it stands as a whole value bounded on
    // both sides: matching quotes, '=' and a blank, '>' or line end, the ends of the text, url(
    // and ), or escaped double quotes. Quotes that do not pair, a tab after an unquoted value,
    // 'url(' without ')' and escaped single quotes do not bound it; a line break inside the value
    // is skipped over.
    const ReplaceCase cases[] = {
        {"<a href=\"a.htm\">", "a.htm", "<a href=\"NEW\">"},
        {"<a href='a.htm'>", "a.htm", "<a href='NEW'>"},
        {"<a href=\"a.htm'>", "a.htm", "<a href=\"a.htm'>"}, // quotes that do not pair
        {"<a href=a.htm>", "a.htm", "<a href=NEW>"},
        {"<a href=a.htm title=x>", "a.htm", "<a href=NEW title=x>"},
        {"<a href=a.htm\r\n>", "a.htm", "<a href=NEW\r\n>"},
        {"<a href=a.htm\t>", "a.htm", "<a href=a.htm\t>"}, // a tab does not end a value here
        {"<a href=a.htmx>", "a.htm", "<a href=a.htmx>"},
        {"<a href=xa.htm>", "a.htm", "<a href=xa.htm>"},
        {"a.htm", "a.htm", "NEW"}, // the start and the end of the text
        {"<p>a.htm <b>", "a.htm", "<p>NEW <b>"},
        {"\ta.htm\"", "a.htm", "\tNEW\""},
        {"url(a.gif)", "a.gif", "url(NEW)"},
        {"url(a.gif ", "a.gif", "url(a.gif "},
        {"go(\\\"a.htm\\\")", "a.htm", "go(\\\"NEW\\\")"},
        {"go(\\'a.htm\\')", "a.htm", "go(\\'a.htm\\')"},
        {"x\"a.htm\\\"", "a.htm", "x\"a.htm\\\""}, // only one side escaped
        {"<a href=\"a.htm\" src=a.htm alt=\"xa.htm\">", "a.htm",
         "<a href=\"NEW\" src=NEW alt=\"xa.htm\">"},
        {"<a href=\"a.htm\">", "A.HTM", "<a href=\"a.htm\">"}, // letter case counts
        {"<a href=\"a.\nhtm\">", "a.htm", "<a href=\"NEW\">"}, // broken over two lines
        {"<a href=\"b.htm\"\n>", "a.htm", "<a href=\"b.htm\"\n>"},
    };
    for (const ReplaceCase& c : cases) {
        std::string tag = c.tag;
        const bool replaced = CVQParser::ReplaceLink(tag, c.oldText, "NEW", true);
        EXPECT_EQ(tag, c.expected) << c.tag;
        // The return value must be true exactly when the tag changed.
        EXPECT_EQ(replaced, std::string(c.tag) != c.expected) << c.tag;
    }
    // The same text ignoring case changes nothing; without delimiting every occurrence goes.
    std::string tag = "<a href=\"a.htm\">";
    EXPECT_FALSE(CVQParser::ReplaceLink(tag, "a.htm", "A.HTM", true));
    tag = "<a href=xa.htm>";
    EXPECT_TRUE(CVQParser::ReplaceLink(tag, "a.htm", "NEW", false));
    EXPECT_EQ(tag, "<a href=xNEW>");
}

} // namespace
