/*
 * Tests CVQTempl, which writes project settings as a text template of keyword lines and reads them
 * back into CVQPrjSettings. Write and Read work on files, and WriteText and ReadText on strings.
 * Changed builds settings that differ from the defaults everywhere, so a round trip through it
 * must reproduce them exactly. Other tests pin the exact text written for defaults, extensions,
 * start addresses and filters. They also check how reading tolerates case, spacing, bad numbers
 * and loose quotes, which lines make it fail, and how a default template and its folder are
 * chosen.
 */
#include "core/project/program_options.h"
#include "core/project/project_settings.h"
#include "core/project/project_template.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Keeps the lines that start with key followed by a space, since rfind at position 0 tests only
// the prefix. The lines keep a trailing '\r' because getline splits only on '\n'.
std::vector<std::string> LinesWith(const std::string& text, const std::string& key) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Settings that differ from the defaults in every kind of value a template carries.
CVQPrjSettings Changed() {
    CVQPrjSettings s;
    s.startUrl = {"http://a.com/", "https://b.com/x/?q=1", "ftp://c.com/pub/"};
    s.singleUrl = 0;
    s.userId = "joe";
    // A password with spaces, a title with an apostrophe and embedded quotes, and a folder with
    // brackets and a percent sign all test the writer's quoting.
    s.password = "p a s s";
    s.projectDir = "/home/joe/My Downloads/[%d]/";
    s.title = "Joe's \"Site\"";
    s.threads = 17;
    s.fileTypes = 3;
    s.offsite = 1;
    s.limDs = 1;
    s.maxDs = 2097152;
    s.limFq = 1;
    // 4294967295 is the largest 32-bit unsigned value, so the round trip checks that maxFq keeps
    // every bit.
    s.maxFq = 4294967295u;
    s.limMaxFs = 1;
    s.maxMaxFs = 1536;
    s.limMinFs = 1;
    s.maxMinFs = 10.5;
    s.limTime = 1;
    s.maxTime = 30;
    s.trUpdate = 1;
    s.trHtml = 1;
    s.trInit = 1;
    s.trExtBr = 1;
    s.trPrExtBr = 0;
    s.trLimitF = 0;
    s.trMaxF = 100000;
    s.trStruct = 0;
    s.trOnlyD = 1;
    s.dirStr = 2;
    s.uMethod = 1;
    s.updLinks = 2;
    s.timeout = 600;
    s.retries = 0;
    s.limL = 1;
    s.maxL = 32000;
    s.limOl = 0;
    s.maxOl = 0;
    s.down = 1;
    s.protocol = 5;
    s.detPrev = 1;
    s.keepHtml = 1;
    s.agentType = 2;
    s.agentVersion = 5500;
    s.defFName = "index.html";
    s.report = 1;
    s.renameHtml = 0;
    s.pageBreak = 0;
    s.fastParse = 0;
    s.htmlLogin = 1;
    s.htmlForms = 1;
    s.keepLogFile = 1;
    s.keepQuery = 1;
    s.downldPause = 3600;
    s.imageAlways = 0;
    s.delOutdated = 0;
    s.refererUrl = "http://ref.com/";
    s.checkCache = 0;
    s.nonHtmlAlways = 1;
    s.convertWhenDwnld = 0;
    s.customErrorPage = 0;
    s.copyPrTo = 4;
    s.copyPrDirName = "/media/card/";
    s.copyProject = 0;
    s.copyDownload = 0;
    s.copyPrZipPassword = "zip";
    s.delimiter = ';';
    s.nodeExportInfo = 7;
    s.autoSynchPr = 1;
    s.fileTypeMask = 3;
    s.storageName = "Storage Card";
    s.readerDrive = 'E';
    s.scaleLevel = 3;
    s.scaleImages = 1;

    // ExtList returns a pointer into s.fileExt, so edits through these references change s itself:
    // gif is disabled, a jxl entry with both size limits is appended, one entry is removed from
    // the other group, and pdf gets a maximum size.
    CVQCustomArray& images = *s.ExtList(vq::kGroupImage);
    vq::FindExt(images, "gif")->enabled = 0;
    CVQFileExt jxl{.ext = "jxl", .limitMax = 1, .maxSize = 2048, .limitMin = 1, .minSize = 16};
    images.push_back(jxl);
    CVQCustomArray& others = *s.ExtList(vq::kGroupOther);
    others.erase(others.begin() + 1); // "exe"
    CVQFileExt* pdf = vq::FindExt(*s.ExtList(vq::kGroupDocument), "pdf");
    pdf->limitMax = 1;
    pdf->maxSize = 1048576;

    // The filters are brace-initialised in CVQUrl's field order, starting with the include flag,
    // protocol and server; one includes and one excludes.
    s.urlFilter = {{1, 15, "*.a.com", "docs", ""}, {0, 2, "", "", "*.zip"}};
    return s;
}

