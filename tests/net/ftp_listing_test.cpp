/*
 * Tests the FTP listing code: a streaming reader that turns MLSD or LIST text into entries, the
 * guess whether an address names a directory, and the HTML line made for each entry. Names feeds a
 * listing to the reader in chunks of a given size and flattens each entry into one string, so a
 * single comparison checks the names, the directory marks and the reduced marks. Feeding 1- or
 * 7-byte chunks checks that lines split across Read calls give the same entries. Bounds end a
 * listing early, which Names reports as "cut"; a callback that returns false is reported as
 * "stopped".
 */
#include "core/net/ftp_listing.h"
#include "core/net/ftp_listing_reader.h"

#include <gtest/gtest.h>

namespace {

using Form = CVQFtpListingReader::VQForm;

// The entries a listing gives when its text arrives in chunks of the given length.
std::string Names(std::string_view text, Form form, std::size_t chunk = 4096,
                  CVQFtpListingReader::Bounds bounds = {}) {
    std::string out;
    CVQFtpListingReader reader(
        form,
        [&out](const CVQFtpEntry& e) {
            // For example, the directory "sub dir" becomes "sub dir/|" and a file whose name was
            // reduced to "passwd" becomes "passwd!|".
            out += e.name + (e.isDirectory ? "/" : "") + (e.reduced ? "!" : "") + "|";
            // Returning true lets the reader go on; BoundsCutAListing shows that a false return
            // makes Read fail.
            return true;
        },
        bounds);
    // substr past the end gives a shorter last chunk: 10 bytes in chunks of 4 are read as 4, 4 and
    // 2.
    for (std::size_t at = 0; at < text.size(); at += chunk)
        if (!reader.Read(text.substr(at, chunk)))
            return out + (reader.Cut() ? "cut" : "stopped");
    // Finish hands over a last line that has no line break, as the "last-without-line-break" case
    // checks.
    reader.Finish();
    return out;
}

TEST(FtpListing, DirectoryAddresses) {
    // The cases expect a last part without a dot ("/README", "/v1.2/readme") to count as a
    // directory and one with a dot as a file; an empty path is no directory.
    const std::pair<const char*, bool> cases[] = {
        {"/pub/", true},       {"/pub", true},    {"/v1.2/readme", true},
        {"/pub/a.zip", false}, {"/README", true}, {"/a.b/c.d", false},
        {"", false},
    };
    for (const auto& [path, directory] : cases)
        EXPECT_EQ(vq::LooksLikeFtpDirectory(path), directory) << path;
}

TEST(FtpListing, EntriesFromMlsdAndList) {
    // The cdir and pdir lines and ".." give no entry; a path keeps only its last part and a
    // control character is dropped, and both of those names are marked reduced.
    const char* mlsd = "type=cdir;perm=el; /pub\r\n"
                       "type=pdir;perm=el; /\r\n"
                       "modify=20010909014640;size=10;type=file; a.bin\r\n"
                       "type=dir;modify=20010909014640; sub dir\r\n"
                       "type=file;size=1; ../../etc/passwd\r\n"
                       "type=file;size=1; bell\x07.txt\r\n"
                       "type=file;size=1; ..\r\n";
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}})
        EXPECT_EQ(Names(mlsd, Form::Mlsd, chunk), "a.bin|sub dir/|passwd!|bell.txt!|") << chunk;

    const char* unix = "total 3\n"
                       "drwxr-xr-x   2 owner group     4096 Jan 01 12:00 docs\n"
                       "-rw-r--r--   1 owner group       10 Sep  9  2001 a file.txt\n"
                       "lrwxrwxrwx   1 owner group        5 Jan 01 12:00 latest -> a.bin\n"
                       "drwxr-xr-x   2 owner group     4096 Jan 01 12:00 .\n";
    // The "total" line and "." give no entry, and a link keeps only the name before " -> ".
    EXPECT_EQ(Names(unix, Form::List, 5), "docs/|a file.txt|latest|");
    const char* dos = "01-01-20  12:00PM       <DIR>          Folder\r\n"
                      "09-09-01  01:46AM                   10 x.zip\r\n";
    // In the DOS form, <DIR> marks a directory.
    EXPECT_EQ(Names(dos, Form::List), "Folder/|x.zip|");
    EXPECT_EQ(Names("type=file; last-without-line-break", Form::Mlsd, 3),
              "last-without-line-break|");
}

TEST(FtpListing, PageEscapesNamesForHtmlAndForTheLink) {
    const std::vector<CVQFtpEntry> entries = {
        {"sub", true, false}, {"a&b <c>.txt", false, false}, {"50% #1?.zip", false, false}};
    std::string page(vq::kFtpListingHead);
    for (const CVQFtpEntry& entry : entries)
        page += vq::FtpListingLine(entry);
    page += vq::kFtpListingEnd;
    EXPECT_EQ(page, "<html>\r\n"
                    "<a href=\"sub/\">sub/</a><br>\r\n"
                    "<a href=\"a&amp;b%20&lt;c&gt;.txt\">a&amp;b &lt;c&gt;.txt</a><br>\r\n"
                    "<a href=\"50%25%20%231%3F.zip\">50% #1?.zip</a><br>\r\n"
                    "</html>");
}

// A listing holds at most so many entries and bytes; a line longer than the bound is no entry
// and nothing of it is kept.
TEST(FtpListing, BoundsCutAListing) {
    std::string many;
    for (int i = 0; i < 10; ++i)
        many += "type=file; f" + std::to_string(i) + "\r\n";
    CVQFtpListingReader::Bounds bounds;
    bounds.entries = 3;
    // After three entries Read fails and Cut() is true.
    EXPECT_EQ(Names(many, Form::Mlsd, 5, bounds), "f0|f1|f2|cut");
    bounds = {};
    bounds.bytes = 2 * 15 + 4; // two whole lines of 15 bytes and the start of a third
    EXPECT_EQ(Names(many, Form::Mlsd, 4096, bounds), "f0|f1|cut");
    bounds = {};
    bounds.line = 40;
    const std::string longLine = "type=file; " + std::string(100, 'x') + "\r\n";
    // The 100-character line spans many 9-byte chunks, is dropped whole, and reading goes on with
    // b.
    EXPECT_EQ(Names("type=file; a\n" + longLine + "type=file; b\n", Form::Mlsd, 9, bounds), "a|b|");
    // A too-long line at the end is dropped as well, and the listing is not reported as cut.
    EXPECT_EQ(Names("type=file; a\n" + longLine, Form::Mlsd, 9, bounds), "a|");

    int taken = 0;
    // The callback accepts the first entry (taken 1 < 2) and refuses the second.
    CVQFtpListingReader refusing(Form::Mlsd, [&taken](const CVQFtpEntry&) { return ++taken < 2; });
    EXPECT_FALSE(refusing.Read(many));
    // A stop asked for by the callback is not a cut.
    EXPECT_FALSE(refusing.Cut());
    EXPECT_EQ(taken, 2);
}

} // namespace
