// The export job's copies for the handheld (device folder, card) and to a folder: what lands
// where, what the viewer then finds, and what a hostile name, a full card or a removed device
// leave behind.
#include "common/contents_file/contents_file.h"
#include "core/export/export_job.h"
#include "core/export/file_copier.h"
#include "core/export/zip_export.h"
#include "platform/device_folder.h"
#include "tests/export/export_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"
#include "viewer/project_search.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// Answers the job's per-file query, and may do something to the destination at a step.
class CVQStepProbe : public CVQExportProgress {
public:
    // Counts each query and runs `atStep` once the count reaches `atStepNumber`. It answers false
    // from `cancelAt` onward; a `cancelAt` of 0 never cancels.
    bool Continue(int) override {
        ++steps;
        if (atStep && steps == atStepNumber)
            atStep();
        return !(cancelAt > 0 && steps >= cancelAt);
    }
    int steps = 0;
    int cancelAt = 0;
    int atStepNumber = 0;
    std::function<void()> atStep;
};

// Three stored files of three groups are added and the project is saved before each test. An empty
// folder stands for the device.
struct ExportJob : ::testing::Test, CVQExportFixture {
    ExportJob() : device(dir.File("device")) {
        fs::create_directories(device);
        // The width is 600, so a reduce factor of 3 gives 200 and a factor of 2 gives 300. The
        // "50%" is left as it is.
        AddFile("index.htm", "<table width=600><td width=\"50%\">front</td></table>",
                vq::kGroupHtml);
        // 40 by 20 pixels shrink to 13 by 6 with a factor of 3.
        AddFile("img/logo.png", Picture(40, 20), vq::kGroupImage);
        // 3000 bytes is larger than the 2500-byte limit in the full-card test.
        AddFile("files/report.pdf", std::string(3000, 'p'), vq::kGroupDocument);
        SaveProject();
    }

    void AddFile(const std::string& relative, const std::string& bytes, int group) {
        AddStored(relative, bytes);
        // AddStored sets no group, so the node is found by its local path and given one here.
        doc.Tree().WalkPreOrder(nullptr, [&](CVQDocNode& node) {
            if (node.LocalPath() == site + relative)
                node.group = group;
            return true;
        });
    }

    // PNG bytes are produced through a temporary file whose name carries the process id, so test
    // processes running side by side do not clash.
    static std::string Picture(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const std::string path =
            fs::temp_directory_path() / ("vq-test-" + std::to_string(::getpid()) + ".png");
        image.save(QString::fromStdString(path), "png");
        std::string bytes = ReadFile(path);
        fs::remove(path);
        return bytes;
    }

    CVQExportRequest Device() const {
        CVQExportRequest request;
        request.kind = kExportToDevice;
        // A backslashed device path, which lands below `deviceRoot` as "My Documents/Downloads"
        // (see `documents`).
        request.destination = "\\My Documents\\Downloads";
        request.deviceRoot = device;
        return request;
    }

    // What the viewer lists from the device: the projects' titles and, for each record that it
    // shows as downloaded, whether the file it names is there.
    std::vector<std::string> ViewerFiles() const {
        CVQDeviceFolder folder(device);
        std::vector<std::string> files;
        for (const CVQProjectEntry& project : SearchProjects(ProjectVolumes(&folder))) {
            CVQContentsFile contents;
            EXPECT_TRUE(contents.Open(project.path));
            const std::string base = fs::path(project.path).parent_path().string();
            for (int i : contents.PreOrder()) {
                const CVQContentsRecord& record = contents.Records()[static_cast<std::size_t>(i)];
                if (record.status != kStatusDownloaded)
                    continue;
                // A record's path is resolved against the folder that holds the contents file.
                const std::string path = ResolveContentsPath(record.localPath, base);
                EXPECT_TRUE(fs::is_regular_file(path)) << record.localPath;
                files.push_back(record.localPath);
            }
        }
        return files;
    }

    std::string device;
    // Declared after `device`, so `device` is already set when this is built.
    const std::string documents = device + "/My Documents/Downloads/";
};