TEST(Templ, SettingsSurviveARoundTripExactly) {
    CVQTempDir dir;
    const CVQPrjSettings written = Changed();
    ASSERT_TRUE(CVQTempl::Write(dir.File("t.vqt"), written));
    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::Read(dir.File("t.vqt"), read));
    // The whole struct is compared, so any field the writer drops or alters fails here.
    EXPECT_EQ(read, written);

    // A second round trip, this time through strings, covers the agent type that carries its own
    // text.
    CVQPrjSettings user = Changed();
    user.agentType = 5;
    user.agentText = "Custom Agent/1.0";
    user.agentVersion = 6000; // a user-defined text carries no version
    CVQPrjSettings userRead;
    ASSERT_TRUE(CVQTempl::ReadText(CVQTempl::WriteText(user), userRead));
    EXPECT_EQ(userRead, user);
}

TEST(Templ, DefaultsWriteTheKnownText) {
    // The text is compared byte for byte with a stored data file, so any change to the format, the
    // key order or a default value shows up here.
    const std::string text = CVQTempl::WriteText(CVQPrjSettings());
    EXPECT_EQ(text, vq::test::ReadFile(vq::test::DataPath("project/default.vqt")));

    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::ReadText(text, read));
    CVQPrjSettings expected;
    expected.trUpdate = 2; // the initial 3 is taken as 2
    EXPECT_EQ(read, expected);
}

// An unchecked extension is written once with state 0 and zero sizes, and reading it back must
// leave gif disabled with neither limit on.
TEST(Templ, UncheckedGifIsOneLineWithStateZero) {
    CVQPrjSettings s;
    vq::FindExt(*s.ExtList(vq::kGroupImage), "gif")->enabled = 0;
    const std::string text = CVQTempl::WriteText(s);
    std::vector<std::string> stateZero;
    for (const std::string& line : LinesWith(text, "VQ_FILE_EXT"))
        if (line.find(" 0 \"") != std::string::npos)
            stateZero.push_back(line);
    ASSERT_EQ(stateZero.size(), 1u);
    // The line holds group 2, state 0, the extension and two sizes in six-decimal form, plus the
    // '\r' that LinesWith leaves.
    EXPECT_EQ(stateZero[0], "VQ_FILE_EXT \t\t 2 0 \"gif\" 0.000000 0.000000\r");

    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::ReadText(text, read));
    const CVQFileExt* gif = vq::FindExt(*read.ExtList(vq::kGroupImage), "gif");
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->enabled, 0);
    EXPECT_EQ(gif->limitMin, 0);
    EXPECT_EQ(gif->limitMax, 0);
}

TEST(Templ, RemovedGifStaysRemoved) {
    CVQPrjSettings s;
    CVQCustomArray& images = *s.ExtList(vq::kGroupImage);
    // A removed default extension is written as state 2 with no sizes, and reading that line
    // deletes the entry, so the read list equals the edited one.
    images.erase(images.begin());
    const std::string text = CVQTempl::WriteText(s);
    const auto lines = LinesWith(text, "VQ_FILE_EXT");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "VQ_FILE_EXT \t\t 2 2 \"gif\"\r"), lines.end());
    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::ReadText(text, read));
    EXPECT_EQ(vq::FindExt(*read.ExtList(vq::kGroupImage), "gif"), nullptr);
    EXPECT_EQ(*read.ExtList(vq::kGroupImage), images);
}

