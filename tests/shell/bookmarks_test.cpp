// The bookmark sources read from fixture profiles in a home folder of the test's own, and the
// bookmark HTML reader's rules.
#include "desktop/shell/import/bookmarks.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first, so a fixture file several levels under the temporary
// home can be written in one call.
void Write(const std::string& path, std::string_view text) {
    fs::create_directories(fs::path(path).parent_path());
    vq::test::WriteFile(path, text);
}

// "folder[child, child]" and "title=address", to compare whole trees in one line.
std::string Outline(const CVQBkmItem& item) {
    if (!item.folder)
        return item.title + "=" + item.address;
    std::string text = item.title + "[";
    for (std::size_t i = 0; i < item.children.size(); ++i)
        text += (i ? ", " : "") + Outline(item.children[i]);
    return text + "]";
}

// Outlines only the tree. The result's error text is not part of it, so tests check Ok() or error
// separately.
std::string Outline(const CVQBkmResult& result) {
    return Outline(result.root);
}

// Put before every case body in the rules test, so each case is read as a whole bookmark file.
constexpr std::string_view kHeader = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                     "<TITLE>Bookmarks</TITLE>\n";

TEST(BookmarkHtmlTest, RulesOfTheFormat) {
    // Eighty characters, well past the 50 the reader keeps, so the expected title is exactly 50 of
    // them.
    const std::string title80(80, 't');
    struct Case {
        const char* what;
        std::string body;
        std::string outline;
    } cases[] = {
        {"links and folders, lines trimmed, the root named by H1",
         "<H1>Mine</H1>\n<DL><p>\n"
         "  <DT><A HREF=\"http://a.com/\" ADD_DATE=\"1\">A site</A>\n"
         "  <DT><H3 FOLDED>News</H3>\n  <DL><p>\n"
         "    <DT><A HREF=\"http://n.com/x?a=1&amp;b=2\">N &amp; M</A>\n  </DL><p>\n"
         "  <DT><A HREF=\"http://b.com/\">B</A>\n</DL><p>\n",
         "Mine[A site=http://a.com/, News[N & M=http://n.com/x?a=1&b=2], B=http://b.com/]"},
        {"lines before the first <DL><p> are skipped, no H1 gives the root folder",
         "<DT><A HREF=\"http://early.com/\">Early</A>\n<DL><p>\n"
         "<DT><A HREF=\"http://late.com/\">Late</A>\n</DL><p>\n",
         "Root Folder[Late=http://late.com/]"},
        {"a title of 80 characters is cut to 50",
         "<DL><p>\n<DT><A HREF=\"http://t.com/\">" + title80 + "</A>\n</DL><p>\n",
         "Root Folder[" + std::string(50, 't') + "=http://t.com/]"},
        {"a link without a title takes its address, cut to 50",
         "<DL><p>\n<DT><A "
         "HREF=\"http://example.com/a/very/long/address/that/goes/on/and/on\"></A>\n",
         "Root Folder[http://example.com/a/very/long/address/that/goes/o="
         "http://example.com/a/very/long/address/that/goes/on/and/on]"},
        {"unnamed folders are numbered in order through the import",
         "<DL><p>\n<DT><H3></H3>\n<DL><p>\n<DT><H3 ADD_DATE=\"2\"></H3>\n<DL><p>\n</DL><p>\n"
         "</DL><p>\n<DT><H3></H3>\n</DL><p>\n",
         "Root Folder[Folder (1)[Folder (2)[]], Folder (3)[]]"},
        {"a close at the top stays at the top",
         "<DL><p>\n</DL><p>\n</DL><p>\n<DT><A HREF=\"http://x.com/\">X</A>\n",
         "Root Folder[X=http://x.com/]"},
        {"a title cut inside a character keeps the character whole",
         "<DL><p>\n<DT><A HREF=\"http://u.com/\">" + std::string(49, 'u') +
             "\xC3\xA4\xC3\xB6</A>\n",
         "Root Folder[" + std::string(49, 'u') + "\xC3\xA4=http://u.com/]"},
        {"a link without HREF is passed over; an open quote runs to the line's end",
         "<DL><p>\n<DT><A NAME=x>no</A>\n<DT><A HREF=\"http://broken.com/\n",
         "Root Folder[http://broken.com/=http://broken.com/]"},
    };
    // Each case must read without error and give its whole tree. The case's description is printed
    // with any failure to show which rule broke.
    for (const Case& c : cases) {
        const CVQBkmResult result = CVQBkmark::ReadBookmarkHtml(std::string(kHeader) + c.body);
        EXPECT_TRUE(result.Ok()) << c.what;
        EXPECT_EQ(Outline(result), c.outline) << c.what;
    }
    // Text with no list at all fails to read, unlike the cases above, whose stray lines are only
    // skipped.
    EXPECT_FALSE(CVQBkmark::ReadBookmarkHtml("<html><body>no list</body></html>").Ok());
}