TEST_F(ExportJob, DeviceCopyOpensInTheViewerAndASecondExportCopiesOnlyTheContentsFile) {
    ASSERT_TRUE(CVQExportJob::Run(doc, Device()));
    EXPECT_EQ(ViewerFiles(), (std::vector<std::string>{"News\\index.htm", "News\\img\\logo.png",
                                                       "News\\files\\report.pdf"}));
    EXPECT_EQ(ReadFile(documents + "News/files/report.pdf"), std::string(3000, 'p'));
    EXPECT_TRUE(fs::exists(documents + "News.vqx"));
    EXPECT_FALSE(fs::exists(documents + "News.vqx.part"));

    // An unchanged copy is left alone: a mark made without changing size or time stays.
    const std::string target = documents + "News/files/report.pdf";
    // The mark has the same size as the source, and it is given the source's times, so the second
    // run has nothing to tell them apart.
    WriteFile(target, std::string(3000, 'm'));
    ASSERT_TRUE(CVQFileCopier::CopyTimes(site + "files/report.pdf", target));
    ASSERT_TRUE(CVQExportJob::Run(doc, Device()));
    EXPECT_EQ(ReadFile(target), std::string(3000, 'm'));
    EXPECT_TRUE(user.messages.empty());
}

TEST_F(ExportJob, DeviceWithoutAFolderOrUnreachableIsToldBeforeAnythingIsWritten) {
    CVQExportRequest request = Device();
    // With no root and no environment variable, there is no folder to fall back on. The two
    // messages are expected in this order.
    request.deviceRoot.clear();
    ::unsetenv("VELLOQUIN_DEVICE_ROOT");
    EXPECT_FALSE(CVQExportJob::Run(doc, request));
    request.deviceRoot = dir.File("unplugged");
    EXPECT_FALSE(CVQExportJob::Run(doc, request));
    EXPECT_EQ(user.messages,
              (std::vector<std::string>{
                  "No folder stands for the handheld device.\n\nConnect the device so that it is "
                  "mounted as a folder (a phone over MTP, a storage card under /media or "
                  "/run/media) and choose that folder in the Export Project wizard.",
                  "Can't connect to your Windows Mobile device.\n\nThe folder '" +
                      dir.File("unplugged") + "' cannot be used: No such file or directory"}));
    // The missing folder must not have been created.
    EXPECT_FALSE(fs::exists(dir.File("unplugged")));
}

TEST_F(ExportJob, SelectedTypesOnlyAndTheirRecordsShowTheOthersAbsent) {
    // The mask is set both in the project and in the request.
    doc.EditSettings([](CVQPrjSettings& s) { s.fileTypeMask = vq::kGroupHtml; });
    CVQExportRequest request = Device();
    request.fileTypeMask = vq::kGroupHtml;
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    EXPECT_EQ(ViewerFiles(), std::vector<std::string>{"News\\index.htm"});
    EXPECT_FALSE(fs::exists(documents + "News/img/logo.png"));
}

TEST_F(ExportJob, ReduceFactorShrinksPagesAndPicturesAndRecopiesWhenTheFactorChanges) {
    CVQExportRequest request = Device();
    request.reduceFactor = 3;
    request.previousReduceFactor = 1;
    request.resizePictures = true;
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    EXPECT_EQ(ReadFile(documents + "News/index.htm"),
              "<table width=200><td width=\"50%\">front</td></table>");
    QImage small(QString::fromStdString(documents + "News/img/logo.png"));
    EXPECT_EQ(small.width(), 13);
    EXPECT_EQ(small.height(), 6);

    // Same factor as last time: the shrunk page is recognised and left alone.
    request.previousReduceFactor = 3;
    WriteFile(documents + "News/index.htm",
              "<table width=999><td width=\"50%\">front</td></table>");
    CVQFileCopier::CopyTimes(site + "index.htm", documents + "News/index.htm");
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    EXPECT_NE(ReadFile(documents + "News/index.htm").find("999"), std::string::npos);
    // A new factor copies it again.
    request.reduceFactor = 2;
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    EXPECT_EQ(ReadFile(documents + "News/index.htm"),
              "<table width=300><td width=\"50%\">front</td></table>");
}