TEST(Templ, ReadingRules) {
    using Check = std::function<void(const CVQPrjSettings&)>;
    // Each case reads one text into default settings and checks one result. Keys match without
    // regard to case or leading spaces, and unknown or longer keys are skipped. An integer that
    // fails to parse or overflows keeps its default of 5, while an unparsable double becomes 0 and
    // 1.5e3xyz gives 1500. A title skips the text before its first quote, keeps doubled quotes as
    // they are, and trims trailing spaces even with no closing quote. A state 2 line for an
    // extension absent from the group changes nothing.
    const std::pair<const char*, Check> cases[] = {
        {"vq_threads \t\t7", [](auto& s) { EXPECT_EQ(s.threads, 7); }},
        {"\xEF\xBB\xBFVQ_THREADS 8", [](auto& s) { EXPECT_EQ(s.threads, 8); }},
        {"  Vq_Title \"x\"", [](auto& s) { EXPECT_EQ(s.title, "x"); }},
        {"VQ_THREADS abc\nVQ_TITLE \"t\"", [](auto& s) { EXPECT_EQ(s.threads, 5); }},
        {"VQ_THREADS 99999999999", [](auto& s) { EXPECT_EQ(s.threads, 5); }},
        {"VQ_TIMEOUT 5", [](auto& s) { EXPECT_EQ(s.timeout, 60); }},
        {"VQ_TIMEOUT 120", [](auto& s) { EXPECT_EQ(s.timeout, 120); }},
        {"VQ_RETRIES 101", [](auto& s) { EXPECT_EQ(s.retries, 1); }},
        {"VQ_DOWN 2", [](auto& s) { EXPECT_EQ(s.down, 0); }},
        {"VQ_PROTOCOL 99", [](auto& s) { EXPECT_EQ(s.protocol, 15); }},
        {"VQ_TR_UPDATE 3", [](auto& s) { EXPECT_EQ(s.trUpdate, 2); }},
        {"VQ_TR_HTML 7", [](auto& s) { EXPECT_EQ(s.trHtml, 1); }},
        {"VQ_TR_HTML 0", [](auto& s) { EXPECT_EQ(s.trHtml, 511); }},
        {"VQ_MAX_DS junk", [](auto& s) { EXPECT_EQ(s.maxDs, 0); }},
        {"VQ_MAX_DS nan", [](auto& s) { EXPECT_EQ(s.maxDs, 0); }},
        {"VQ_MAX_DS 1.5e3xyz", [](auto& s) { EXPECT_EQ(s.maxDs, 1500); }},
        {"VQ_MAX_FQ -1", [](auto& s) { EXPECT_EQ(s.maxFq, 4294967295u); }},
        {"VQ_MAX_FQ 4294967295", [](auto& s) { EXPECT_EQ(s.maxFq, 4294967295u); }},
        {"VQ_TITLE junk \"a \"\"b\"\"  \"  ", [](auto& s) { EXPECT_EQ(s.title, "a \"\"b\"\""); }},
        {"VQ_TITLE \"open only  ", [](auto& s) { EXPECT_EQ(s.title, "open only"); }},
        {"VQ_DELIMITER \"\"", [](auto& s) { EXPECT_EQ(s.delimiter, '\0'); }},
        {"VQ_READERDRIVE \"FG\"", [](auto& s) { EXPECT_EQ(s.readerDrive, 'F'); }},
        {"VQ_FOO 1\r\nVQ_THREADSX 3\r\nVQ_THREADS 2\r\n", [](auto& s) { EXPECT_EQ(s.threads, 2); }},
        {"VQ_AGENTID \"Mozilla/4.0 (compatible; MSIE 5.01;)\"",
         [](auto& s) {
             // The agent id text is recognised as a known agent, giving type 2, and its "5.01" is
             // stored as version 5010.
             EXPECT_EQ(s.agentType, 2);
             EXPECT_EQ(s.agentVersion, 5010);
         }},
        {"VQ_FILE_EXT  2 1 \".GIF\" 100 0",
         [](auto& s) {
             // A line for an existing extension matches without regard to case or the leading dot.
             // The size 100 sets the minimum and turns its limit on, and the 0 leaves the maximum
             // off. No entry is added, so the list keeps 16 entries.
             const CVQFileExt* gif = vq::FindExt(*s.ExtList(vq::kGroupImage), "gif");
             EXPECT_TRUE(gif->limitMin == 1 && gif->minSize == 100 && gif->limitMax == 0);
             EXPECT_EQ(s.ExtList(vq::kGroupImage)->size(), 16u);
         }},
        {"VQ_FILE_EXT 256 0 \"7z\"",
         [](auto& s) {
             // An extension not in its group is appended there with state 0 as its enabled value
             // and no sizes; bit 256 selects the archive group.
             EXPECT_EQ(s.ExtList(vq::kGroupArchive)->back(),
                       (CVQFileExt{.ext = "7z", .enabled = 0}));
         }},
        {"VQ_FILE_EXT 1 2 \"nosuch\"",
         [](auto& s) { EXPECT_EQ(*s.ExtList(vq::kGroupHtml), vq::DefaultExtList(1, true)); }},
        {"VQ_URL_FILTER 1 15 \"a\" \"b\" \"c\"\r\nVQ_URL_FILTER 1 15 \"a\" \t\"b\" \t\"c\"",
         [](auto& s) {
             // The two lines differ only in the spacing between fields and make a single filter,
             // so repeats are dropped.
             ASSERT_EQ(s.urlFilter.size(), 1u);
             EXPECT_EQ(s.urlFilter[0], (CVQUrl{1, 15, "a", "b", "c"}));
         }},
        // Patterns as a user writes them are kept as the matcher reads them, one filter for
        // both spellings.
        {"VQ_URL_FILTER 0 15 \"http://a.com/\" \"/shop/*\" \"\"\r\n"
         "VQ_URL_FILTER 0 15 \"a.com\" \"shop\" \"\"",
         [](auto& s) {
             // The scheme and trailing slash on the server and the slashes and star around the
             // second pattern are stripped, so both lines come out identical and only one is kept.
             ASSERT_EQ(s.urlFilter.size(), 1u);
             EXPECT_EQ(s.urlFilter[0], (CVQUrl{0, 15, "a.com", "shop", ""}));
         }},
    };
    // Every case reads into fresh settings, so a check sees the default for each key its text
    // doesn't set, and SCOPED_TRACE names the failing text.
    for (const auto& [text, check] : cases) {
        SCOPED_TRACE(text);
        CVQPrjSettings s;
        EXPECT_TRUE(CVQTempl::ReadText(text, s));
        check(s);
    }
}

