// export-zip, encrypt and decrypt run as the user runs them, and killed in the middle.
#include "core/export/privacy.h"
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "core/project/project_lock.h"
#include "platform/zip_archive.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// Each test builds its project with MakeProject, which fills files with every downloaded file's
// path and bytes. The checks then compare against that map, so a test that adds or removes files
// must keep it in step.
struct PrivacyCommands : CliTest {
    // A downloaded project of count files below "copy/", saved as News.vqp beside them.
    void MakeProject(int count, std::size_t size) {
        // The project is built and saved in-process through CVQDoc, so each command under test
        // starts from a project as a finished download leaves it.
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
            // i % 20 spreads the pages over at most 20 section folders; for example i = 23 gives
            // section3/page23.htm.
            const std::string relative =
                "section" + std::to_string(i % 20) + "/page" + std::to_string(i) + ".htm";
            const std::string path = Path("copy/" + relative);
            fs::create_directories(fs::path(path).parent_path());
            // The length varies with i % 97 and the seed is i, so files differ in size and
            // content. No two entries can pass a check by holding each other's bytes.
            const std::string bytes = vq::test::PseudoRandomBytes(size + i % 97, i);
            WriteFile(path, bytes);
            // Every check in this fixture reads its expected bytes from here, keyed by the full
            // path on disk.
            files[path] = bytes;
            CVQNodeInit init;
            // Only nodes marked downloaded count as downloaded files. The decrypt messages count
            // these, for example "30 downloaded files were restored".
            init.status = kStatusDownloaded;
            init.group = 1;
            const std::string address = "http://news.test/" + relative;
            init.address = address;
            init.localPath = path;
            tree.AddNode(tree.Root(), init);
        }
        // project is a default member initializer, so it already holds the path of News.vqp when
        // this runs.
        ASSERT_TRUE(doc.Save(project));
        // The file ends in a line end, yet ExpectNothingLost opens archives with "correct horse"
        // alone. The commands take the first line without its end, as the blank-line case of the
        // password test also shows.
        WriteFile(Path("pw"), "correct horse\n");
        WriteFile(Path("wrong"), "battery staple\n");
    }

    // Runs a command as Run does, but with the given file as its standard input, for commands
    // given "--password-file -".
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
        // Every failure below is labelled with the moment given, for example which command was
        // killed and after how many milliseconds.
        SCOPED_TRACE(when);
        // An encrypted project file is a ZIP archive whose first entry must decompress and check
        // with the password. A torn or half-written archive fails here.
        if (CVQProjectFile::IsEncrypted(project)) {
            CZipArchive archive;
            ASSERT_TRUE(archive.Open(project, CZipArchive::kOpenExisting));
            archive.SetPassword("correct horse");
            EXPECT_TRUE(archive.TestFile(0));
        } else {
            EXPECT_TRUE(CVQProjectFile::IsProjectFile(project));
        }
        // A second archive object is used for News.vqz, apart from the one opened on the project
        // file.
        CZipArchive archive;
        // packed is false when News.vqz is missing or does not open. That is a failure only if
        // some file is also absent from disk.
        const bool packed = fs::exists(Path("News.vqz")) &&
                            archive.Open(Path("News.vqz"), CZipArchive::kOpenExisting);
        archive.SetPassword("correct horse");
        int inArchive = 0;
        for (const auto& [path, bytes] : files) {
            // A file found on disk must be whole. A partly written or partly restored file fails
            // here, not just a missing one.
            if (fs::exists(path)) {
                EXPECT_TRUE(ReadFile(path) == bytes) << path;
                continue;
            }
            // A file may be absent only while the archive holds a complete, password-checked entry
            // for it.
            ASSERT_TRUE(packed) << path << " is neither on disk nor in an archive";
            const int index = archive.FindFile(EntryName(path), true);
            ASSERT_GE(index, 0) << path;
            EXPECT_TRUE(archive.TestFile(index)) << path;
            ++inArchive;
        }
        // Prints how far each killed run got, so a run of the kill test shows which states the
        // kills left.
        std::cout << when << ": " << inArchive << " of " << files.size()
                  << " files packed, project "
                  << (CVQProjectFile::IsEncrypted(project) ? "encrypted" : "plain") << '\n';
    }

    // Downloaded files are stored below the project's folder.
    std::string EntryName(const std::string& path) const { return path.substr(Path("").size()); }

    void ExpectEveryFileBack(const std::string& folder = {}) {
        for (const auto& [path, bytes] : files) {
            // With a folder given, each file is looked for at the same relative path below that
            // folder instead of its original place.
            const std::string moved = folder.empty() ? path : folder + "/" + EntryName(path);
            EXPECT_TRUE(fs::exists(moved) && ReadFile(moved) == bytes) << moved;
        }
    }

    // Computed from Path when the fixture is built. Every test names the project as News.vqp
    // relative to the test folder.
    std::string project = Path("News.vqp");
    // Full path on disk to the exact bytes written there.
    std::map<std::string, std::string> files;
};

