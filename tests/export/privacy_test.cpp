// Privacy encryption: closing packs the project and its files, opening brings back every byte,
// and no failure on the way loses a file.
#include "core/export/privacy.h"
#include "core/project/project_file.h"
#include "core/resources/string_table.h"
#include "platform/zip_archive.h"
#include "tests/export/export_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// The fixture stores three files: a 70000-byte pseudo-random image and a name holding a space and
// a "%41" sequence, which must come back unchanged. It turns on both kinds of encryption with a
// password, saves, and keeps a snapshot as the plain state that later checks compare against.
struct Privacy : ::testing::Test, CVQExportFixture {
    Privacy() {
        AddStored("index.htm", "<html>front page</html>");
        AddStored("img/logo.gif", vq::test::PseudoRandomBytes(70000, 1));
        AddStored("a b/%41.htm", "odd name");
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.encryptProjectFiles = 1;
            s.encryptDownloadedFiles = 1;
            s.privacyPassword = "open sesame";
        });
        SaveProject();
        plain = Snapshot();
    }

    // A fresh open of the project, with the user's answers to the password question.
    struct Reopened {
        explicit Reopened(CVQExportFixture& f, std::deque<std::optional<std::string>> answers)
            : doc(f.options), privacy([this] { return user.NextPassword(); }) {
            user.passwords = std::move(answers);
            doc.SetObserver(&user);
            // The answers and the observer are in place before Install, so any question asked
            // later finds them.
            privacy.Install(doc);
        }
        // The fake user records how often it was asked and every message shown.
        CVQExportUser user;
        CVQDoc doc;
        CVQPrivacy privacy;
    };

    // The fixture's own privacy object draws its passwords from the fixture's user.
    CVQPrivacy privacy{[this] { return user.NextPassword(); }};
    // Maps each file under the project to its bytes, as Snapshot returns it.
    std::map<std::string, std::string> plain;
};

TEST_F(Privacy, CloseThenOpenBringsBackEveryByteUnderItsName) {
    // The image's modification time is read before closing so that it can be compared after
    // reopening.
    struct stat before {};
    ::stat((site + "img/logo.gif").c_str(), &before);
    ASSERT_TRUE(privacy.EncryptOnClose(doc));
    // "PK" opens every ZIP local header, so this shows the project file itself was packed.
    EXPECT_EQ(ReadFile(projectPath).substr(0, 2), "PK");
    EXPECT_TRUE(fs::exists(site + "News.vqz"));
    for (const auto& [path, bytes] : stored)
        EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(site + "News.log"));
    EXPECT_FALSE(fs::exists(site + "News.vqb")) << "the backup copy is a plain copy of the project";
    // Even the now-empty img folder is gone after closing.
    EXPECT_FALSE(fs::exists(site + "img"));
    EXPECT_TRUE(user.messages.empty());
    // The project file is not packed a second time.
    const std::string packed = ReadFile(projectPath);
    ASSERT_TRUE(privacy.EncryptProjectFile(doc));
    EXPECT_EQ(ReadFile(projectPath), packed);

    Reopened opened(*this, {"open sesame"});
    ASSERT_TRUE(opened.doc.Load(projectPath));
    // One question at open is enough to unlock both the project and the files.
    EXPECT_EQ(opened.user.asked, 1);
    EXPECT_TRUE(opened.user.messages.empty());
    EXPECT_EQ(opened.doc.Settings()->privacyPassword, "open sesame");
    EXPECT_EQ(Snapshot(), plain);
    struct stat after {};
    ::stat((site + "img/logo.gif").c_str(), &after);
    // Unpacking restores each file's modification time, not only its bytes.
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(opened.doc.Tree().NodeCount(), doc.Tree().NodeCount());
}