// Hostile files end with an error or a bounded tree, quickly.
TEST(BookmarkHtmlTest, DeepAndHugeFilesStayBounded) {
    // 200000 nested folder openings with no closes. The test asks only that the reader stops
    // nesting; it does not check where the link at the bottom ends up.
    std::string deep = "<DL><p>\n";
    for (int i = 0; i < 200000; ++i)
        deep += "<DT><H3>d</H3>\n<DL><p>\n";
    deep += "<DT><A HREF=\"http://deep.com/\">Deep</A>\n";
    const auto start = std::chrono::steady_clock::now();
    const CVQBkmResult result = CVQBkmark::ReadBookmarkHtml(deep);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Counts levels by following the last child of each folder down, the chain the nesting builds.
    // The root counts as zero: a root holding one folder holding a link gives 2. The count may be
    // at most one past kMaxDepth.
    std::size_t depth = 0;
    for (const CVQBkmItem* item = &result.root; !item->children.empty();
         item = &item->children.back())
        ++depth;
    EXPECT_LE(depth, CVQBkmark::kMaxDepth + 1);

    CVQTempDir dir;
    const std::string huge = dir.File("huge.html");
    vq::test::WriteFile(huge, "<DL><p>\n");
    // resize_file pads the one-line file with zero bytes to one byte past the limit. The size
    // alone then decides the error, not the content.
    fs::resize_file(huge, CVQBkmark::kMaxFileBytes + 1);
    const CVQBkmResult refused = CVQBkmark::ReadBookmarkHtmlFile(huge);
    EXPECT_NE(refused.error.find("too large"), std::string::npos) << refused.error;
    // A path that does not exist gives a read error rather than an empty tree.
    EXPECT_NE(CVQBkmark::ReadBookmarkHtmlFile(dir.File("missing.html")).error.find("Cannot read"),
              std::string::npos);
}

TEST(ChromiumJsonTest, FoldersUnderTheRootsAndWrongTypesPassedOver) {
    const CVQBkmResult result = CVQBkmark::ReadChromiumJson(R"({"roots": {
        "other": {"type": "folder", "name": "Other", "children": [
            {"type": "url", "name": "O", "url": "http://o.com/"}]},
        "bookmark_bar": {"type": "folder", "name": "Bar", "children": [
            {"type": "url", "name": "", "url": "http://bar.com/"},
            {"type": "url", "name": 5, "url": ["not", "text"]},
            {"type": "folder", "name": "", "children": "none"},
            7, null,
            {"type": "folder", "name": "Sub", "children": [
                {"type": "url", "name": "S", "url": "http://s.com/"}]}]},
        "sync_transaction_version": "1"}})");
    // Folders under roots become children of Root Folder, Bar before Other. The link with an empty
    // name takes its address as its title. The entry whose name and url are not text is passed
    // over. The folder whose children are not a list stays as an empty numbered folder. The bare
    // 7, the null and the version string give nothing.
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(Outline(result), "Root Folder[Bar[http://bar.com/=http://bar.com/, Folder (1)[], "
                               "Sub[S=http://s.com/]], Other[O=http://o.com/]]");

    // An empty text, a cut-off object, a top-level array, roots that are not an object, and an
    // object without roots each fail to read.
    for (const char* bad : {"", "{", "[1, 2]", R"({"roots": 3})", R"({"checksum": "x"})"})
        EXPECT_FALSE(CVQBkmark::ReadChromiumJson(bad).Ok()) << bad;
    // Nested beyond what the JSON reader takes: an error, not a crash.
    std::string deep = R"({"roots": {"bookmark_bar": )";
    // 100000 unclosed folder openings. The test asks only that reading returns without a fatal
    // failure, whatever its result.
    for (int i = 0; i < 100000; ++i)
        deep += R"({"type": "folder", "children": [)";
    EXPECT_NO_FATAL_FAILURE(CVQBkmark::ReadChromiumJson(deep));
}

