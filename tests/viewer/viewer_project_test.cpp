// Finding, opening and deleting copied projects on a device folder.
#include "platform/device_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/contents_fixture.h"
#include "viewer/project_search.h"
#include "viewer/viewer_project.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Titles in the order the search returned them.
std::vector<std::string> Titles(const std::vector<CVQProjectEntry>& entries) {
    std::vector<std::string> titles;
    for (const CVQProjectEntry& entry : entries)
        titles.push_back(entry.title);
    return titles;
}

// Cards are made in the order "Storage Card", "SD 2", yet the volumes come back as the device's
// own store first and then the marked folders by name. A marked card without a documents folder
// still counts as a volume.
TEST(ProjectSearch, DeviceStoreFirstThenEveryStorageCard) {
    const CVQTempDir dir;
    const CVQDeviceFolder device(dir.Path());
    for (const char* card : {"Storage Card", "SD 2"})
        WriteFile(dir.File(card) + "/.storage-card", "");
    WriteProject(device.DocumentsFolder(""), "News", "Daily News");
    // Lies two folders deep, so the search has to descend into subfolders to find it.
    WriteProject(device.DocumentsFolder("") + "/Downloads/deep", "Deep", "Deep Site");
    WriteProject(device.DocumentsFolder("SD 2"), "Second", "On the second card");
    WriteProject(device.DocumentsFolder("Storage Card"), "First", "On the first card");
    // Not found: another case of the extension, a folder without the card mark, a file that is
    // no contents file, a card without a documents folder.
    WriteProject(device.DocumentsFolder(""), "Upper", "Upper");
    fs::rename(device.DocumentsFolder("") + "/Upper.vqx",
               device.DocumentsFolder("") + "/Upper.VQX");
    WriteProject(dir.File("Unmarked/My Documents"), "Hidden", "Hidden");
    WriteFile(device.DocumentsFolder("") + "/junk.vqx", "not a contents file");
    WriteFile(dir.File("Empty Card/.storage-card"), "");

    // The unmarked folder is not a volume, even though it holds a documents folder with a project.
    const std::vector<std::string> volumes = ProjectVolumes(&device);
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[0], dir.File("My Documents"));
    EXPECT_EQ(volumes[1], dir.File("Empty Card/My Documents"));
    EXPECT_EQ(volumes[2], dir.File("SD 2/My Documents"));
    EXPECT_EQ(volumes[3], dir.File("Storage Card/My Documents"));

    // Four projects are found: News, Deep, Second and First. Upper.VQX, junk.vqx and the project
    // in the unmarked folder are all left out.
    std::vector<CVQProjectEntry> found = SearchProjects(volumes);
    ASSERT_EQ(found.size(), 4u);
    // The device's own store comes first; inside it the file system's order decides.
    std::vector<std::string> store = Titles({found.begin(), found.begin() + 2});
    std::sort(store.begin(), store.end());
    EXPECT_EQ(store, (std::vector<std::string>{"Daily News", "Deep Site"}));
    EXPECT_EQ(found[2].title, "On the second card");
    EXPECT_EQ(found[2].path, dir.File("SD 2/My Documents/Second.vqx"));
    EXPECT_EQ(found[3].title, "On the first card");
}

// A folder that does not exist and a folder with no contents files both give nothing, without
// failing.
TEST(ProjectSearch, EmptyOrMissingFoldersFindNothing) {
    const CVQTempDir dir;
    EXPECT_TRUE(SearchProjects({dir.File("missing"), dir.Path()}).empty());
}

