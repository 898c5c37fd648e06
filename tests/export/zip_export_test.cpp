// The ZIP export: what goes into the archive, under which names, and what a failure leaves.
#include "core/export/export_job.h"
#include "core/export/zip_export.h"
#include "core/resources/string_table.h"
#include "platform/zip_archive.h"
#include "tests/export/export_fixture.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using vq::test::ReadFile;

namespace {

// A progress observer that records every percent it is shown and stops the work once the percent
// reaches the threshold. For example, CancelAt(50) lets 49 through and stops at 50, while 101 lets
// every percent up to 100 through.
class CancelAt : public CVQExportProgress {
public:
    explicit CancelAt(int percent) : m_percent(percent) {}
    bool Continue(int percent) override {
        shown.push_back(percent);
        return percent < m_percent;
    }
    std::vector<int> shown;

private:
    int m_percent;
};

// The fixture saves three files and then deletes one, so the tree holds a node whose file is
// missing and that must not appear in any archive.
struct ZipExport : ::testing::Test, CVQExportFixture {
    ZipExport() {
        AddStored("index.htm", "<html>front page</html>");
        AddStored("img/logo.gif", std::string(5000, 'g'));
        AddStored("gone.htm", "deleted after the download");
        SaveProject();
        fs::remove(site + "gone.htm");
    }

    // The names come back in archive order. The encrypted flag reports only the last entry,
    // because each header overwrites it.
    std::vector<std::string> Entries(const std::string& path, bool* encrypted = nullptr) {
        CZipArchive archive;
        EXPECT_TRUE(archive.Open(path, CZipArchive::kOpenExisting)) << path;
        std::vector<std::string> names;
        CZipFileHeader header;
        for (int i = 0; i < archive.GetNoEntries(); ++i) {
            archive.GetFileInfo(header, i);
            names.push_back(header.GetFileName());
            if (encrypted)
                *encrypted = header.IsEncrypted();
        }
        return names;
    }
};

TEST_F(ZipExport, PacksTheProjectAndItsFilesUnderPathsThatOpenAsTheyAre) {
    // The fields are the archive path, the password, whether to pack the project files and whether
    // to pack the downloaded files, the last two as the next test shows. The archive lies two
    // folders down.
    const CVQZipExport how{dir.File("out/deeper/News.zip"), "pw", true, true};
    ASSERT_TRUE(vq::ExportToZip(doc, how));
    bool encrypted = false;
    // The project file and its log come first, then the stored files under paths relative to the
    // site. The deleted gone.htm is left out.
    EXPECT_EQ(Entries(how.archivePath, &encrypted),
              (std::vector<std::string>{"News.vqp", "News.log", "index.htm", "img/logo.gif"}));
    EXPECT_TRUE(encrypted);
    EXPECT_EQ(user.status.back(), "Exporting... (100%)");

    // Unpacked elsewhere, the project finds its files beside it.
    CZipArchive archive;
    ASSERT_TRUE(archive.Open(how.archivePath, CZipArchive::kOpenExisting));
    archive.SetPassword("pw");
    const std::string copy = dir.File("unpacked");
    for (int i = 0; i < archive.GetNoEntries(); ++i)
        ASSERT_TRUE(archive.ExtractFile(i, copy, true));
    CVQDoc opened(options);
    ASSERT_TRUE(opened.Load(copy + "/News.vqp"));
    int found = 0;
    opened.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
        found += !node.LocalPath().empty() && fs::exists(std::string(node.LocalPath()));
        return true;
    });
    // Two nodes find their files in the unpacked copy, so its relative paths resolve from where
    // the project file now lies.
    EXPECT_EQ(found, 2);
    EXPECT_EQ(ReadFile(copy + "/img/logo.gif"), std::string(5000, 'g'));
}

TEST_F(ZipExport, TheTwoGroupsOfFilesAndThePasswordAreChosen) {
    const CVQZipExport projectOnly{dir.File("p.zip"), "", true, false};
    ASSERT_TRUE(vq::ExportToZip(doc, projectOnly));
    bool encrypted = true;
    EXPECT_EQ(Entries(projectOnly.archivePath, &encrypted),
              (std::vector<std::string>{"News.vqp", "News.log"}));
    EXPECT_FALSE(encrypted);
    const CVQZipExport filesOnly{dir.File("f.zip"), "", false, true};
    ASSERT_TRUE(vq::ExportToZip(doc, filesOnly));
    EXPECT_EQ(Entries(filesOnly.archivePath),
              (std::vector<std::string>{"index.htm", "img/logo.gif"}));
    // An empty archive path makes the export fail.
    EXPECT_FALSE(vq::ExportToZip(doc, {"", "", true, true}));
}

// A project file kept apart from its copy (the terminal program's "new" makes one so): the
// copied site starts at the target's top in both kinds, the project file and its log beside it.
TEST_F(ZipExport, TheSiteStartsAtTheTargetsTopWhereverTheProjectFileLies) {
    fs::create_directories(dir.File("Projects"));
    // The project file is saved into a folder of its own, away from the site it describes.
    ASSERT_TRUE(doc.Save(dir.File("Projects/News.vqp")));
    // Log text is added so the log has content to pack.
    doc.Log().Text("Download is Completed");
    const CVQZipExport how{dir.File("out/News.zip"), "", true, true};
    ASSERT_TRUE(vq::ExportToZip(doc, how));
    EXPECT_EQ(Entries(how.archivePath),
              (std::vector<std::string>{"News.vqp", "News.log", "index.htm", "img/logo.gif"}));

    CVQExportRequest request;
    request.kind = kExportToFolder;
    request.destination = dir.File("export-folder");
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    for (const char* name : {"News.vqp", "News.log", "index.htm", "img/logo.gif"})
        EXPECT_TRUE(fs::exists(dir.File("export-folder/") + name)) << name;
    // The folder export copies the site to the target's top, with no "My Downloads" level above
    // it.
    EXPECT_FALSE(fs::exists(dir.File("export-folder/My Downloads")));
}

TEST_F(ZipExport, ARelativeArchivePathIsTakenFromTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // The working directory is changed for the export and restored before any check, so later
    // tests start from the same folder.
    fs::current_path(dir.Path());
    const bool ok = vq::ExportToZip(doc, {"News.zip", "", true, true});
    fs::current_path(before);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fs::exists(dir.File("News.zip")));
}

TEST_F(ZipExport, FailuresLeaveThePreviousFileAndSayItUnlessCancelled) {
    const std::string path = dir.File("News.zip");
    vq::test::WriteFile(path, "an earlier export");
    // The export stops once it is shown 50 percent. This leaves the earlier file in place and
    // shows no message, because a cancel is not reported as a failure.
    CancelAt cancel(50);
    EXPECT_FALSE(vq::ExportToZip(doc, {path, "", true, true}, &cancel));
    EXPECT_EQ(ReadFile(path), "an earlier export");
    EXPECT_TRUE(user.messages.empty());
    EXPECT_GE(cancel.shown.back(), 50);

    // A project without its file cannot be exported with its project files.
    CVQDoc unsaved(options);
    unsaved.SetObserver(&user);
    // This observer never cancels, so the failure comes from the missing project file.
    CancelAt never(101);
    EXPECT_FALSE(vq::ExportToZip(unsaved, {path, "", true, true}, &never));
    EXPECT_EQ(user.messages, std::vector<std::string>{VQText(IDS_FAILED_COPY_PROJECT)});
    EXPECT_EQ(ReadFile(path), "an earlier export");
}

} // namespace
