/*
 * Builds a saved project inside a temporary "My Downloads/News" folder. The constructor sets up
 * the project with backups on and the recording user as observer. AddStored writes a file to disk,
 * hangs a downloaded file node for it under the root and remembers its bytes; tests call it before
 * SaveProject so that the saved project lists those files. Snapshot reads back every regular file
 * below the temporary folder.
 */
#include "tests/export/export_fixture.h"

#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

CVQExportFixture::CVQExportFixture()
    : site(dir.File("My Downloads/News") + "/"), projectPath(site + "News.vqp") {
    options.backupProject = true;
    doc.SetObserver(&user);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& s) {
        s.title = "News";
        s.projectDir = site;
        s.startUrl = {"http://news.test/"};
    });
    doc.UseSaveDirectory(site);
    doc.Tree().CreateRoot("News");
}

void CVQExportFixture::AddStored(const std::string& relative, const std::string& bytes) {
    const std::string path = site + relative;
    // Parent folders are made first, so relative names may hold subfolders such as "img/logo.png".
    fs::create_directories(fs::path(path).parent_path());
    vq::test::WriteFile(path, bytes);
    CVQNodeInit init;
    init.kind = kNodeFile;
    init.status = kStatusDownloaded;
    const std::string address = "http://news.test/" + relative;
    init.address = address;
    init.title = relative;
    init.localPath = path;
    doc.Tree().AddNode(doc.Tree().Root(), init);
    stored[path] = bytes;
}

void CVQExportFixture::SaveProject() {
    ASSERT_TRUE(doc.Save(projectPath));
    // A second save leaves the first as the backup copy.
    ASSERT_TRUE(doc.Save(projectPath));
    // The log gets a line after both saves, so the folder copy finds a News.log beside the
    // project.
    doc.Log().Text("Download is Completed");
}

std::map<std::string, std::string> CVQExportFixture::Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(dir.Path()).string()] =
                vq::test::ReadFile(entry.path().string());
    return files;
}