// Encryption packs the downloaded files into News.vqz and makes the project file itself a ZIP. The
// files are gone from disk until decrypt brings them back.
TEST_F(PrivacyCommands, EncryptThenOpenThenDecryptBringsBackEveryByte) {
    MakeProject(30, 3000);
    const CVQCliResult encrypted = Run({"encrypt", "News.vqp", "--password-file", "pw"});
    ASSERT_EQ(encrypted.code, 0) << encrypted.err;
    // "PK" is the signature that begins a ZIP local file header, so the project file is now an
    // archive.
    EXPECT_EQ(ReadFile(project).substr(0, 2), "PK");
    EXPECT_TRUE(fs::exists(Path("News.vqz")));
    for (const auto& [path, bytes] : files)
        EXPECT_FALSE(fs::exists(path)) << path;

    // Any command opens it with the password from standard input and encrypts it again after.
    const CVQCliResult tree = RunWithStdin({"tree", "News.vqp"}, Path("pw"));
    ASSERT_EQ(tree.code, 0) << tree.err;
    EXPECT_THAT(tree.out, HasSubstr("http://news.test/section3/page3.htm  [Downloaded]"));
    // After the tree command the project is encrypted again and its files stay packed.
    EXPECT_EQ(ReadFile(project).substr(0, 2), "PK");
    EXPECT_FALSE(fs::exists(files.begin()->first));

    // "-" reads the password from standard input. Run gives none, so decrypt must refuse with a
    // message.
    const CVQCliResult decrypted = Run({"decrypt", "News.vqp", "--password-file", "-"});
    EXPECT_NE(decrypted.code, 0) << "standard input is empty";
    EXPECT_THAT(decrypted.err, HasSubstr("No password was given"));
    const CVQCliResult done =
        RunWithStdin({"decrypt", "News.vqp", "--password-file", "-"}, Path("pw"));
    ASSERT_EQ(done.code, 0) << done.err;
    // 30 matches the count that MakeProject was given.
    EXPECT_THAT(done.out, HasSubstr("is decrypted; 30 downloaded files were restored."));
    for (const auto& [path, bytes] : files)
        EXPECT_EQ(ReadFile(path), bytes) << path;
    EXPECT_FALSE(fs::exists(Path("News.vqz")));
    // Loading the project directly shows that decrypt also cleared both encryption settings it
    // stores.
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    ASSERT_TRUE(doc.Load(project));
    EXPECT_EQ(doc.Settings()->encryptProjectFiles, 0);
    EXPECT_EQ(doc.Settings()->encryptDownloadedFiles, 0);
}

// The project and archive are compared byte for byte, so even a rewrite with equal meaning would
// fail the test.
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

