// export-zip, encrypt and decrypt run as the user runs them, and killed in the middle.
#include "desktop/export/privacy.h"
#include "desktop/project/doc.h"
#include "desktop/project/project_file.h"
#include "platform/zip_archive.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

struct PrivacyCommands : CliTest {
    // A downloaded project of count files below "copy/", saved as News.vqp beside them.
    void MakeProject(int count, std::size_t size) {
        CVQProgramOptions options;
        CVQDoc doc(options);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.title = "News";
            s.projectDir = Path("copy/");
        });
        doc.UseSaveDirectory(Path("copy/"));
        CVQDocTree& tree = doc.Tree();
        tree.SetTitle(tree.Root(), "News");
        for (int i = 0; i < count; ++i) {
            const std::string relative =
                "section" + std::to_string(i % 20) + "/page" + std::to_string(i) + ".htm";
            const std::string path = Path("copy/" + relative);
            fs::create_directories(fs::path(path).parent_path());
            const std::string bytes = vq::test::PseudoRandomBytes(size + i % 97, i);
            WriteFile(path, bytes);
            files[path] = bytes;
            CVQNodeInit init;
            init.status = kStatusDownloaded;
            init.group = 1;
            const std::string address = "http://news.test/" + relative;
            init.address = address;
            init.localPath = path;
            tree.AddNode(tree.Root(), init);
        }
        ASSERT_TRUE(doc.Save(project));
        WriteFile(Path("pw"), "correct horse\n");
        WriteFile(Path("wrong"), "battery staple\n");
    }

    CVQCliResult RunWithStdin(std::vector<std::string> args, const std::string& stdinFile) {
        auto child = Cli(std::move(args));
        child->SetStdinFile(stdinFile);
        CVQCliResult r;
        r.code = child->Run();
        r.out = child->Stdout();
        r.err = child->Stderr();
        return r;
    }

    // Every file either in its place, whole, or in a complete archive that the password opens;
    // the project file either plain or an archive that the password opens.
    void ExpectNothingLost(const std::string& when) {
        SCOPED_TRACE(when);
        if (CVQProjectFile::IsEncrypted(project)) {
            CZipArchive archive;
            ASSERT_TRUE(archive.Open(project, CZipArchive::kOpenExisting));
            archive.SetPassword("correct horse");
            EXPECT_TRUE(archive.TestFile(0));
        } else {
            EXPECT_TRUE(CVQProjectFile::IsProjectFile(project));
        }
        CZipArchive archive;
        const bool packed = fs::exists(Path("News.vqz")) &&
                            archive.Open(Path("News.vqz"), CZipArchive::kOpenExisting);
        archive.SetPassword("correct horse");
        int inArchive = 0;
        for (const auto& [path, bytes] : files) {
            if (fs::exists(path)) {
                EXPECT_TRUE(ReadFile(path) == bytes) << path;
                continue;
            }
            ASSERT_TRUE(packed) << path << " is neither on disk nor in an archive";
            const int index = archive.FindFile(path.substr(1), true);
            ASSERT_GE(index, 0) << path;
            EXPECT_TRUE(archive.TestFile(index)) << path;
            ++inArchive;
        }
        std::cout << when << ": " << inArchive << " of " << files.size()
                  << " files packed, project "
                  << (CVQProjectFile::IsEncrypted(project) ? "encrypted" : "plain") << '\n';
    }

    std::string project = Path("News.vqp");
    std::map<std::string, std::string> files;
};

TEST_F(PrivacyCommands, EncryptThenOpenThenDecryptBringsBackEveryByte) {
    MakeProject(30, 3000);
    const CVQCliResult encrypted = Run({"encrypt", "News.vqp", "--password-file", "pw"});
    ASSERT_EQ(encrypted.code, 0) << encrypted.err;
    EXPECT_EQ(ReadFile(project).substr(0, 2), "PK");
    EXPECT_TRUE(fs::exists(Path("News.vqz")));
    for (const auto& [path, bytes] : files)
        EXPECT_FALSE(fs::exists(path)) << path;

    // Any command opens it with the password from standard input and encrypts it again after.
    const CVQCliResult tree = RunWithStdin({"tree", "News.vqp"}, Path("pw"));
    ASSERT_EQ(tree.code, 0) << tree.err;
    EXPECT_THAT(tree.out, HasSubstr("http://news.test/section3/page3.htm  [Downloaded]"));
    EXPECT_EQ(ReadFile(project).substr(0, 2), "PK");
    EXPECT_FALSE(fs::exists(files.begin()->first));

    const CVQCliResult decrypted = Run({"decrypt", "News.vqp", "--password-file", "-"});
    EXPECT_NE(decrypted.code, 0) << "standard input is empty";
    EXPECT_THAT(decrypted.err, HasSubstr("No password was given"));
    const CVQCliResult done =
        RunWithStdin({"decrypt", "News.vqp", "--password-file", "-"}, Path("pw"));
    ASSERT_EQ(done.code, 0) << done.err;
    for (const auto& [path, bytes] : files)
        EXPECT_EQ(ReadFile(path), bytes) << path;
    EXPECT_FALSE(fs::exists(Path("News.vqz")));
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    ASSERT_TRUE(doc.Load(project));
    EXPECT_EQ(doc.Settings()->encryptProjectFiles, 0);
    EXPECT_EQ(doc.Settings()->encryptDownloadedFiles, 0);
}