TEST(LinkFileTest, AddressesOfShortcutsAndDesktopEntries) {
    // The second argument picks the format: false reads an Internet shortcut, true a desktop
    // entry.
    EXPECT_EQ(CVQBkmark::LinkFileAddress("[InternetShortcut]\r\nURL=http://a.com/\r\n", false),
              "http://a.com/");
    // URL counts only inside the InternetShortcut section, so the same key under another section
    // gives an empty address.
    EXPECT_EQ(CVQBkmark::LinkFileAddress("[Other]\nURL=http://no.com/\n", false), "");
    EXPECT_EQ(CVQBkmark::LinkFileAddress(
                  "[Desktop Entry]\nType=Link\nName=Site\nURL=https://d.org/\n", true),
              "https://d.org/");
    // A desktop entry gives an address only when its type is Link; an application entry gives an
    // empty one.
    EXPECT_EQ(CVQBkmark::LinkFileAddress("[Desktop Entry]\nType=Application\nURL=x\n", true), "");
}

// A places database as the browser writes it, with the fixed folders and a tag folder.
void WritePlaces(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    sqlite3* db = nullptr;
    // An ASSERT in a void helper returns from the helper only. The calling test goes on, and its
    // expectations then fail on the missing tree.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Rows 1 to 4 are the fixed root, menu, toolbar and tags folders, known by their guids. Of the
    // other rows, only Work under the menu and Fx under the toolbar reach the expected outlines.
    // Recent, which points at a place: address, Tagged inside the tag folder, and row 15 under
    // Work all stay out.
    const char* sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
        "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, "
        " parent INTEGER, position INTEGER, title TEXT, guid TEXT);"
        "INSERT INTO moz_places VALUES (1, 'https://fx.org/'), (2, 'http://tagged.com/'),"
        " (3, 'place:sort=8');"
        "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),"
        " (2, 2, NULL, 1, 0, 'menu', 'menu________'), (3, 2, NULL, 1, 1, 'toolbar', "
        "'toolbar_____'),"
        " (4, 2, NULL, 1, 2, 'tags', 'tags________'), (10, 1, 1, 3, 0, 'Fx', 'a'),"
        " (11, 2, NULL, 2, 0, 'Work', 'b'), (12, 1, 3, 3, 1, 'Recent', 'c'),"
        " (13, 2, NULL, 4, 0, 'tag', 'd'), (14, 1, 2, 13, 0, 'Tagged', 'e'),"
        " (15, 3, NULL, 11, 0, '', 'f');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Each test gets a fresh temporary folder to pass as the home folder, so no browser profile of the
// machine itself is read.
class BookmarkSourcesTest : public ::testing::Test {
protected:
    CVQTempDir home;
};

TEST_F(BookmarkSourcesTest, FirefoxChromiumAndChromeProfilesOfTheHome) {
    const std::string firefox = home.File(".mozilla/firefox");
    // Three profiles plus an install section. The profile named gone has no folder on disk and
    // adds nothing, so four folders come back in all.
    Write(firefox + "/profiles.ini",
          "[Install4F96D1932A9F858E]\nDefault=abc.default-release\n\n"
          "[Profile1]\nName=old\nIsRelative=1\nPath=old.profile\n\n"
          "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n"
          "Default=1\n\n[Profile2]\nName=gone\nIsRelative=1\nPath=gone.profile\n");
    WritePlaces(firefox + "/abc.default-release/places.sqlite");
    // A profile without a database gives its bookmarks.html.
    Write(firefox + "/old.profile/bookmarks.html",
          std::string(kHeader) + "<DL><p>\n<DT><A HREF=\"http://old.com/\">Old</A>\n</DL><p>\n");
    Write(home.File(".config/chromium/Default/Bookmarks"),
          R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bar", "children": [
              {"type": "url", "name": "Cr", "url": "https://chromium.org/"}]}}})");
    // A Chrome profile whose Bookmarks file is not valid JSON.
    Write(home.File(".config/google-chrome/Profile 1/Bookmarks"), "{ damaged");

    const CVQBkmResult result = CVQBkmark::ReadBrowsers(home.Path());
    ASSERT_TRUE(result.Ok()) << result.error;
    // Expected order: Firefox old, then Firefox default-release, then Chromium, then Google
    // Chrome. Each folder is titled with the browser, a dash and the profile's name or folder.
    ASSERT_EQ(result.root.children.size(), 4U);
    EXPECT_EQ(Outline(result.root.children[0]), "Firefox - old[Old=http://old.com/]");
    EXPECT_EQ(Outline(result.root.children[1]), "Firefox - default-release[Bookmarks Menu[Work[]], "
                                                "Bookmarks Toolbar[Fx=https://fx.org/]]");
    EXPECT_EQ(Outline(result.root.children[2]),
              "Chromium - Default[Bar[Cr=https://chromium.org/]]");
    // A damaged file shows its error inside its own folder; the others still come through.
    const CVQBkmItem& chrome = result.root.children[3];
    EXPECT_EQ(chrome.title, "Google Chrome - Profile 1");
    ASSERT_EQ(chrome.children.size(), 1U);
    // The error becomes the title of a single item inside the profile's folder, instead of failing
    // the whole read.
    EXPECT_NE(chrome.children[0].title.find("holds no bookmarks"), std::string::npos);
}