TEST_F(Privacy, AWrongOrCancelledPasswordChangesNothingOnDisk) {
    ASSERT_TRUE(privacy.EncryptOnClose(doc));
    const auto encrypted = Snapshot();
    struct Case {
        std::optional<std::string> answer;
        std::string message;
    };
    // A wrong answer yields the failure line followed by the wrong-password line. A cancelled
    // question yields only the not-decrypted message.
    const Case cases[] = {
        {"guess", VQText(IDS_FAILED_DECRYPT_PROJECT) + "\n" + VQText(IDS_WRONG_PASSWORD)},
        {std::nullopt, VQText(IDS_PROJECT_NOT_DECRYPTED)},
    };
    for (const Case& c : cases) {
        Reopened opened(*this, {c.answer});
        EXPECT_FALSE(opened.doc.Load(projectPath));
        ASSERT_FALSE(opened.user.messages.empty());
        EXPECT_EQ(opened.user.messages.front(), c.message);
        // Both failures leave every file on disk byte for byte as the close left them.
        EXPECT_EQ(Snapshot(), encrypted);
    }
    // Only the downloaded files are wrongly unlocked: the project opens, the archive stays.
    Reopened first(*this, {"open sesame"});
    ASSERT_TRUE(first.doc.Load(projectPath));
    // Turning project-file encryption off and closing again leaves only the downloaded files in an
    // archive.
    first.doc.EditSettings([&](CVQPrjSettings& s) { s.encryptProjectFiles = 0; });
    ASSERT_TRUE(first.doc.Save());
    ASSERT_TRUE(first.privacy.EncryptOnClose(first.doc));
    const auto onlyFiles = Snapshot();
    Reopened wrong(*this, {"guess"});
    // Load still succeeds because the project file is plain. Only the archive stays shut.
    EXPECT_TRUE(wrong.doc.Load(projectPath));
    EXPECT_EQ(wrong.user.messages, std::vector<std::string>{VQText(IDS_FAILED_DECRYPT_DOWNLOADED) +
                                                            "\n" + VQText(IDS_WRONG_PASSWORD)});
    EXPECT_EQ(Snapshot(), onlyFiles);
}

// Cancelling the password of the downloaded files and closing again must not replace the
// archive by one without them.
TEST_F(Privacy, AnArchiveNeverUnpackedKeepsItsFilesWhenTheProjectClosesAgain) {
    // Only the downloaded files are packed in this test.
    doc.EditSettings([&](CVQPrjSettings& s) { s.encryptProjectFiles = 0; });
    ASSERT_TRUE(doc.Save());
    ASSERT_TRUE(privacy.EncryptOnClose(doc));
    // The expected state follows the close: the backup is gone and the project file holds what the
    // last save wrote.
    plain = [&] {
        auto files = plain;
        files.erase("My Downloads/News/News.vqb");
        files["My Downloads/News/News.vqp"] = ReadFile(projectPath);
        return files;
    }();
    {
        // The first answer cancels at load. The second is kept for the question that closing is
        // expected to ask.
        Reopened cancelled(*this, {std::nullopt, "open sesame"});
        ASSERT_TRUE(cancelled.doc.Load(projectPath));
        EXPECT_EQ(cancelled.user.messages,
                  std::vector<std::string>{VQText(IDS_DOWNLOADED_NOT_DECRYPTED)});
        // One file comes back by other means before the project closes.
        WriteFile(site + "index.htm", "<html>front page</html>");
        ASSERT_TRUE(cancelled.privacy.EncryptOnClose(cancelled.doc));
        EXPECT_EQ(cancelled.user.asked, 2) << "closing asks for the password it needs";
    }
    Reopened opened(*this, {"open sesame"});
    ASSERT_TRUE(opened.doc.Load(projectPath));
    auto now = Snapshot();
    // The backup and the log change with each open and close, so they are left out of the
    // comparison.
    now.erase("My Downloads/News/News.vqb");
    now.erase("My Downloads/News/News.log");
    plain.erase("My Downloads/News/News.log");
    EXPECT_EQ(now, plain);
}

TEST_F(Privacy, AFullDiskKeepsTheOriginals) {
    // Big enough that the archive cannot be written under the limit below.
    AddStored("big.bin", vq::test::PseudoRandomBytes(3 << 20, 2));
    SaveProject();
    plain = Snapshot();
    bool encrypted = true;
    {
        // The limit ends with this block, so the checks below run without it.
        const CVQFileSizeLimit fullDisk(1 << 20);
        encrypted = privacy.EncryptOnClose(doc);
    }
    EXPECT_FALSE(encrypted);
    // The message names the folder that holds the archive, without a trailing separator.
    const std::string folder = fs::path(site + "News.vqz").parent_path().string();
    EXPECT_EQ(user.messages,
              std::vector<std::string>{VQText(IDS_FAILED_ENCRYPT_DOWNLOADED) +
                                       "\nThe disk that holds '" + folder + "' is full."});
    // The project file was packed (its archive is small); every downloaded file is still there.
    auto now = Snapshot();
    EXPECT_EQ(now["My Downloads/News/News.vqp"].substr(0, 2), "PK");
    for (const auto& [path, bytes] : stored)
        EXPECT_EQ(ReadFile(path), bytes) << path;
    EXPECT_FALSE(fs::exists(site + "News.vqz"));
    // A failed write leaves neither the archive nor its ".vqpart" file behind.
    EXPECT_FALSE(fs::exists(site + "News.vqz.vqpart"));
}