TEST_F(PrivacyCommands, AWrongPasswordIsSaidAndChangesNothing) {
    MakeProject(10, 1000);
    ASSERT_EQ(Run({"encrypt", "News.vqp", "--password-file", "pw"}).code, 0);
    const std::string packed = ReadFile(project);
    const std::string archive = ReadFile(Path("News.vqz"));
    const CVQCliResult r = Run({"decrypt", "News.vqp", "--password-file", "wrong"});
    EXPECT_NE(r.code, 0);
    EXPECT_THAT(r.err, HasSubstr("Failed to Decrypt Project files.\nThe password is not correct."));
    EXPECT_EQ(ReadFile(project), packed);
    EXPECT_EQ(ReadFile(Path("News.vqz")), archive);
    EXPECT_FALSE(fs::exists(files.begin()->first));
}

TEST_F(PrivacyCommands, ExportZipWithAndWithoutPassword) {
    MakeProject(5, 500);
    const CVQCliResult plain = Run({"export-zip", "News.vqp", "out/News.zip"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_THAT(plain.out, HasSubstr("Wrote the ZIP archive"));
    EXPECT_EQ(std::system(("unzip -tq '" + Path("out/News.zip") + "' >/dev/null").c_str()), 0);

    const CVQCliResult locked = Run(
        {"export-zip", "News.vqp", "locked.zip", "--password-file", "pw", "--no-project-files"});
    ASSERT_EQ(locked.code, 0) << locked.err;
    EXPECT_THAT(locked.out, HasSubstr("its entries need the password"));
    CZipArchive archive;
    ASSERT_TRUE(archive.Open(Path("locked.zip"), CZipArchive::kOpenExisting));
    CZipFileHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, 0));
    EXPECT_TRUE(header.IsEncrypted());
    EXPECT_EQ(archive.GetNoEntries(), 5);
    EXPECT_EQ(archive.FindFile("News.vqp"), -1);
    archive.SetPassword("correct horse");
    EXPECT_TRUE(archive.TestFile(archive.FindFile("section1/page1.htm")));
}

// kill -9 at random moments of real runs: after each, every file is in its place or in a
// complete archive, and a last decryption brings back every byte.
TEST_F(PrivacyCommands, KilledAtRandomMomentsLosesNothing) {
    MakeProject(2000, 4000);
    std::mt19937 random(20261213);
    auto timed = [&](std::vector<std::string> args) {
        const auto start = std::chrono::steady_clock::now();
        const CVQCliResult r = Run(std::move(args));
        EXPECT_EQ(r.code, 0) << r.err;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    };
    // The length of a whole run of each, for the moments of the kills.
    const auto encryptTime = timed({"encrypt", "News.vqp", "--password-file", "pw"});
    const auto decryptTime = timed({"decrypt", "News.vqp", "--password-file", "pw"});
    ExpectNothingLost("after a whole round");

    // Each round kills an encryption that starts where the last killed decryption left off,
    // then, from a complete encryption, kills a decryption.
    auto killAt = [&](const char* command, std::chrono::milliseconds whole) {
        const auto delay = std::chrono::milliseconds(
            std::uniform_int_distribution<long>(0, whole.count() * 11 / 10)(random));
        auto child = Cli({command, "News.vqp", "--password-file", "pw"});
        ASSERT_TRUE(child->Start());
        std::this_thread::sleep_for(delay);
        child->Signal(SIGKILL);
        child->Wait();
        ExpectNothingLost(std::string(command) + " killed after " + std::to_string(delay.count()) +
                          " ms");
    };
    for (int round = 0; round < 4 && !HasFailure(); ++round) {
        killAt("encrypt", encryptTime);
        timed({"encrypt", "News.vqp", "--password-file", "pw"});
        killAt("decrypt", decryptTime);
    }
    const CVQCliResult last = Run({"decrypt", "News.vqp", "--password-file", "pw"});
    ASSERT_EQ(last.code, 0) << last.err;
    for (const auto& [path, bytes] : files)
        ASSERT_TRUE(ReadFile(path) == bytes) << path;
    EXPECT_FALSE(fs::exists(Path("News.vqz")));
    for (const auto& entry : fs::recursive_directory_iterator(Path(""))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".vqpart"), std::string::npos) << "a leftover: " << entry.path();
        EXPECT_EQ(name.find(".vqplain"), std::string::npos) << "a leftover: " << entry.path();
    }
}

} // namespace
