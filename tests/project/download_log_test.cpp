/*
 * Tests for the download log, which writes CRLF-ended entries for run starts, stops, text lines
 * and summaries to a file and passes each entry to a panel through a sink and a clear callback.
 * Each fixture test forces the 24-hour clock and points the log at site.log in a temporary
 * directory. Start(false) truncates the file, and a second Start(true) adds a run to the same
 * file. The tests also cover writes from many threads at once, renaming, the panel's load limit
 * and how a log path is derived from a project file or a save folder.
 */
#include "core/project/download_log.h"
#include "core/project/text_format.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "tests/support/test_time.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class DownloadLog : public ::testing::Test {
protected:
    void SetUp() override {
        // ForceClock24(1) fixes the 24-hour form, so times read 14:05:09 in the expected texts;
        // TearDown resets it with -1.
        vq::ForceClock24(1);
        m_log.SetPath(m_dir.File("site.log"));
    }
    void TearDown() override { vq::ForceClock24(-1); }

    CVQTempDir m_dir;
    CVQDownloadLog m_log;
};

// The panel is told with the log's lock released: a front end that asks the log for something
// while it shows an entry does not wait for itself.
TEST_F(DownloadLog, ThePanelIsToldWithTheLogFree) {
    std::vector<std::string> paths;
    // Both callbacks read the path back through the log, so if the log kept its lock while calling
    // them, Path() would block and the test would hang rather than pass.
    m_log.SetPanelSink([this, &paths](const std::string&) { paths.push_back(m_log.Path()); });
    m_log.SetPanelClear([this, &paths] { paths.push_back(m_log.Path()); });
    ASSERT_TRUE(m_log.Start(false));
    ASSERT_TRUE(m_log.Text("a line"));
    // Two recorded paths, one from the call made by Start and one from the entry made by Text.
    EXPECT_EQ(paths, (std::vector<std::string>{m_dir.File("site.log"), m_dir.File("site.log")}));
}

TEST_F(DownloadLog, ScriptedRunsMatchTheLogText) {
    std::vector<std::string> panel;
    int cleared = 0;
    m_log.SetPanelSink([&](const std::string& entry) { panel.push_back(entry); });
    m_log.SetPanelClear([&] { ++cleared; });

    ASSERT_TRUE(m_log.Start(true)); // no file yet: no separator
    EXPECT_TRUE(m_log.Started(false, vq::test::LocalTime(14, 5, 9, 7)));
    EXPECT_TRUE(m_log.Text(" Error (HTTP code 404) - 'http://h.com/x.htm'"));
    EXPECT_TRUE(m_log.Stopped(false, vq::test::LocalTime(14, 35, 0, 7), 1));
    EXPECT_TRUE(m_log.Summary(12, 1536));

    ASSERT_TRUE(m_log.Start(true));
    m_log.Started(true, vq::test::LocalTime(9, 0, 0, 8));
    m_log.Completed(true, vq::test::LocalTime(9, 1, 30, 8));
    m_log.Summary(0, 0);

    // The whole file is compared byte for byte with a stored log, so any change to entry wording,
    // separators or line endings needs that data file changed too.
    EXPECT_EQ(vq::test::ReadFile(m_log.Path()),
              vq::test::ReadFile(vq::test::DataPath("project/scripted.log")));
    // Each Start clears the panel once, two runs giving 2.
    EXPECT_EQ(cleared, 2);
    ASSERT_EQ(panel.size(), 7u);
    // A panel entry carries its trailing CRLF, and its time uses the forced 24-hour form with the
    // date that LocalTime supplies.
    EXPECT_EQ(panel[0], "Download is Started (14:05:09, March 7, 2026)\r\n");
}

TEST_F(DownloadLog, StartWithoutKeepingBeginsAFreshFile) {
    // Content already in the file must vanish, because Start(false) truncates instead of
    // appending.
    vq::test::WriteFile(m_log.Path(), "old run\r\n");
    ASSERT_TRUE(m_log.Start(false));
    m_log.Text("new");
    EXPECT_EQ(vq::test::ReadFile(m_log.Path()), "new\r\n");
}

