/*
 * Tests the zip archive wrapper end to end: creating archives with and without a password, reading
 * entries back byte for byte with their modification times, and naming entries relative to a root.
 * It also covers refusing hostile names and duplicate entries, keeping the previous archive when
 * Close fails, failing cleanly on a full disk, updating in place, and writing archives that other
 * tools accept. Each test works in a fresh temporary directory, and Source() writes input files
 * below its src folder. Raw archives for the hostile cases are built directly with libzip, and a
 * last test checks the PBKDF2-HMAC-SHA1 function against fixed expected bytes.
 */
#include "platform/zip_archive.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace fs = std::filesystem;
using vq::test::ReadFile;
using vq::test::WriteFile;

namespace {

// Gives the modification time in whole seconds, or -1 when stat fails, so a missing file never
// matches a real time.
std::time_t MTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// An archive written by libzip itself, with whatever names and kinds a hostile one may hold.
struct RawEntry {
    std::string name;
    std::string data;
    bool symlink = false;
};

// zip_source_buffer with freep 0 does not take ownership of the strings, which stay alive through
// zip_close because the entries outlive this call. A link entry gets Unix external attributes
// whose upper 16 bits hold the mode S_IFLNK | 0777, and its data is the link target.
void WriteRawArchive(const std::string& path, const std::vector<RawEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // ASSERT_* in a void helper returns only from the helper, and the calling test goes on
    // running.
    ASSERT_NE(archive, nullptr);
    for (const RawEntry& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, 0);
        ASSERT_GE(index, 0) << e.name;
        if (e.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
    // The library refuses two entries of one name; "dupX.txt" becomes a second "dup1.txt".
    std::string bytes = ReadFile(path);
    // Every occurrence is patched, in the local header and the central directory alike, and the
    // names have equal length, so no offset in the file moves. The search restarts at the same
    // position, which no longer matches once its byte at +3 has become '1'.
    for (std::size_t at = bytes.find("dupX.txt"); at != std::string::npos;
         at = bytes.find("dupX.txt", at))
        bytes[at + 3] = '1';
    WriteFile(path, bytes);
}

// Every file below root, relative to it.
std::set<std::string> FilesBelow(const std::string& root) {
    std::set<std::string> files;
    // A symbolic link counts as a file even when it points at a folder, so a link planted in the
    // target is listed and is not walked into.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_symlink() || !entry.is_directory())
            files.insert(entry.path().lexically_relative(root).string());
    return files;
}

struct ZipArchive : ::testing::Test {
    CVQTempDir dir;
    // Creates the parent folders as needed and returns the full path, so the result can go
    // straight to AddNewFile.
    std::string Source(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File("src/" + name);
        fs::create_directories(fs::path(path).parent_path());
        WriteFile(path, bytes);
        return path;
    }
};

TEST_F(ZipArchive, PasswordEncryptsEveryEntryAndReadsBackByteForByte) {
    // One large entry and one of four bytes, so the round trip covers both sizes.
    const std::string page = vq::test::PseudoRandomBytes(200000, 1);
    const std::string small = "tiny";
    const std::string a = Source("site/a.html", page);
    const std::string b = Source("site/img/b.gif", small);
    // The empty password runs the same steps but must give unencrypted entries, which the
    // IsEncrypted check below tells apart; it also makes the file name "out-.zip".
    for (const std::string password : {"s3cret", ""}) {
        SCOPED_TRACE(password);
        const std::string path = dir.File("out-" + password + ".zip");
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
        zip.SetPassword(password);
        // With src as the root, an entry is named by its path below it, so src/site/a.html becomes
        // site/a.html.
        ASSERT_TRUE(zip.AddNewFile(a, true, dir.File("src")));
        ASSERT_TRUE(zip.AddNewFile(b, true, dir.File("src")));
        ASSERT_TRUE(zip.Close()) << zip.LastErrorText();
        EXPECT_EQ(ReadFile(path).substr(0, 2), "PK");

        CZipArchive read;
        ASSERT_TRUE(read.Open(path, CZipArchive::kOpenExisting));
        ASSERT_EQ(read.GetNoEntries(), 2);
        CZipFileHeader header;
        ASSERT_TRUE(read.GetFileInfo(header, 0));
        EXPECT_EQ(header.GetFileName(), "site/a.html");
        EXPECT_EQ(header.IsEncrypted(), !password.empty());
        EXPECT_EQ(header.m_modTime, MTime(a));
        read.SetPassword(password);
        const std::string out = dir.File("x-" + password);
        // With true the entry keeps its stored path below out, as out/site/a.html. The next call
        // passes false with a replacement name, which then becomes the path below out.
        ASSERT_TRUE(read.ExtractFile(0, out, true)) << read.LastErrorText();
        ASSERT_TRUE(read.ExtractFile(1, out, false, "renamed/b.gif"));
        EXPECT_EQ(ReadFile(out + "/site/a.html"), page);
        EXPECT_EQ(ReadFile(out + "/renamed/b.gif"), small);
        EXPECT_EQ(MTime(out + "/site/a.html"), MTime(a));
        // FindFile ignores case by default; with true as its second argument the differently cased
        // name is not found and -1 comes back, as it does for any name not in the archive.
        EXPECT_EQ(read.FindFile("SITE/IMG/B.GIF"), 1);
        EXPECT_EQ(read.FindFile("SITE/IMG/B.GIF", true), -1);
        EXPECT_EQ(read.FindFile("Skin.inf"), -1);
    }
}

TEST_F(ZipArchive, WrongOrMissingPasswordIsReportedAndWritesNothing) {
    const std::string path = dir.File("p.zip");
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
        zip.SetPassword("right");
        ASSERT_TRUE(zip.AddNewFile(Source("a.txt", vq::test::PseudoRandomBytes(5000, 2)), false));
        ASSERT_TRUE(zip.Close());
    }
    for (const std::string password : {"wrong", ""}) {
        CZipArchive read;
        ASSERT_TRUE(read.Open(path, CZipArchive::kOpenExisting));
        read.SetPassword(password);
        const std::string out = dir.File("out");
        fs::create_directories(out);
        // A wrong password and an empty one must both fail with WrongPassword and leave the output
        // folder empty, so no partly decrypted file is kept.
        EXPECT_FALSE(read.ExtractFile(0, out, true));
        EXPECT_EQ(read.LastError(), VQZipError::WrongPassword) << password;
        EXPECT_TRUE(fs::is_empty(out));
    }
}

TEST_F(ZipArchive, EntryNamesKeepTheirPathBelowTheRootOrTheWholePath) {
    const std::string a = Source("site/a.html", "a");
    const std::string path = dir.File("n.zip");
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
    // A root written with a trailing slash still yields site/a.html.
    ASSERT_TRUE(zip.AddNewFile(a, true, dir.File("src/")));
    // Without a root, true keeps the whole path minus its leading slash.
    ASSERT_TRUE(zip.AddNewFile(a, true));
    // A root that is not a prefix of the file also keeps the whole path; the name repeats the
    // previous entry, and the list below shows a single entry for both calls.
    ASSERT_TRUE(zip.AddNewFile(a, true, "/elsewhere"));
    // false keeps only the file name, a.html.
    ASSERT_TRUE(zip.AddNewFile(a, false));
    // A missing source fails this one call, and the archive can still be closed.
    EXPECT_FALSE(zip.AddNewFile(dir.File("src/missing.html"), true));
    EXPECT_FALSE(zip.AddNewFile(dir.File("src"), true)); // a folder is not a file
    ASSERT_TRUE(zip.Close());

    CZipArchive read;
    ASSERT_TRUE(read.Open(path, CZipArchive::kOpenExisting));
    std::vector<std::string> names;
    CZipFileHeader header;
    for (int i = 0; i < read.GetNoEntries(); ++i)
        if (read.GetFileInfo(header, i))
            names.push_back(header.GetFileName());
    // The same whole path twice is one entry.
    const std::string whole = dir.File("src/site/a.html").substr(1);
    EXPECT_EQ(names, (std::vector<std::string>{"site/a.html", whole, "a.html"}));
}

TEST_F(ZipArchive, HostileNamesStayBelowTheTargetFolder) {
    const std::string path = dir.File("hostile.zip");
    // The entries take indexes 0 to 8; index 5 is the link and index 7 is "..", and both errors
    // are checked by index below.
    WriteRawArchive(path, {{"../up.txt", "1"},
                           {"/abs/root.txt", "2"},
                           {"a/../../b/../../deep.txt", "3"},
                           {"C:\\win\\drive.txt", "4"},
                           {"..\\back\\slash.txt", "5"},
                           {"link", "/etc", true},
                           {"dir/", ""},
                           {"..", "6"},
                           {"pre/x.txt", "7"}});
    const std::string target = dir.File("box/target");
    fs::create_directories(target);
    // A symbolic link that was already in the target folder is never passed through.
    fs::create_directories(dir.File("box/outside"));
    fs::create_directory_symlink(dir.File("box/outside"), target + "/pre");

    CZipArchive read;
    ASSERT_TRUE(read.Open(path, CZipArchive::kOpenExisting)) << read.LastErrorText();
    std::vector<VQZipError> errors;
    for (int i = 0; i < read.GetNoEntries(); ++i) {
        // Results are not asserted per entry; each LastError is stored at its entry's index.
        read.ExtractFile(i, target, true);
        errors.push_back(read.LastError());
    }
    // Each name is reduced to a relative path inside target: ".." parts are dropped, a leading
    // slash or drive letter is removed, and backslashes separate folders, so
    // "a/../../b/../../deep.txt" lands as a/b/deep.txt. pre/x.txt is absent because it would pass
    // through the planted link, which is listed as target/pre.
    EXPECT_EQ(
        FilesBelow(dir.File("box")),
        (std::set<std::string>{"target/up.txt", "target/abs/root.txt", "target/a/b/deep.txt",
                               "target/win/drive.txt", "target/back/slash.txt", "target/pre"}));
    // The folder entry "dir/" creates a folder, which FilesBelow does not list.
    EXPECT_TRUE(fs::is_directory(target + "/dir"));
    EXPECT_TRUE(fs::is_empty(dir.File("box/outside")));
    EXPECT_EQ(errors[5], VQZipError::Unsafe); // the symbolic link entry
    EXPECT_EQ(errors[7], VQZipError::Unsafe); // ".." leaves no name

    // Two entries of one name: which one would count is unclear, so the archive is refused.
    WriteRawArchive(path, {{"dup1.txt", "first"}, {"dupX.txt", "second"}});
    // The duplicate is refused while opening, and the error is the general Open one.
    EXPECT_FALSE(read.Open(path, CZipArchive::kOpenExisting));
    EXPECT_EQ(read.LastError(), VQZipError::Open);

    bool changed = false;
    // SafeEntryPath drops "." parts, empty parts and the trailing slash. It sets changed only for
    // the first input: for "a/b/" a trailing slash alone does not count as a change.
    EXPECT_EQ(vq::SafeEntryPath("./a//b/", &changed), "a/b");
    EXPECT_TRUE(changed);
    EXPECT_EQ(vq::SafeEntryPath("a/b/", &changed), "a/b");
    EXPECT_FALSE(changed);
}

TEST_F(ZipArchive, AFailedCloseLeavesThePreviousArchive) {
    const std::string path = dir.File("keep.zip");
    WriteFile(path, "previous archive");
    // Each case spoils the source after AddNewFile but before Close, so the failure shows up while
    // Close reads the file.
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> spoil;
    };
    const Case cases[] = {
        {"file removed before close", [](const std::string& f) { fs::remove(f); }},
        {"file grew before close",
         [](const std::string& f) { WriteFile(f, vq::test::PseudoRandomBytes(9000, 3)); }},
        {"file shrank before close", [](const std::string& f) { WriteFile(f, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 4000 bytes, while the grown case writes 9000 and the shrunk case writes 1, so the size
        // differs either way.
        const std::string file = Source("f.bin", vq::test::PseudoRandomBytes(4000, 4));
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
        zip.SetPassword("pw");
        ASSERT_TRUE(zip.AddNewFile(Source("ok.bin", "fine"), false));
        ASSERT_TRUE(zip.AddNewFile(file, false));
        c.spoil(file);
        EXPECT_FALSE(zip.Close());
        // The path still holds its previous contents, so it is replaced only when Close succeeds.
        EXPECT_EQ(ReadFile(path), "previous archive");
    }
    // After the three failures keep.zip is still there, and no leftover file named
    // keep.zip.<suffix> remains beside it.
    EXPECT_EQ(FilesBelow(dir.Path()).count("keep.zip"), 1u);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find("keep.zip."), std::string::npos) << entry.path();
}

TEST_F(ZipArchive, AFullDiskFailsTheCloseAndTheExtraction) {
    // 3 << 20 is 3 MiB of input, three times the 1 << 20 (1 MiB) limit set below.
    const std::string big = Source("big.bin", vq::test::PseudoRandomBytes(3 << 20, 5));
    const std::string path = dir.File("big.zip");
    WriteFile(path, "previous archive");
    CZipArchive zip;
    bool closed = true;
    {
        // The limit lasts only while fullDisk lives, so it is lifted before the checks and before
        // the later close that must succeed.
        const CVQFileSizeLimit fullDisk(1 << 20);
        ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
        ASSERT_TRUE(zip.AddNewFile(big, false));
        closed = zip.Close();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(ReadFile(path), "previous archive");

    // The same object is reused: Open after a failed Close starts a new archive at the same path.
    ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
    ASSERT_TRUE(zip.AddNewFile(big, false));
    ASSERT_TRUE(zip.Close()) << zip.LastErrorText();
    ASSERT_TRUE(zip.Open(path, CZipArchive::kOpenExisting));
    const std::string out = dir.File("out");
    fs::create_directories(out);
    bool extracted = true;
    {
        const CVQFileSizeLimit fullDisk(1 << 20);
        // Extraction under the limit must fail with Write and, as checked below, leave no partial
        // file in out.
        extracted = zip.ExtractFile(0, out, true);
    }
    EXPECT_FALSE(extracted);
    EXPECT_EQ(zip.LastError(), VQZipError::Write);
    EXPECT_TRUE(fs::is_empty(out)); // no partial file left
}

TEST_F(ZipArchive, UpdateModeReplacesSameNamesAndKeepsTheOthers) {
    const std::string path = dir.File("u.zip");
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
    ASSERT_TRUE(zip.AddNewFile(Source("a.txt", "old a"), false));
    ASSERT_TRUE(zip.AddNewFile(Source("b.txt", "old b"), false));
    ASSERT_TRUE(zip.Close());
    // Update mode keeps the existing entries, and a name already present is replaced, not added
    // again, so two entries remain.
    ASSERT_TRUE(zip.Open(path, CZipArchive::kOpenUpdate));
    ASSERT_TRUE(zip.AddNewFile(Source("a.txt", "new a"), false));
    ASSERT_TRUE(zip.Close());
    ASSERT_TRUE(zip.Open(path, CZipArchive::kOpenExisting));
    ASSERT_EQ(zip.GetNoEntries(), 2);
    const std::string out = dir.File("out");
    fs::create_directories(out);
    // FindFile gives the entry index that ExtractFile takes.
    ASSERT_TRUE(zip.ExtractFile(zip.FindFile("a.txt"), out, true));
    ASSERT_TRUE(zip.ExtractFile(zip.FindFile("b.txt"), out, true));
    EXPECT_EQ(ReadFile(out + "/a.txt"), "new a");
    EXPECT_EQ(ReadFile(out + "/b.txt"), "old b");
}

// The unencrypted archive is checked with Python's zipfile (CRC test plus a byte comparison with
// the source) and with unzip -t. The encrypted one is checked only when the 7zz command is
// installed, which must accept the right password and reject a wrong one.
TEST_F(ZipArchive, OtherToolsReadTheArchives) {
    const std::string a = Source("site/a.html", vq::test::PseudoRandomBytes(50000, 6));
    for (const std::string password : {"", "pw"}) {
        const std::string path = dir.File("t" + password + ".zip");
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(path, CZipArchive::kCreate));
        zip.SetPassword(password);
        ASSERT_TRUE(zip.AddNewFile(a, true, dir.File("src")));
        ASSERT_TRUE(zip.Close());
        if (password.empty()) {
            const std::string script = "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                                       "sys.exit(z.testzip() is not None or "
                                       "z.read('site/a.html') != open(sys.argv[2],'rb').read())";
            // std::system gives 0 only when the command exits with 0; the script exits with 0 when
            // testzip finds no bad entry and the bytes match.
            EXPECT_EQ(std::system(("python3 -c \"" + script + "\" " + path + " " + a).c_str()), 0);
            EXPECT_EQ(std::system(("unzip -tq " + path + " >/dev/null 2>&1").c_str()), 0);
        } else if (std::system("command -v 7zz >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("7zz t -ppw " + path + " >/dev/null 2>&1").c_str()), 0);
            EXPECT_NE(std::system(("7zz t -pno " + path + " >/dev/null 2>&1").c_str()), 0);
        }
    }
}

} // namespace

// Declared here with C linkage and no header, so the linker must supply this exact symbol for the
// test to call.
extern "C" int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt,
                                      int saltlen, int iter, int keylen, unsigned char* out);

namespace {

// Lower-case hex, two digits per byte, high nibble first: the byte 0x3d gives "3d".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes)
        hex.append({digits[c >> 4], digits[c & 15]});
    return hex;
}

// The key derivation of AES entries: the vectors of RFC 6070, and a password longer than a SHA-1
// block with the length AES-256 entries ask for (as Python's hashlib computes it).
TEST(ZipKeyDerivation, GivesTheStandardBytes) {
    struct Case {
        std::string password;
        std::string salt;
        int rounds;
        int length;
        const char* hex;
    };
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
        {std::string(100, 'p'), "salt", 1000, 66,
         "ae69d2a92f4c4457f58cc91b78d609945574ba1978e9dca47d8924e7c47d4ee167ac9622332d0ad85f7a10"
         "3526841e84093f40828ec24e7561dff6763666ef9a1b90"},
    };
    for (const Case& c : cases) {
        // The output is sized to the requested key length; 16, 25 and 66 are not multiples of the
        // 20-byte SHA-1 output, so the last block is cut short.
        std::string out(static_cast<std::size_t>(c.length), '\0');
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(c.password.data(), static_cast<int>(c.password.size()),
                                         reinterpret_cast<const unsigned char*>(c.salt.data()),
                                         static_cast<int>(c.salt.size()), c.rounds, c.length,
                                         reinterpret_cast<unsigned char*>(out.data())),
                  1);
        // On a mismatch, the password length and the round count show which case failed.
        EXPECT_EQ(Hex(out), c.hex) << c.password.size() << " " << c.rounds;
    }
}

} // namespace