// Pages and pictures shrunk ahead of the copy on two threads land exactly as one thread writes
// them, a picture the library cannot read copied as it is among them.
TEST_F(ExportJob, ShrinkingOnTwoThreadsWritesTheSameBytesAsOne) {
    // 40 pages plus 40 pictures plus the broken one, added to the fixture's three, make 84 stored
    // files.
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        // A width of 100+i halved with integer division: page 7 goes from 107 to 53.
        AddFile("p/" + n + ".htm", "<img width=" + std::to_string(100 + i) + ">" + n,
                vq::kGroupHtml);
        // Odd indexes are PNG and even ones JPEG, so both decoders run; picture 9 is 39 pixels
        // wide and becomes 19.
        AddFile("i/" + n + (i % 2 ? ".png" : ".jpg"), Picture(30 + i, 10 + i), vq::kGroupImage);
    }
    AddFile("i/broken.png", "not a picture", vq::kGroupImage);
    const auto copy = [&](const std::string& folder, int threads) {
        CVQExportRequest request;
        request.kind = kExportToCard;
        request.destination = folder;
        request.reduceFactor = 2;
        request.resizePictures = true;
        request.shrinkThreads = threads;
        EXPECT_TRUE(CVQExportJob::Run(doc, request));
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(folder).string()] =
                    ReadFile(entry.path().string());
        return files;
    };
    const std::map<std::string, std::string> serial = copy(dir.File("one"), 1);
    const std::map<std::string, std::string> pooled = copy(dir.File("two"), 2);
    EXPECT_EQ(serial.size(), 85u); // 84 stored files and the contents file
    // The whole maps are compared, names and bytes alike.
    EXPECT_TRUE(serial == pooled);
    EXPECT_EQ(pooled.at("News/p/7.htm"), "<img width=53>7");
    EXPECT_EQ(pooled.at("News/i/broken.png"), "not a picture");
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(pooled.at("News/i/9.png"))).width(), 19);
}

TEST_F(ExportJob, ANameThatWouldLeaveTheDestinationIsSkippedWithALogLine) {
    // A project file edited by hand: a node whose file lies far outside the copy.
    const std::string secret = dir.File("home/user/.ssh/id_key");
    fs::create_directories(fs::path(secret).parent_path());
    WriteFile(secret, "private");
    CVQNodeInit init;
    init.kind = kNodeFile;
    init.status = kStatusDownloaded;
    init.address = "http://news.test/key";
    init.localPath = secret;
    init.group = vq::kGroupOther;
    doc.Tree().AddNode(doc.Tree().Root(), init);

    // The job as a whole still succeeds; only this node is skipped.
    ASSERT_TRUE(CVQExportJob::Run(doc, Device()));
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        // No copy anywhere may carry the secret's bytes.
        if (entry.is_regular_file() && entry.path() != secret) {
            EXPECT_NE(ReadFile(entry.path().string()), "private") << entry.path();
        }
    }
    EXPECT_NE(ReadFile(doc.Log().Path()).find("would be written outside the destination folder"),
              std::string::npos);
}

TEST_F(ExportJob, AFullCardEndsTheJobNamingTheFileAndTheNextExportCompletesIt) {
    const std::string card = dir.File("card/My Documents");
    fs::create_directories(dir.File("card"));
    CVQExportRequest request;
    request.kind = kExportToCard;
    request.destination = card;
    {
        // The limit holds only while `full` lives, so the second run below copies without it.
        const CVQFileSizeLimit full(2500); // the report (3000 bytes) does not fit
        EXPECT_FALSE(CVQExportJob::Run(doc, request));
    }
    // One message names the reason and the source path of the file that did not fit.
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("no space left"), std::string::npos);
    EXPECT_NE(user.messages[0].find(site + "files/report.pdf"), std::string::npos);
    // No contents file, so no viewer lists a file that is not there; no half file either.
    EXPECT_FALSE(fs::exists(card + "/News.vqx"));
    EXPECT_FALSE(fs::exists(card + "/News/files/report.pdf"));
    // index.htm, copied before the report, stays in place.
    EXPECT_TRUE(fs::exists(card + "/News/index.htm"));

    // Run again without the limit, the copy is completed and the contents file is written.
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    EXPECT_EQ(ReadFile(card + "/News/files/report.pdf"), std::string(3000, 'p'));
    EXPECT_TRUE(fs::exists(card + "/News.vqx"));
}

TEST_F(ExportJob, ACardRemovedInTheMiddleEndsTheJobAndIsNotMadeAgain) {
    const std::string card = dir.File("card");
    fs::create_directories(card);
    CVQExportRequest request;
    request.kind = kExportToCard;
    request.destination = card + "/My Documents";
    CVQStepProbe probe;
    // The probe fires at the second query. The message then names "img/logo.png", so the files are
    // queried in the order index, logo, report.
    probe.atStepNumber = 2; // after the first file
    probe.atStep = [&] { fs::remove_all(card + "/My Documents"); };
    EXPECT_FALSE(CVQExportJob::Run(doc, request, &probe));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_NE(user.messages[0].find("removed"), std::string::npos);
    EXPECT_NE(user.messages[0].find(site + "img/logo.png"), std::string::npos);
    // The removed folder is not made again under the card.
    EXPECT_FALSE(fs::exists(card + "/My Documents")); // nothing written onto the mount point
}