TEST_F(DownloadLog, StopReasons) {
    // Reasons 1 to 3 add a limit text, while 0 and the out-of-range 4 add nothing; the Stopped
    // entry in the file begins with an empty line, and each loop's Start(false) truncates so only
    // that entry is compared.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, " - Number of Files exceeded the limit"},
        {2, " - Total Time exceeded the limit"},
        {3, " - Total Disk Space exceeded the limit"},
        {4, ""},
    };
    for (const auto& [reason, suffix] : cases) {
        m_log.Start(false);
        m_log.Stopped(false, vq::test::LocalTime(1, 2, 3, 7), reason);
        EXPECT_EQ(vq::test::ReadFile(m_log.Path()),
                  std::string("\r\nDownload is Stopped (1:02:03, March 7, 2026)") + suffix +
                      "\r\n");
    }
}

TEST_F(DownloadLog, PanelLoadsAtMostTheLimit) {
    const std::string note = "Note: The Log File is too big to be loaded completely.";
    // fits is the largest file that loads whole: the limit less the note and the CRLF put before
    // it, so cut text plus CRLF plus note is exactly kPanelLimit long.
    const std::size_t fits = CVQDownloadLog::kPanelLimit - note.size() - 2;

    vq::test::WriteFile(m_log.Path(), std::string(fits, 'a'));
    EXPECT_EQ(m_log.LoadForPanel(), std::string(fits, 'a'));

    // One byte over the limit: the text is cut to fits bytes and the note follows after a CRLF.
    vq::test::WriteFile(m_log.Path(), std::string(fits, 'a') + "b");
    const std::string shown = m_log.LoadForPanel();
    EXPECT_EQ(shown, std::string(fits, 'a') + "\r\n" + note);
    EXPECT_EQ(shown.size(), CVQDownloadLog::kPanelLimit);

    // When the file does not exist, the panel gets an empty string.
    std::filesystem::remove(m_log.Path());
    EXPECT_EQ(m_log.LoadForPanel(), "");
}

// Eight threads write 50 equal lines each; only if every Text writes its whole entry at once does
// the file hold exactly 400 unbroken lines.
TEST_F(DownloadLog, EntriesOfManyWorkersNeverInterleave) {
    m_log.Start(false);
    const std::string line(200, 'x');
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&] {
            for (int n = 0; n < 50; ++n)
                m_log.Text(line);
        });
    for (std::thread& worker : workers)
        worker.join();
    std::string expected;
    for (int i = 0; i < 400; ++i)
        expected += line + "\r\n";
    EXPECT_EQ(vq::test::ReadFile(m_log.Path()), expected);
}

// MoveTo replaces a file already at the target, the log then uses the new path, and no file is
// left at the old one.
TEST_F(DownloadLog, MoveToFollowsANewProjectName) {
    m_log.Start(false);
    m_log.Text("kept");
    const std::string renamed = m_dir.File("renamed.log");
    vq::test::WriteFile(renamed, "replaced");
    ASSERT_TRUE(m_log.MoveTo(renamed));
    EXPECT_EQ(m_log.Path(), renamed);
    EXPECT_EQ(vq::test::ReadFile(renamed), "kept\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("site.log")));
}

TEST_F(DownloadLog, WritesFailWithoutAFolder) {
    // The parent folder does not exist, so Start fails and a later Text also reports failure.
    m_log.SetPath(m_dir.File("missing/site.log"));
    EXPECT_FALSE(m_log.Start(false));
    EXPECT_FALSE(m_log.Text("x"));
}

TEST(DownloadLogPath, FromProjectOrSaveDirectory) {
    // A project file gives its own name with .log in its folder; without one, the title is used in
    // the save folder, a slash is added when absent, and slashes in the title become underscores
    // so the name stays in that folder.
    EXPECT_EQ(CVQDownloadLog::PathFor("/p/My Site.vqp", "/save/", "T"), "/p/My Site.log");
    EXPECT_EQ(CVQDownloadLog::PathFor("", "/save", "My Site"), "/save/My Site.log");
    EXPECT_EQ(CVQDownloadLog::PathFor("", "/save/", "../../etc/x"), "/save/.._.._etc_x.log");
}

} // namespace