// Numeric references become text only in decimal form with a closing semicolon and a value that is
// neither zero nor too long. The hex form, zero, a missing semicolon, a bare "&#" and an overlong
// number stay as written. A value above the code point range and a surrogate each become the same
// three-byte sequence. A literal blank stays, while "&#9;" and a leading "&#32;" leave no trace.
TEST(ProjectSearch, TitleReferences) {
    struct Case {
        const char* title;
        const char* shown;
    };
    const Case cases[] = {
        {"Caf&#233; &#9;News", "Caf\xc3\xa9 News"},
        {"&#x41;BC", "&#x41;BC"},
        {"a&#0;b", "a&#0;b"},
        {"a&#65b", "a&#65b"},
        {"&#65;&#66;", "AB"},
        {"&#32;x&#33;", "x!"},
        {"&#", "&#"},
        {"&#99999999999999;", "&#99999999999999;"},
        {"&#1114112;&#55296;", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"&#128512;", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeTitleReferences(c.title), c.shown) << c.title;
}

// Members are set up in declaration order, so m_documents and m_path can use m_dir. The trash goes
// under the test's own folder through XDG_DATA_HOME.
class ViewerProject : public ::testing::Test {
protected:
    ViewerProject() { ::setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1); }
    ~ViewerProject() override { ::unsetenv("XDG_DATA_HOME"); }

    CVQTempDir m_dir;
    std::string m_documents = m_dir.File("My Documents");
    std::string m_path = WriteProject(m_documents, "News", "Daily News");
    CVQViewerProject m_project;
};