// The browser keeps its database locked while it runs; the import reads it all the same.
TEST_F(BookmarkSourcesTest, PlacesDatabaseLockedByTheBrowserIsRead) {
    const std::string folder = home.File(".mozilla/firefox/p");
    Write(home.File(".mozilla/firefox/profiles.ini"), "[Profile0]\nName=p\nIsRelative=1\nPath=p\n");
    WritePlaces(folder + "/places.sqlite");
    sqlite3* browser = nullptr;
    // A second connection takes an exclusive lock and keeps a transaction open with an uncommitted
    // row, as the running browser does.
    ASSERT_EQ(sqlite3_open((folder + "/places.sqlite").c_str(), &browser), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(browser,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                           "INSERT INTO moz_places VALUES (9, 'http://new.com/');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Read while that lock is still held; the connection is closed only afterwards, so the lock
    // covers the whole read.
    const CVQBkmResult result = CVQBkmark::ReadBrowsers(home.Path());
    sqlite3_close(browser);
    ASSERT_EQ(result.root.children.size(), 1U);
    // The uncommitted new.com row does not appear; the tree is the one WritePlaces committed.
    EXPECT_EQ(Outline(result.root.children[0]),
              "Firefox - p[Bookmarks Menu[Work[]], Bookmarks Toolbar[Fx=https://fx.org/]]");
}

TEST_F(BookmarkSourcesTest, NoBrowserAndDamagedDatabase) {
    // With no profile files in the home, reading browsers fails with an error that names Firefox.
    EXPECT_NE(CVQBkmark::ReadBrowsers(home.Path()).error.find("No bookmarks of Firefox"),
              std::string::npos);
    Write(home.File(".mozilla/firefox/profiles.ini"), "[Profile0]\nPath=p\n");
    Write(home.File(".mozilla/firefox/p/places.sqlite"), "not a database at all");
    const CVQBkmResult result = CVQBkmark::ReadBrowsers(home.Path());
    ASSERT_EQ(result.root.children.size(), 1U);
    ASSERT_EQ(result.root.children[0].children.size(), 1U);
    // A profile given only a Path, whose places.sqlite is not a database, still yields its folder.
    // The read error is the single item in that folder.
    EXPECT_NE(result.root.children[0].children[0].title.find("Cannot read the bookmark database"),
              std::string::npos);
}

TEST_F(BookmarkSourcesTest, LinkFilesOfTheDesktopAndFavorites) {
    // user-dirs.dirs moves the desktop to Schreibtisch under $HOME. The reader follows it and
    // names the folder Links - Schreibtisch.
    Write(home.File(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    Write(home.File("Schreibtisch/Site.desktop"),
          "[Desktop Entry]\nType=Link\nName=My Site\nURL=https://my.site/\n");
    // An application entry has no address and is left out of the desktop folder.
    Write(home.File("Schreibtisch/editor.desktop"), "[Desktop Entry]\nType=Application\nExec=x\n");
    // The upper-case .URL extension is still read, and the subfolder News becomes a nested folder.
    Write(home.File("Favorites/News/Paper.URL"), "[InternetShortcut]\r\nURL=http://paper.com/\r\n");
    // A shortcut without a URL key is still listed, as "Broken=" with an empty address.
    Write(home.File("Favorites/Broken.url"), "[InternetShortcut]\n");
    // A .txt file is not read as a link even with a URL line in it.
    Write(home.File("Favorites/notes.txt"), "URL=http://no.com/");
    // A link back to a folder above is not followed.
    fs::create_directory_symlink(home.File("Favorites"), home.File("Favorites/News/Loop"));

    const CVQBkmResult result = CVQBkmark::ReadLinkFiles(home.Path());
    ASSERT_TRUE(result.Ok()) << result.error;
    // Loop, the link inside News, adds nothing: News holds only Paper.
    EXPECT_EQ(Outline(result), "Root Folder[Links - Schreibtisch[My Site=https://my.site/], "
                               "Links - Favorites[Broken=, News[Paper=http://paper.com/]]]");

    CVQTempDir empty;
    // A home with neither a desktop folder nor Favorites gives an error rather than an empty tree.
    EXPECT_NE(CVQBkmark::ReadLinkFiles(empty.Path()).error.find("No folder of link files"),
              std::string::npos);
}

} // namespace
