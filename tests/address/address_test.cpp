/*
 * Checks the address helpers against tables of inputs and expected results: protocol, host and
 * directory splitting, the lowercased lookup key and address comparisons, link resolution against
 * a directory and a page, the mapping of converted links back to stored files, and the name
 * hashes. Each table row puts its own input into the failure message, so one wrong row does not
 * hide the others.
 */
#include "core/address/address.h"
#include "core/address/name_hash.h"
#include "core/address/stored_link.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressParts, ProtocolHostAndDirectory) {
    EXPECT_EQ(vq::ProtocolBits("HTTPS://x.com/a"), vq::kProtoHttps);
    EXPECT_EQ(vq::ProtocolBits("ftp://x.com/"), vq::kProtoFtp);
    EXPECT_EQ(vq::ProtocolBits("file:///tmp/a"), vq::kProtoFile);
    EXPECT_EQ(vq::ProtocolBits("www.x.com"), 0);
    EXPECT_TRUE(vq::HasProtocol("go.php?to=http://x.com/"));

    EXPECT_EQ(vq::HostEnd("http://x.com"), 12u);
    EXPECT_EQ(vq::SchemeAndHost("http://x.com/a/b.htm"), "http://x.com");
    EXPECT_EQ(vq::SchemeAndHost("http://x.com\\a"), "http://x.com");
    EXPECT_EQ(vq::HostName("http://user:pw@X.com:8080/a"), "X.com");

    struct Case {
        const char* address;
        const char* directory;
    } cases[] = {
        {"http://x.com/a/b/page.htm", "http://x.com/a/b/"},
        {"http://x.com/a/page.asp?u=/c/d", "http://x.com/a/"},
        {"http://x.com/a/page.asp^id=3", "http://x.com/a/"},
        {"http://x.com", "http://x.com/"},
        {"  http://x.com/a/  ", "http://x.com/a/"},
        {"x.com/a/b.htm", "http://x.com/a/"},
        {"C:\\site\\index.htm", "file://C|\\site/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vq::DirectoryUrl(c.address), c.directory) << c.address;
}

// The fragment goes first and then a trailing "/": in "a.htm#b/" the "/" leaves with the fragment.
TEST(AddressParts, LookupKeyAndComparisons) {
    EXPECT_EQ(vq::LookupKey("HTTP://X.com/Dir/#top"), "http://x.com/dir");
    EXPECT_EQ(vq::LookupKey("http://x.com/a.htm#b/"), "http://x.com/a.htm");

    // Case and one trailing "/" are ignored unless the third argument is true, yet a difference of
    // case together with a trailing "/" fails, as does a doubled "//".
    EXPECT_TRUE(vq::SameAddress("http://X.com/a", "http://x.com/A"));
    EXPECT_TRUE(vq::SameAddress("http://x.com/a/", "http://x.com/a"));
    EXPECT_FALSE(vq::SameAddress("http://x.com/a/", "http://x.com/a", true));
    EXPECT_FALSE(vq::SameAddress("http://x.com/A/", "http://x.com/a"));
    EXPECT_FALSE(vq::SameAddress("http://x.com/a//", "http://x.com/a"));

    EXPECT_TRUE(vq::SameServer("WWW.x.com", "www.X.com"));
    EXPECT_TRUE(vq::SameServer("x.com", "www.x.com"));
    EXPECT_FALSE(vq::SameServer("x.com", "y.x.com"));
}

// converts is expected true only for links starting at the site's root with "/" or "\". Notable
// rows: "../" beyond the root stops at the host, "//" takes the directory's scheme, and a "/"
// before "#" is dropped after "x.htm" but kept after "sub".
TEST(ResolveLink, TableOfLinks) {
    const char* dir = "http://h.com/a/b/";
    const char* page = "http://h.com/a/b/page.htm";
    struct Case {
        const char* link;
        const char* expected;
        bool converts;
    } cases[] = {
        {"", "http://h.com/a/b/", false},
        {"#", "http://h.com/a/b/page.htm", false},
        {"x.htm", "http://h.com/a/b/x.htm", false},
        {"http:x.htm", "http://h.com/a/b/x.htm", false},
        {"/root.htm", "http://h.com/root.htm", true},
        {"\\root.htm", "http://h.com/root.htm", true},
        {"../up.htm", "http://h.com/a/up.htm", false},
        {"../../a.htm", "http://h.com/a.htm", false},
        {"../../../a.htm", "http://h.com/a.htm", false},
        {"..\\up.htm", "http://h.com/a/up.htm", false},
        {"./here.htm", "http://h.com/a/b/here.htm", false},
        {"//cdn.com/x.js", "http://cdn.com/x.js", false},
        {"sub/x.htm", "http://h.com/a/b/sub/x.htm", false},
        {"go.php?to=http://o.com/", "http://h.com/a/b/go.php?to=http://o.com/", false},
        {"HTTPS://o.com/x", "HTTPS://o.com/x", false},
        {"www.o.com/x.htm", "http://www.o.com/x.htm", false},
        {"sub\\x.htm", "http://h.com/a/b/sub/x.htm", false},
        {"  x.htm  ", "http://h.com/a/b/x.htm", false},
        {"x.htm/#frag", "http://h.com/a/b/x.htm#frag", false},
        {"sub/#frag", "http://h.com/a/b/sub/#frag", false},
        {"/sub/#frag", "http://h.com/sub/#frag", true},
        {"../#frag", "http://h.com/a/#frag", false},
        {"#frag", "http://h.com/a/b/page.htm#frag", false},
    };
    // One room for every link, as the conversion pass keeps it: nothing of one link stays.
    std::string room = "left over from the link before";
    // Each row is checked twice: ResolveLink returns a new string, while ResolveLinkInto writes
    // into room, which still holds the previous row's result.
    for (const Case& c : cases) {
        bool converts = false;
        EXPECT_EQ(vq::ResolveLink(c.link, dir, page, &converts), c.expected) << c.link;
        EXPECT_EQ(converts, c.converts) << c.link;
        vq::ResolveLinkInto(c.link, dir, page, room);
        EXPECT_EQ(room, c.expected) << c.link;
    }
    // A fragment alone stays on the page; "/#top" is the site's root.
    EXPECT_EQ(vq::ResolveLink("#top", "http://www.h.com/", "http://www.h.com/other.htm"),
              "http://www.h.com/other.htm#top");
    EXPECT_EQ(vq::ResolveLink("/#top", "http://www.h.com/", "http://www.h.com/other.htm"),
              "http://www.h.com/#top");
    EXPECT_EQ(vq::ResolveLink("#top", "http://www.h.com/", "http://www.h.com/"),
              "http://www.h.com/#top");
    // A scheme-relative link takes the scheme of the addresses it is resolved against: https here,
    // where the table's rows gave http.
    EXPECT_EQ(vq::ResolveLink("//cdn.com/x", "https://h.com/", "https://h.com/p"),
              "https://cdn.com/x");
}

// A converted link read back from the page that holds it names the stored file; anything a
// converted page never holds is left to the server's resolution.
TEST(StoredLinkTarget, ConvertedLinksLeadBackToTheirFiles) {
    const std::string page = "/copy/sub/default.htm";
    const struct {
        const char* link;
        const char* expected; // "" for none
    } cases[] = {
        {"../default.htm", "/copy/default.htm"},
        {"page.html#top", "/copy/sub/page.html"},
        {"./a/../b%20c.htm", "/copy/sub/b c.htm"},
        {"Vq12ab.html", "/copy/sub/Vq12ab.html"},
        {"page.asp%5Eid=3.htm", "/copy/sub/page.asp^id=3.htm"},
        {"../../../../x.htm", ""},
        {"page.html?x=1", ""},
        {"http://h.com/a.htm", ""},
        {"mailto:joe@h.com", ""},
        {"/abs.htm", ""},
        {"#top", ""},
        {"dir/", ""},
        {"", ""},
    };
    // Escapes are decoded ("%20" to a space, "%5E" to "^"), "." and ".." folded, the fragment
    // dropped; four "../" climb above the filesystem's root and give nothing, as do a query, a
    // scheme, a leading "/", a fragment alone, a folder or an empty link.
    for (const auto& c : cases) {
        const std::optional<std::string> path = vq::StoredLinkTarget(c.link, page);
        EXPECT_EQ(path.value_or(""), c.expected) << c.link;
    }
}

// HashedNameStem is "Vq" followed by Hash16 and Crc32 in lowercase hexadecimal, "17f6" and
// "352441c2" for "abc"; pinning the values means a changed hash is caught here. An empty input
// gives 0xFFFFFFFF from Hash16.
TEST(NameHash, KnownValues) {
    EXPECT_EQ(vq::Hash16("abc"), 0x17f6u);
    EXPECT_EQ(vq::Crc32("abc"), 0x352441c2u);
    EXPECT_EQ(vq::HashedNameStem("abc"), "Vq17f6352441c2");
    EXPECT_EQ(vq::Hash16(""), 0xFFFFFFFFu);
}

} // namespace