// The six records become a tree: the root's children are 1, 4 and 5, and record 2 lies at depth 2.
// TargetOf tells a node with a file apart from a record without one and from an index outside the
// list.
TEST_F(ViewerProject, OpensIntoATreeAndResolvesNodesToFiles) {
    ASSERT_TRUE(m_project.Open(m_path));
    ASSERT_EQ(m_project.Items().size(), 6u);
    const std::vector<CVQContentsItem>& items = m_project.Items();
    EXPECT_EQ(items[0].children, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(items[1].children, (std::vector<int>{2, 3}));
    EXPECT_EQ(items[2].depth, 2);

    std::string file;
    // The root stands for its first child.
    EXPECT_EQ(m_project.TargetOf(0, file), VQNodeTarget::File);
    EXPECT_EQ(file, m_documents + "/News/index.html");
    EXPECT_EQ(m_project.TargetOf(2, file), VQNodeTarget::File);
    EXPECT_EQ(file, m_documents + "/News/a b.html");
    EXPECT_EQ(m_project.TargetOf(4, file), VQNodeTarget::NoFile);
    EXPECT_EQ(m_project.TargetOf(99, file), VQNodeTarget::Nothing);

    // Close empties the item list as well as the loaded state.
    m_project.Close();
    EXPECT_FALSE(m_project.IsLoaded());
    EXPECT_TRUE(m_project.Items().empty());
}

// A root without children has nothing to stand for. The second file's header text ends in "v1.1"
// while WriteContentsFile writes "v1.0", so opening it fails. That failed open also drops the
// project loaded just before it.
TEST_F(ViewerProject, ARootWithoutChildrenOpensNothingAndAFailedOpenLoadsNothing) {
    const std::string lonely = m_dir.File("lonely.vqx");
    WriteContentsFile(lonely, {{1, 0, 0, "Lonely", "", -1}});
    ASSERT_TRUE(m_project.Open(lonely));
    std::string file;
    EXPECT_EQ(m_project.TargetOf(0, file), VQNodeTarget::Nothing);

    WriteFile(m_dir.File("bad.vqx"), std::string("\x1c\0\0\0Velloquin Contents File v1.1", 32));
    EXPECT_FALSE(m_project.Open(m_dir.File("bad.vqx")));
    EXPECT_FALSE(m_project.IsLoaded());
    EXPECT_TRUE(m_project.Items().empty());
}

// Local paths that climb out with "..", start at the root, or name a drive all resolve to NoFile.
TEST_F(ViewerProject, PathsThatLeaveTheFolderNameNoFile) {
    WriteContentsFile(m_dir.File("My Documents/Evil.vqx"),
                      {{1, 0, 0, "Evil", "", -1},
                       {2, 1, 2, "Up", "..\\..\\secret.html", 0},
                       {2, 1, 2, "Absolute", "\\etc\\passwd", 0},
                       {2, 1, 2, "Drive", "C:\\x.html", 0}});
    ASSERT_TRUE(m_project.Open(m_dir.File("My Documents/Evil.vqx")));
    std::string file;
    for (int record = 1; record <= 3; ++record)
        EXPECT_EQ(m_project.TargetOf(record, file), VQNodeTarget::NoFile) << record;
}

// stray.txt keeps docs alive while img, emptied, goes. The project in Other is untouched. Only
// three of the moved files are checked in the trash.
TEST_F(ViewerProject, DeleteRemovesNamedFilesEmptyFoldersAndTheContentsFile) {
    WriteFile(m_documents + "/News/docs/stray.txt", "not named by any record");
    WriteFile(m_documents + "/Other/keep.html", "another project's file");
    ASSERT_TRUE(m_project.Open(m_path));
    m_project.DeleteFiles();

    EXPECT_FALSE(fs::exists(m_path));
    EXPECT_FALSE(fs::exists(m_documents + "/News/index.html"));
    EXPECT_FALSE(fs::exists(m_documents + "/News/a b.html"));
    EXPECT_FALSE(fs::exists(m_documents + "/News/img")); // emptied, removed
    EXPECT_FALSE(fs::exists(m_documents + "/News/docs/guide.html"));
    EXPECT_TRUE(fs::exists(m_documents + "/News/docs/stray.txt"));
    EXPECT_TRUE(fs::exists(m_documents + "/Other/keep.html"));
    // In the trash, each with the record of where it was, for a file manager to put back.
    for (const char* name : {"News.vqx", "index.html", "guide.html"}) {
        EXPECT_TRUE(fs::is_regular_file(m_dir.File("data/Trash/files/") + name)) << name;
        EXPECT_TRUE(fs::is_regular_file(m_dir.File("data/Trash/info/") + name + ".trashinfo"))
            << name;
    }
}

// docs is replaced by a link to a folder outside the project. The guide reached through that link
// survives, while the project's own files and its contents file are still deleted.
TEST_F(ViewerProject, DeleteNeverFollowsALinkOutOfTheFolder) {
    const std::string outside = m_dir.File("outside");
    WriteFile(outside + "/guide.html", "must stay");
    fs::remove_all(m_documents + "/News/docs");
    fs::create_directory_symlink(outside, m_documents + "/News/docs");
    ASSERT_TRUE(m_project.Open(m_path));
    m_project.DeleteFiles();
    EXPECT_TRUE(fs::exists(outside + "/guide.html"));
    EXPECT_FALSE(fs::exists(m_documents + "/News/index.html"));
    EXPECT_FALSE(fs::exists(m_path));
}

// Each row is kind, group, status, depth and the expected normal and selected images. Only kind 2,
// group 1, status 2 gets a selected image that differs from the normal one, and for it the depth
// picks the pair.
TEST(NodeImages, ByKindGroupStatusAndDepth) {
    struct Case {
        int kind, group, status, depth, normal, selected;
    };
    const Case cases[] = {
        {1, 1, 2, 0, 0, 0},    {2, 1, 2, 1, 3, 4},    {2, 1, 2, 2, 5, 6},     {2, 1, 2, 3, 1, 2},
        {2, 1, 3, 1, 7, 7},    {2, 32, 2, 1, 14, 14}, {2, 32, 0, 1, 15, 15},  {2, 64, 2, 1, 0, 0},
        {3, 2, 2, 1, 8, 8},    {3, 2, 5, 1, 9, 9},    {3, 8, 2, 1, 10, 10},   {3, 16, 0, 1, 13, 13},
        {3, 128, 2, 1, 3, 3},  {3, 128, 0, 1, 7, 7},  {3, 256, 2, 1, 16, 16}, {3, 0, 0, 1, 19, 19},
        {3, 64, 2, 1, 18, 18},
    };
    for (const Case& c : cases) {
        CVQContentsRecord record;
        record.kind = static_cast<std::uint8_t>(c.kind);
        record.group = static_cast<std::uint16_t>(c.group);
        record.status = static_cast<std::uint8_t>(c.status);
        const CVQNodeImages images = NodeImages(record, c.depth);
        EXPECT_EQ(images.normal, c.normal) << c.kind << "/" << c.group << "/" << c.status;
        EXPECT_EQ(images.selected, c.selected) << c.kind << "/" << c.group << "/" << c.status;
    }
}

} // namespace