TEST_F(Privacy, EntriesThatAreNotFilesOfTheProjectStayInTheArchive) {
    doc.EditSettings([&](CVQPrjSettings& s) { s.encryptProjectFiles = 0; });
    ASSERT_TRUE(doc.Save());
    ASSERT_TRUE(privacy.EncryptOnClose(doc));
    // Someone adds entries to the archive: names that climb out, and a file the tree lacks.
    int error = 0;
    zip_t* zip = zip_open((site + "News.vqz").c_str(), 0, &error);
    ASSERT_NE(zip, nullptr);
    const std::string evil = "evil";
    // The first name climbs out of any folder. The second is the absolute path of a file beside
    // the project with its leading "/" dropped.
    for (const std::string& name :
         {std::string("../../../../../../tmp/vq-evil.txt"), (site + "planted.htm").substr(1)})
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, evil.data(), evil.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);

    Reopened opened(*this, {"open sesame"});
    ASSERT_TRUE(opened.doc.Load(projectPath));
    // The message names the entries left in the archive, not only the log inside it.
    ASSERT_EQ(opened.user.messages.size(), 1u);
    EXPECT_THAT(opened.user.messages[0],
                StartsWith(VQText(IDS_FAILED_DECRYPT_DOWNLOADED) + "\n3 of the 5 files in '"));
    EXPECT_THAT(opened.user.messages[0],
                HasSubstr("planted.htm (no file of this project is stored under that name)"));
    // Neither added entry may be written out, inside or outside the site.
    EXPECT_FALSE(fs::exists(site + "planted.htm"));
    EXPECT_FALSE(fs::exists("/tmp/vq-evil.txt"));
    EXPECT_TRUE(fs::exists(site + "News.vqz"));
    for (const auto& [path, bytes] : stored)
        EXPECT_EQ(ReadFile(path), bytes) << path;
    const std::string log = ReadFile(site + "News.log");
    // The log gives the reason each entry was kept back.
    EXPECT_NE(log.find("planted.htm' is not a file of this project"), std::string::npos) << log;
}

TEST_F(Privacy, NoPasswordMeansNothingIsPacked) {
    doc.EditSettings([](CVQPrjSettings& s) { s.privacyPassword.clear(); });
    // Both questions, presumably one for each kind of encryption, are answered with a cancel.
    user.passwords = {std::nullopt, std::nullopt};
    // With no password set and both questions cancelled, closing reports failure and packs
    // nothing.
    EXPECT_FALSE(privacy.EncryptOnClose(doc));
    EXPECT_EQ(Snapshot(), plain);
    EXPECT_EQ(user.asked, 2);
}

// Each check returns 0 when the input passes, or else the id of the message to show.
TEST(PrivacyPasswords, TheChecksOfThePrivacyPageAndTheZipPage) {
    struct Case {
        const char* password;
        const char* confirmation;
        const char* current;
        int expected;
    };
    // An unchanged password needs no confirmation. A new one does, and its confirmation is
    // compared case by case, so "New" does not confirm "new".
    const Case cases[] = {
        {"", "", "", IDS_NEED_PASSWORD},
        {"old", "", "old", 0},
        {"new", "", "old", IDS_NEED_CONFIRM_PASSWORD},
        {"new", "New", "old", IDS_FAILED_CONFIRM_PASSWORD},
        {"new", "new", "old", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vq::CheckPrivacyPassword(c.password, c.confirmation, c.current), c.expected)
            << c.password << "/" << c.confirmation;
    EXPECT_EQ(vq::CheckZipPassword("Zip", "zip"), IDS_FAILED_CONFIRM_PASSWORD);
    // Two empty strings pass the zip check, because a zip may have no password.
    EXPECT_EQ(vq::CheckZipPassword("", ""), 0);
    EXPECT_TRUE(vq::PasswordIsAscii("plain ~ text"));
    // Any byte above 0x7F makes a password fail the ASCII check.
    EXPECT_FALSE(vq::PasswordIsAscii("caf\xc3\xa9"));
}

} // namespace