TEST(Templ, ReadingFails) {
    // Reading fails on a text with no recognised line, such as an empty text or one holding only
    // comment lines. It also fails on any malformed line even when other lines are good: an
    // unknown group bit, state 3, a missing or slash-bearing extension, a filter with only two
    // quoted fields, or an unquoted title.
    const char* cases[] = {
        "",
        "/////////\r\n// Velloquin Template\r\n//\r\n\r\n// VQ_THREADS 5\r\n",
        "VQ_THREADSX 5",
        "VQ_THREADS 9\r\nVQ_FILE_EXT  4 1 \"x\"", // bit 4 is no group
        "VQ_THREADS 9\r\nVQ_FILE_EXT 512 1 \"x\"",
        "VQ_THREADS 9\r\nVQ_FILE_EXT  2 3 \"x\"",   // no such state
        "VQ_THREADS 9\r\nVQ_FILE_EXT  2 1",         // no extension
        "VQ_THREADS 9\r\nVQ_FILE_EXT  2 1 \"a/b\"", // not an extension
        "VQ_THREADS 9\r\nVQ_URL_FILTER 1 15 \"a\" \"b\"",
        "VQ_THREADS 9\r\nVQ_TITLE no quotes",
    };
    for (const char* text : cases) {
        CVQPrjSettings s;
        EXPECT_FALSE(CVQTempl::ReadText(text, s)) << text;
    }
    CVQPrjSettings s;
    // A failed read still applies its good lines, so the settings may have changed even though
    // ReadText returned false.
    CVQTempl::ReadText("VQ_THREADS 9\r\nVQ_FILE_EXT  4 1 \"x\"", s);
    EXPECT_EQ(s.threads, 9); // the other lines still count
    // A file that cannot be opened makes Read return false.
    EXPECT_FALSE(CVQTempl::Read("/nonexistent/t.vqt", s));
}