// unzip -tq tests every entry quietly and exits 0 only if all pass. The test needs the unzip tool
// on the PATH.
TEST_F(PrivacyCommands, ExportZipWithAndWithoutPassword) {
    MakeProject(5, 500);
    const CVQCliResult plain = Run({"export-zip", "News.vqp", "out/News.zip"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_THAT(plain.out, HasSubstr("Wrote the ZIP archive"));
    EXPECT_EQ(std::system(("unzip -tq '" + Path("out/News.zip") + "' >/dev/null").c_str()), 0);

    // With --no-project-files the archive holds only the five pages, as the entry count and the
    // absent News.vqp show.
    const CVQCliResult locked = Run(
        {"export-zip", "News.vqp", "locked.zip", "--password-file", "pw", "--no-project-files"});
    ASSERT_EQ(locked.code, 0) << locked.err;
    EXPECT_THAT(locked.out, HasSubstr("its entries need the password"));
    CZipArchive archive;
    ASSERT_TRUE(archive.Open(Path("locked.zip"), CZipArchive::kOpenExisting));
    CZipFileHeader header;
    ASSERT_TRUE(archive.GetFileInfo(header, 0));
    // Entry 0 is one of the pages, and it carries the encryption flag.
    EXPECT_TRUE(header.IsEncrypted());
    EXPECT_EQ(archive.GetNoEntries(), 5);
    EXPECT_EQ(archive.FindFile("News.vqp"), -1);
    archive.SetPassword("correct horse");
    // Exported entries are named relative to the project's folder, for example section1/page1.htm.
    EXPECT_TRUE(archive.TestFile(archive.FindFile("section1/page1.htm")));
}

// Another program holds the project (a download, an encryption): every command that changes the
// project or its files is refused, names the holder, and leaves the files as they were.
TEST_F(PrivacyCommands, EveryCommandThatChangesAProjectWaitsForItsLock) {
    // The lock is held by this test process, so the refusal must name its own process id and
    // program name.
    MakeProject(3, 300);
    CVQProjectLock held;
    int holder = 0;
    std::string error;
    // Acquire reports the current holder and any error through its out parameters. Only Acquired
    // lets the loop test refusals.
    ASSERT_EQ(held.Acquire(project, holder, error), CVQProjectLock::VQResult::Acquired);
    const std::string before = ReadFile(project);
    const std::vector<std::vector<std::string>> commands = {
        {"encrypt", "News.vqp", "--password-file", "pw"},
        {"decrypt", "News.vqp", "--password-file", "pw"},
        {"export-zip", "News.vqp", "out.zip"},
        {"export", "News.vqp", "--kind", "folder", "out"},
        {"convert", "News.vqp"},
        {"download", "News.vqp"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        const CVQCliResult r = Run(command);
        // Each command must fail with code 1 rather than wait for the lock.
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr("is in use by another program (process " +
                                     std::to_string(::getpid()) + ": cli_tests"));
        EXPECT_EQ(ReadFile(project), before);
        // Checked after every command, so no refused command may leave an output behind.
        EXPECT_FALSE(fs::exists(Path("out.zip")) || fs::exists(Path("out")));
        EXPECT_FALSE(fs::exists(Path("News.vqz")));
    }
}

// The whole test folder is moved after encryption. The files come back below the moved folder, so
// the restore follows the project file's new place.
TEST_F(PrivacyCommands, AMovedOrRenamedFolderDecrypts) {
    MakeProject(10, 1000);
    ASSERT_EQ(Run({"encrypt", "News.vqp", "--password-file", "pw"}).code, 0);
    const std::string moved = m_dir.File("moved");
    fs::rename(Path(""), moved);
    // An empty folder is made again at the old place, so paths that still point there find
    // nothing.
    fs::create_directories(Path(""));
    const CVQCliResult r = Run({"decrypt", moved + "/News.vqp", "--password-file", moved + "/pw"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("10 downloaded files were restored"));
    ExpectEveryFileBack(moved);
    EXPECT_FALSE(fs::exists(moved + "/News.vqz"));
}

// Archives written before entries were stored below the project's folder hold whole paths.
TEST_F(PrivacyCommands, AnArchiveOfWholePathsStillDecrypts) {
    // The archive is built by hand with AddNewFile storing each file by its full path, instead of
    // by encrypt.
    MakeProject(4, 700);
    {
        CZipArchive archive;
        ASSERT_TRUE(archive.Open(Path("News.vqz"), CZipArchive::kCreate));
        archive.SetPassword("correct horse");
        for (const auto& [path, bytes] : files)
            ASSERT_TRUE(archive.AddNewFile(path, true));
        ASSERT_TRUE(archive.Close());
        ASSERT_TRUE(archive.Open(Path("News.vqz"), CZipArchive::kOpenExisting));
        // The entry is named after the full path without its leading slash.
        ASSERT_GE(archive.FindFile(files.begin()->first.substr(1), true), 0);
    }
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    ASSERT_TRUE(doc.Load(project));
    // Marks the plain project as having encrypted downloads, so decrypt goes looking for News.vqz.
    doc.EditSettings([](CVQPrjSettings& s) { s.encryptDownloadedFiles = 1; });
    ASSERT_TRUE(doc.Save());
    // The originals are removed, as encryption would remove them, so only the archive can bring
    // them back.
    for (const auto& [path, bytes] : files)
        fs::remove(path);
    const CVQCliResult r = Run({"decrypt", "News.vqp", "--password-file", "pw"});
    ASSERT_EQ(r.code, 0) << r.err;
    ExpectEveryFileBack();
}

TEST_F(PrivacyCommands, ADecryptThatLeavesAFileMissingFailsWithTheCount) {
    MakeProject(5, 500);
    // --only-project-files leaves the downloads on disk. Deleting one then makes 1 of 5 missing,
    // which decrypt reports with exit code 1 and no "restored." message.
    ASSERT_EQ(Run({"encrypt", "News.vqp", "--password-file", "pw", "--only-project-files"}).code,
              0);
    fs::remove(files.begin()->first);
    const CVQCliResult r = Run({"decrypt", "News.vqp", "--password-file", "pw"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("is decrypted, but 1 of its 5 downloaded files are not on disk"));
    EXPECT_THAT(r.out, Not(HasSubstr("restored.")));
}

TEST_F(PrivacyCommands, AZipThatIsNotTheProjectsArchiveIsNamedAndKept) {
    MakeProject(3, 300);
    // By default export-zip includes News.vqp as the first entry, which is what decrypt names in
    // its refusal.
    ASSERT_EQ(Run({"export-zip", "News.vqp", "export.zip"}).code, 0);
    const std::string exported = ReadFile(Path("export.zip"));
    const CVQCliResult r = Run({"decrypt", "export.zip", "--password-file", "pw"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("export.zip' is a ZIP archive, but not an encrypted project "
                                 "(its first entry is 'News.vqp'). Nothing was changed."));
    EXPECT_EQ(ReadFile(Path("export.zip")), exported);
}

// What cannot be a password is refused alike by every command that takes one, saying why, and
// nothing is written with it.
TEST_F(PrivacyCommands, PasswordsThatCannotBeOneAreRefusedByEveryCommand) {
    // Each case is crossed with every command that takes a password. The limit in the messages is
    // 1024 bytes.
    MakeProject(3, 300);
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: no such file
        const char* message;
    };
    // Only the first line counts. "\nsecond line\n" is refused as empty even though its second
    // line has text.
    const Case cases[] = {
        {"long", std::string(2000, 'a') + "\n", "from 'bad' is longer than 1024 bytes"},
        {"long without a line end", std::string(5000, 'a'), "is longer than 1024 bytes"},
        {"blank line", "\nsecond line\n", "from 'bad' is empty or only blanks"},
        {"spaces", "   \n", "is empty or only blanks"},
        {"empty file", "", "is empty or only blanks"},
        {"no file", std::nullopt, "Cannot read the password file 'bad': No such file or directory"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"encrypt", "News.vqp", "--password-file", "bad"},
        {"export-zip", "News.vqp", "out.zip", "--password-file", "bad"},
        {"export", "News.vqp", "--kind", "zip", "out.zip", "--password-file", "bad"},
    };
    // bad is removed before each case, so the "no file" case really has none and no case sees
    // another's content.
    auto check = [&](const std::vector<std::string>& command, const Case& c) {
        SCOPED_TRACE(command[0] + " with " + c.name);
        fs::remove(Path("bad"));
        if (c.content)
            WriteFile(Path("bad"), *c.content);
        const std::string before = ReadFile(project);
        const CVQCliResult r = Run(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(ReadFile(project), before);
        EXPECT_FALSE(fs::exists(Path("out.zip")));
    };
    for (const Case& c : cases)
        for (const std::vector<std::string>& command : commands)
            check(command, c);

    // Decrypt needs an encrypted project first. After every refused decrypt it must still be
    // encrypted.
    ASSERT_EQ(Run({"encrypt", "News.vqp", "--password-file", "pw"}).code, 0);
    for (const Case& c : cases)
        check({"decrypt", "News.vqp", "--password-file", "bad"}, c);
    EXPECT_TRUE(CVQProjectFile::IsEncrypted(project));

    // Standard input is read no further than a password's length either.
    WriteFile(Path("long"), std::string(100000, 'a'));
    // 100000 bytes without a line end on standard input still end in the length message.
    const CVQCliResult r =
        RunWithStdin({"decrypt", "News.vqp", "--password-file", "-"}, Path("long"));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("The password from standard input is longer than 1024 bytes"));
}

// Temporary files of an interrupted export and of a killed save go at the next command on that
// project; files of other names, of live processes or in other folders stay.
TEST_F(PrivacyCommands, LeftoversOfInterruptedRunsGoAtTheNextCommand) {
    MakeProject(3, 300);
    // A process id taken to be running nowhere, so a save file that carries it counts as left by a
    // killed run.
    const std::string dead = "2147483646";
    // This test's own id, so its save file counts as belonging to a live process and stays.
    const std::string live = std::to_string(::getpid());
    // True means the file must be gone after the export. Removal needs the output's name, the
    // output's folder and, for save files, the project's name and a dead process.
    const std::map<std::string, bool> leftovers = {
        {"out/News.zip.Ab3dE9", true},
        {"out/News.zip.Xy7Zq0", true},
        {"out/News.zip.notes1", false},
        {"out/Other.zip.Ab3dE9", false},
        {"News.zip.Ab3dE9", false},
        {".News.vqp." + dead + ".0", true},
        {".News.vqp." + live + ".0", false},
        {".Other.vqp." + dead + ".0", false},
        {"out/.News.vqp." + dead + ".0", false},
    };
    for (const auto& [name, goes] : leftovers) {
        fs::create_directories(fs::path(Path(name)).parent_path());
        // An interrupted archive begins as one, or is still empty; the user's notes do not.
        const bool archive =
            name.find(".zip.") != std::string::npos && name != "out/News.zip.notes1";
        // Xy7Zq0 stays empty, archives begin with the ZIP local header signature, and the rest
        // read "notes". For example, out/News.zip.notes1 stays because it is not an archive, while
        // root News.zip.Ab3dE9 is one but sits in another folder.
        WriteFile(Path(name), name.ends_with("Xy7Zq0") ? "" : archive ? "PK\3\4partial" : "notes");
    }
    const CVQCliResult r = Run({"export-zip", "News.vqp", "out/News.zip"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& [name, goes] : leftovers)
        EXPECT_EQ(fs::exists(Path(name)), !goes) << name;
}

TEST_F(PrivacyCommands, ADamagedEntryNamesItselfAndTheOthersAreRestored) {
    MakeProject(5, 4000);
    ASSERT_EQ(Run({"encrypt", "News.vqp", "--password-file", "pw"}).code, 0);
    // One byte of one entry's encrypted data changed.
    const std::string damaged = EntryName(std::next(files.begin(), 2)->first);
    std::string bytes = ReadFile(Path("News.vqz"));
    // The first occurrence of the name is in that entry's local file header, which comes before
    // the central directory.
    const std::size_t name = bytes.find(damaged);
    ASSERT_NE(name, std::string::npos);
    // A ZIP local file header has 30 fixed bytes before the file name.
    const std::size_t header = name - 30;
    // Bytes 28 and 29 of the header hold the extra field's length in little-endian order. For
    // example, 0x0B then 0x00 gives 11.
    const std::size_t extra = static_cast<unsigned char>(bytes[header + 28]) +
                              256 * static_cast<unsigned char>(bytes[header + 29]);
    // Data begins after the name and extra field. With files of at least 4000 bytes, 100 bytes in
    // is inside that entry's encrypted data.
    bytes[name + damaged.size() + extra + 100] ^= 0x55;
    WriteFile(Path("News.vqz"), bytes);

    const CVQCliResult r = Run({"decrypt", "News.vqp", "--password-file", "pw"});
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("4 of the 5 files in '" + Path("News.vqz") +
                                 "' were restored; the archive is kept"));
    EXPECT_THAT(r.err, HasSubstr("\n  " + damaged + " ("));
    EXPECT_THAT(r.err, HasSubstr("run decrypt again once the cause is removed"));
    for (const auto& [path, content] : files)
        EXPECT_TRUE(EntryName(path) == damaged || ReadFile(path) == content) << path;
    // The damaged archive must be kept exactly as it is, so decrypt can be run again.
    EXPECT_EQ(ReadFile(Path("News.vqz")), bytes);
}

// A full disk (a file size limit here) is named, with what it leaves.
TEST_F(PrivacyCommands, AFullDiskIsNamed) {
    // Files of 300000 bytes and more each exceed the 200000-byte limit below, so no restore can
    // finish.
    MakeProject(3, 300000);
    ASSERT_EQ(Run({"encrypt", "News.vqp", "--password-file", "pw"}).code, 0);
    const std::string archive = ReadFile(Path("News.vqz"));
    CVQCliResult decrypt;
    {
        // The limit holds only while this object lives, so the runs outside the block are
        // unaffected.
        const CVQFileSizeLimit full(200000);
        decrypt = Run({"decrypt", "News.vqp", "--password-file", "pw"});
    }
    EXPECT_EQ(decrypt.code, 1);
    EXPECT_THAT(decrypt.err, HasSubstr("0 of the 3 files in"));
    EXPECT_THAT(decrypt.err, HasSubstr("The disk that holds '" + Path("copy/") + "' is full."));
    // The project file is small enough to be written under the limit, so it stays decrypted even
    // though its files are still in the archive.
    EXPECT_THAT(decrypt.err,
                HasSubstr("The project file '" + project + "' is decrypted and stays so"));
    EXPECT_TRUE(CVQProjectFile::IsProjectFile(project));
    EXPECT_EQ(ReadFile(Path("News.vqz")), archive);

    // Without the limit the same decrypt succeeds, so the failed run left a state it can resume
    // from.
    ASSERT_EQ(Run({"decrypt", "News.vqp", "--password-file", "pw"}).code, 0);
    CVQCliResult zip;
    {
        const CVQFileSizeLimit full(200000);
        zip = Run({"export-zip", "News.vqp", "out/News.zip", "--no-project-files"});
    }
    EXPECT_EQ(zip.code, 1);
    EXPECT_THAT(zip.err, HasSubstr("Failed to copy project.\nThe disk that holds '" + Path("out") +
                                   "' is full."));
}

// kill -9 at random moments of real runs: after each, every file is in its place or in a
// complete archive, and a last decryption brings back every byte.
TEST_F(PrivacyCommands, KilledAtRandomMomentsLosesNothing) {
    // 2000 files make each run long enough that the kills land in the middle of the work.
    MakeProject(2000, 4000);
    // A fixed seed makes the kill moments the same on every run of the test.
    std::mt19937 random(20261213);
    // Times a whole run and expects it to succeed. The timings set the range of the kill moments.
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
        // The delay is drawn from 0 to 110 percent of a whole run. For example, 2000 ms gives 0 to
        // 2200 ms, so some kills come after the run has ended.
        const auto delay = std::chrono::milliseconds(
            std::uniform_int_distribution<long>(0, whole.count() * 11 / 10)(random));
        auto child = Cli({command, "News.vqp", "--password-file", "pw"});
        ASSERT_TRUE(child->Start());
        std::this_thread::sleep_for(delay);
        child->Signal(SIGKILL);
        // The exit code is ignored because a run may finish before the signal arrives.
        child->Wait();
        ExpectNothingLost(std::string(command) + " killed after " + std::to_string(delay.count()) +
                          " ms");
    };
    // Four rounds, stopping at the first failure so later rounds do not pile up on a broken state.
    for (int round = 0; round < 4 && !HasFailure(); ++round) {
        killAt("encrypt", encryptTime);
        // A complete encryption must succeed from whatever the killed one left, and the next
        // killed decryption starts from it.
        timed({"encrypt", "News.vqp", "--password-file", "pw"});
        killAt("decrypt", decryptTime);
    }
    // A final uninterrupted decrypt must bring back every byte, whatever the kills left.
    const CVQCliResult last = Run({"decrypt", "News.vqp", "--password-file", "pw"});
    ASSERT_EQ(last.code, 0) << last.err;
    for (const auto& [path, bytes] : files)
        ASSERT_TRUE(ReadFile(path) == bytes) << path;
    EXPECT_FALSE(fs::exists(Path("News.vqz")));
    // Neither kind of temporary file of encryption or decryption may survive anywhere below the
    // test folder.
    for (const auto& entry : fs::recursive_directory_iterator(Path(""))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".vqpart"), std::string::npos) << "a leftover: " << entry.path();
        EXPECT_EQ(name.find(".vqplain"), std::string::npos) << "a leftover: " << entry.path();
    }
}

} // namespace
