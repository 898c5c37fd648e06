// The languages offered for choice and where the chosen file is found.
#include "desktop/model/language_list.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Writes one byte so the file exists; the parent folders are made first because the temporary
// directory starts empty.
void Touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

// English always comes first, with no file; then come the data folder's languages, then the user
// folder's, each named from its file with the extension dropped in any case and the first letter
// capitalized; notes.txt, a file named just "wlg" and a folder named folder.wlg are not listed.
TEST(LanguageListTest, EnglishThenEachFolderByName) {
    CVQTempDir dir;
    const std::string data = dir.File("data");
    const std::string user = dir.File("user");
    for (const char* name : {"german.wlg", "français.WLG", "notes.txt", "wlg"})
        Touch(data + "/" + name);
    std::filesystem::create_directories(data + "/folder.wlg");
    // German already comes from the data folder as german.wlg, so GERMAN.wlg, differing only in
    // case, is left out.
    Touch(user + "/GERMAN.wlg"); // the data folder's own comes first
    Touch(user + "/dutch.wlg");

    const std::vector<CVQLanguageChoice> list = vq::LanguageList(data, user, "English");
    std::vector<std::pair<std::string, std::string>> shown;
    for (const CVQLanguageChoice& choice : list)
        shown.emplace_back(choice.name, choice.file);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"English", ""},
                                                                       {"Fran\xC3\xA7"
                                                                        "ais",
                                                                        "fran\xC3\xA7"
                                                                        "ais.WLG"},
                                                                       {"German", "german.wlg"},
                                                                       {"Dutch", "dutch.wlg"}}));
    // When neither folder exists the list still holds English alone.
    EXPECT_EQ(vq::LanguageList(dir.File("none"), dir.File("none2"), "English").size(), 1u);
}

TEST(LanguageListTest, FindsTheChosenFile) {
    CVQTempDir dir;
    const std::string data = dir.File("data");
    const std::string user = dir.File("user");
    Touch(data + "/german.wlg");
    Touch(user + "/dutch.wlg");
    Touch(dir.File("outside.wlg"));
    EXPECT_EQ(vq::LanguageFilePath("german.wlg", data, user), data + "/german.wlg");
    // The name is matched without case, but the path returned has the file's name as it is on
    // disk.
    EXPECT_EQ(vq::LanguageFilePath("German.WLG", data, user), data + "/german.wlg");
    // A name missing from the data folder is looked up in the user folder.
    EXPECT_EQ(vq::LanguageFilePath("dutch.wlg", data, user), user + "/dutch.wlg");
    // An empty name, a relative path that leaves the folders, an absolute path, ".." and a file
    // that does not exist all give an empty path, so only files directly inside the two folders
    // are ever returned.
    for (const char* name : {"", "../outside.wlg", "/etc/passwd", "..", "missing.wlg"})
        EXPECT_EQ(vq::LanguageFilePath(name, data, user), "") << name;
}

} // namespace