TEST(Templ, StartAddresses) {
    std::string text;
    // All 120 addresses are read but only the first 100 are kept, and they replace the old list
    // instead of being appended to it.
    for (int i = 0; i < 120; ++i)
        text += "VQ_START_URL \t\t\"http://h.com/" + std::to_string(i) + "\"\r\n";
    CVQPrjSettings s;
    s.startUrl = {"http://old.com/"};
    ASSERT_TRUE(CVQTempl::ReadText(text, s));
    ASSERT_EQ(s.startUrl.size(), 100u);
    EXPECT_EQ(s.startUrl.back(), "http://h.com/99");

    // A text with no VQ_START_URL line leaves the start list as one empty entry, not the 100
    // addresses read before.
    ASSERT_TRUE(CVQTempl::ReadText("VQ_THREADS 3", s));
    EXPECT_EQ(s.startUrl, std::vector<std::string>{""});

    // With a single site only the first address is written.
    CVQPrjSettings single;
    single.startUrl = {"http://a.com/", "http://b.com/"};
    // With singleUrl at its default of 1, only the first address is written, as the key, two tabs
    // and the quoted value.
    EXPECT_EQ(LinesWith(CVQTempl::WriteText(single), "VQ_START_URL"),
              std::vector<std::string>{"VQ_START_URL \t\t\"http://a.com/\"\r"});
}

TEST(Templ, LongAndBrokenValuesStayInTheirLine) {
    CVQPrjSettings s;
    // A long address that contains key-like text and a title with an embedded line break must each
    // stay within their own line. After the round trip threads is still the default 5, and the
    // title comes back with its CR and LF each turned into a space.
    s.startUrl = {"http://h.com/" + std::string(400, 'a') + "?VQ_THREADS=1"};
    s.title = "a\r\nVQ_THREADS \t\t99";
    s.singleUrl = 0;
    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::ReadText(CVQTempl::WriteText(s), read));
    EXPECT_EQ(read.startUrl, s.startUrl);
    EXPECT_EQ(read.threads, 5);
    EXPECT_EQ(read.title, "a  VQ_THREADS \t\t99");
}