// A copy that cannot begin or end says which path failed and why, in its message and to the
// progress window; a card that is not mounted is not made on the desktop's disk.
TEST_F(ExportJob, AFailureNamesThePathAndTheSystemsReason) {
    // Each case makes its own fault and expects one text, which must reach both the user and the
    // probe.
    struct Case {
        const char* name;
        int kind;
        std::function<std::string()> prepare; // makes the fault, returns the destination
        std::string expected;
    };
    const std::string card = dir.File("card");
    const Case cases[] = {
        {"card not mounted", kExportToCard, [&] { return card + "/My Documents"; },
         "Failed to create directory on Card Reader.\n\nThe folder '" + card +
             "' cannot be used: No such file or directory"},
        {"no card at all", kExportToCard, [] { return std::string(); },
         "Failed to create directory on Card Reader.\n\nPlease connect Storage Card Reader to your "
         "desktop and insert the card."},
        {"a file in the way on the device", kExportToDevice,
         [&] {
             // A file where a folder is needed yields "Not a directory".
             WriteFile(device + "/My Documents", "not a folder");
             return std::string("\\My Documents\\Downloads");
         },
         "Failed to create directory on Windows Mobile device.\n\nThe folder '" + device +
             "/My Documents/Downloads' could not be created: Not a directory"},
        {"a folder in the contents file's place", kExportToCard,
         [&] {
             // A folder in the contents file's place yields "Is a directory".
             fs::create_directories(card + "/My Documents/News.vqx/kept");
             return card + "/My Documents";
         },
         "Failed to copy the Contents file to Card Reader.\n\nThe file '" + card +
             "/My Documents/News.vqx' could not be written: Is a directory"},
        {"a file in the way of the folder copy", kExportToFolder,
         [&] {
             // The card itself is a file, so "backup" cannot be made under it.
             WriteFile(card, "not a folder");
             return card + "/backup";
         },
         "Failed to copy downloaded files.\n\nThe folder '" + card +
             "/backup' could not be created: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from no card, an empty device and no messages.
        fs::remove_all(card);
        fs::remove_all(device);
        fs::create_directories(device);
        user.messages.clear();
        CVQExportRequest request = Device();
        request.kind = c.kind;
        request.destination = c.prepare();
        // Records what the job reports as its failure, so it can be compared with the user's
        // message.
        struct CVQFailureProbe : CVQStepProbe {
            void Failed(const std::string& text) override { told.push_back(text); }
            std::vector<std::string> told;
        } probe;
        EXPECT_FALSE(CVQExportJob::Run(doc, request, &probe));
        EXPECT_EQ(user.messages, std::vector<std::string>{c.expected});
        EXPECT_EQ(probe.told, std::vector<std::string>{c.expected});
    }
    // The first case's card: nothing was made in the place of its mount point.
    fs::remove_all(card);
    // Run once more with the card gone; the mount folder must not be created.
    CVQExportRequest request = Device();
    request.kind = kExportToCard;
    request.destination = card + "/My Documents";
    EXPECT_FALSE(CVQExportJob::Run(doc, request));
    EXPECT_FALSE(fs::exists(card));
}

TEST_F(ExportJob, CancelEndsAfterTheCurrentFileWithoutAMessage) {
    CVQStepProbe probe;
    // The second query answers false, so the job stops after two steps without a message.
    probe.cancelAt = 2;
    EXPECT_FALSE(CVQExportJob::Run(doc, Device(), &probe));
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(probe.steps, 2);
}

TEST_F(ExportJob, FolderCopyKeepsTheLayoutAndRefusesTheProjectsOwnFolder) {
    CVQExportRequest request;
    request.kind = kExportToFolder;
    request.destination = dir.File("backup");
    ASSERT_TRUE(CVQExportJob::Run(doc, request));
    // The folder copy keeps the project file byte for byte.
    EXPECT_EQ(ReadFile(dir.File("backup/News.vqp")), ReadFile(projectPath));
    EXPECT_TRUE(fs::exists(dir.File("backup/News.log")));
    EXPECT_EQ(ReadFile(dir.File("backup/files/report.pdf")), std::string(3000, 'p'));
    EXPECT_TRUE(fs::exists(dir.File("backup/img/logo.png")));

    // Copying into the project's own folder is refused.
    request.destination = site;
    EXPECT_FALSE(CVQExportJob::Run(doc, request));
    EXPECT_EQ(user.messages,
              std::vector<std::string>{"You cannot copy the project to its original location."});
}

} // namespace
