// export run as the user runs it: each kind lands where it should, and a wrong destination or an
// app that refuses ends with a message and a failing exit code.
#include "core/project/doc.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/handheld_app_server.h"
#include "tests/support/test_files.h"

#include <filesystem>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// Builds the project that every test here exports: "copy/News.vqp", titled News, holding two
// downloaded files saved under copy/, each written with the bytes "bytes of " plus its relative
// name.
struct ExportCommand : CliTest {
    ExportCommand() {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.title = "News";
            s.projectDir = Path("copy/");
        });
        doc.UseSaveDirectory(Path("copy/"));
        doc.Tree().SetTitle(doc.Tree().Root(), "News");
        for (const char* relative : {"index.htm", "img/a.gif"}) {
            const std::string path = Path(std::string("copy/") + relative);
            fs::create_directories(fs::path(path).parent_path());
            WriteFile(path, std::string("bytes of ") + relative);
            CVQNodeInit init;
            init.status = kStatusDownloaded;
            // Gives each file a group: "index.htm" begins with "in" and gets 1, while "img/a.gif"
            // begins with "im" and gets 2. The device export's --types filter relies on this
            // split.
            init.group = relative[0] == 'i' && relative[1] == 'n' ? 1 : 2;
            const std::string address = std::string("http://news.test/") + relative;
            init.address = address;
            init.localPath = path;
            doc.Tree().AddNode(doc.Tree().Root(), init);
        }
        // Saves the project into the same folder as its files. Every Run below opens it by this
        // relative name.
        EXPECT_TRUE(doc.Save(Path("copy/News.vqp")));
    }
};

TEST_F(ExportCommand, FolderDeviceAndZipLandWhereAsked) {
    CVQCliResult r = Run({"export", "copy/News.vqp", "--kind", "folder", "out"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("out/img/a.gif")), "bytes of img/a.gif");
    // A folder export carries the project file along with the copied files.
    EXPECT_TRUE(fs::exists(Path("out/News.vqp")));

    fs::create_directories(Path("device/SD Card"));
    // The card folder gets an empty .storage-card file before the device export names "SD Card"
    // under --device-root device.
    WriteFile(Path("device/SD Card/.storage-card"), "");
    // --types 1 keeps only group-1 files. So index.htm lands under My Documents/News, and
    // img/a.gif, in group 2, does not.
    r = Run({"export", "copy/News.vqp", "--kind", "device", "SD Card", "--device-root", "device",
             "--types", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadFile(Path("device/SD Card/My Documents/News/index.htm")), "bytes of index.htm");
    EXPECT_FALSE(fs::exists(Path("device/SD Card/My Documents/News/img/a.gif")));
    // The project itself lands beside the News folder as News.vqx.
    EXPECT_TRUE(fs::exists(Path("device/SD Card/My Documents/News.vqx")));

    r = Run({"export", "copy/News.vqp", "--kind", "zip", "News.zip"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(Path("News.zip")));
}

TEST_F(ExportCommand, AppUploadAndItsRefusals) {
    CVQHandheldAppServer app;
    ASSERT_TRUE(app.Start());
    CVQCliResult r = Run({"export", "copy/News.vqp", "--kind", "app", app.Url("/")});
    ASSERT_EQ(r.code, 0) << r.err;
    // One upload for each of the two nodes made by the fixture.
    EXPECT_EQ(app.Files().size(), 2u);

    // Once the app reports "no" for uploads, the same export must end with exit code 1 and a
    // message naming the refusal.
    app.SetUploadsValue("no");
    r = Run({"export", "copy/News.vqp", "--kind", "app", app.Url("/")});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("doesn't support Velloquin project uploads"));

    // A card export to "Q" fails the same way, with a message asking for a card reader.
    r = Run({"export", "copy/News.vqp", "--kind", "card", "Q"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Please connect Storage Card Reader"));
}

} // namespace