// Today's web formats are in the lists of new projects and of the templates written now; a
// template written before them keeps its own lists, and its writer's reading of a new template
// (the base tables plus the lines) gives the new lists.
TEST(Templ, StoredTemplatesKeepTheirExtensionLists) {
    // The older file lacks webp but has svg, and its Java and other groups equal the default lists
    // built with the flag false.
    const std::string earlier = vq::test::DataPath("project/default-before-web-formats.vqt");
    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::Read(earlier, read));
    EXPECT_EQ(vq::FindExt(*read.ExtList(vq::kGroupImage), "webp"), nullptr);
    EXPECT_NE(vq::FindExt(*read.ExtList(vq::kGroupImage), "svg"), nullptr);
    EXPECT_EQ(*read.ExtList(vq::kGroupJava), vq::DefaultExtList(vq::kGroupJava, false));
    EXPECT_EQ(*read.ExtList(vq::kGroupOther), vq::DefaultExtList(vq::kGroupOther, false));

    const CVQPrjSettings fresh;
    for (const char* ext : {"webp", "avif", "ico"})
        EXPECT_NE(vq::FindExt(*fresh.ExtList(vq::kGroupImage), ext), nullptr) << ext;
    EXPECT_NE(vq::FindExt(*fresh.ExtList(vq::kGroupJava), "mjs"), nullptr);
    CVQTempDir dir;
    ASSERT_TRUE(CVQTempl::Write(dir.File("new.vqt"), fresh));
    CVQPrjSettings older;
    // older starts from the lists built with the flag false, as the earlier writer's tables were.
    // Reading the new template over them must give fresh's lists, and so must reading it into
    // default settings.
    for (int groupBit : vq::kFileGroupOrder)
        *older.ExtList(groupBit) = vq::DefaultExtList(groupBit, false);
    ASSERT_TRUE(CVQTempl::ReadText(vq::test::ReadFile(dir.File("new.vqt")), older));
    EXPECT_EQ(older.fileExt, fresh.fileExt);
    CVQPrjSettings again;
    ASSERT_TRUE(CVQTempl::Read(dir.File("new.vqt"), again));
    EXPECT_EQ(again.fileExt, fresh.fileExt);
}

TEST(Templ, UrlFilterLineFormat) {
    CVQPrjSettings s;
    s.urlFilter = {{1, 15, "*.h.com", "/a/", ""}, {0, 2, "x", "", "*.zip"}};
    // Each filter line holds the include flag, the protocol padded to two columns, then three
    // quoted fields, each following a space and a tab.
    EXPECT_EQ(LinesWith(CVQTempl::WriteText(s), "VQ_URL_FILTER"),
              (std::vector<std::string>{"VQ_URL_FILTER \t\t1 15 \"*.h.com\" \t\"/a/\" \t\"\"\r",
                                        "VQ_URL_FILTER \t\t0  2 \"x\" \t\"\" \t\"*.zip\"\r"}));
}

TEST(Templ, SetAsDefault) {
    CVQTempDir dir;
    const CVQPrjSettings s = Changed();

    CVQProgramOptions options;
    options.lastDir = dir.Path();
    std::string written;
    // SetAsDefault writes default.vqt in options.lastDir, returns its path through the optional
    // pointer, and points the options at that file with useTemplFile turned on.
    ASSERT_TRUE(CVQTempl::SetAsDefault(s, options, &written));
    EXPECT_EQ(written, dir.File("default.vqt"));
    EXPECT_TRUE(options.useTemplFile);
    EXPECT_EQ(options.templFile, written);
    CVQPrjSettings read;
    ASSERT_TRUE(CVQTempl::Read(written, read));
    EXPECT_EQ(read, s);

    CVQProgramOptions fromTemplate;
    fromTemplate.templFile = dir.File("other/x.vqt");
    // With templFile set, the folder of that file is used; when it is empty, the folder of the
    // listed template is used, each with a trailing slash.
    EXPECT_EQ(CVQTempl::DefaultTemplateDirectory(fromTemplate), dir.File("other/"));
    fromTemplate.templFile.clear();
    fromTemplate.templateFileList = {dir.File("last/y.vqt")};
    EXPECT_EQ(CVQTempl::DefaultTemplateDirectory(fromTemplate), dir.File("last/"));

    CVQProgramOptions missing;
    missing.lastDir = dir.File("missing");
    // When lastDir does not exist the write fails and the options are left unchanged.
    EXPECT_FALSE(CVQTempl::SetAsDefault(s, missing));
    EXPECT_FALSE(missing.useTemplFile);
    EXPECT_EQ(missing.templFile, "");
}

TEST(Templ, ProjectPathOfATemplate) {
    // ProjectPathFor swaps the .vqt extension for .vqp in the same folder.
    EXPECT_EQ(CVQTempl::ProjectPathFor("/t/site.vqt"), "/t/site.vqp");
}

} // namespace
