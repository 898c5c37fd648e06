/*
 * Checks CVQLinkCleanup: Clean decodes character references, drops tabs and control characters,
 * trims blanks and caps the length of a raw link, and IsFollowable tells which links can be
 * fetched. Clean is tried both returning a new string and filling a reused buffer, and the two
 * must agree.
 */
#include "core/content/link_cleanup.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

TEST(LinkCleanup, ReferencesTabsLengthAndBlanks) {
    const struct {
        const char* raw;
        const char* clean;
    } cases[] = {
        {"a.php?x=1&amp;y=2", "a.php?x=1&y=2"},
        {"&lt;&gt;&quot;", "<>\""},
        {"&AMP;", "&AMP;"}, // names are compared exactly
        {"&#65;.htm", "A.htm"},
        {"&#x41;&#X42;.htm", "AB.htm"},
        {"a&#9;b.htm", "ab.htm"}, // a control code removes the reference
        {"a&#0;b", "ab"},
        {"caf&eacute;.htm", "caf\xC3\xA9.htm"},
        {"&#233;&#8364;", "\xC3\xA9\xE2\x82\xAC"},
        {"&#99999999999999999999;x", "x"},
        {"&#xD800;x", "x"},
        {"&amp;#65;", "&#65;"}, // one reference is decoded once
        {"&#65", "&#65"},
        {"&nosuch;", "&nosuch;"},
        {"a\tb\t.htm", "ab.htm"},
        {"  page.htm \r", "page.htm"},
        {"a\r\nb\x01.htm", "ab.htm"}, // no control character reaches a request
        {"&nbsp;x", "\xC2\xA0x"},
        {"a b/page.htm", "a b/page.htm"}, // links that need nothing
        {"page.htm#top", "page.htm#top"},
    };
    // The clean-up into a buffer kept from link to link gives the same texts.
    std::string room = "an earlier, longer link of the same page";
    // The buffer already holds a longer text, so matching the returning Clean shows that no old
    // bytes stay behind.
    const auto clean = [&room](std::string_view raw) {
        CVQLinkCleanup::Clean(raw, room);
        EXPECT_EQ(room, CVQLinkCleanup::Clean(raw)) << raw;
        return room;
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.raw), c.clean) << c.raw;

    // These checks pin kMaxLinkLength at 1039: a 1039-byte link keeps its size and a 2000-byte one
    // is cut to it.
    const std::string longLink(2000, 'a');
    EXPECT_EQ(clean(longLink).size(), CVQLinkCleanup::kMaxLinkLength);
    EXPECT_EQ(clean(std::string(1039, 'a')).size(), CVQLinkCleanup::kMaxLinkLength);
    // A cut never splits a character.
    const std::string accents = std::string(1038, 'a') + "\xC3\xA9";
    // Cutting at 1039 bytes would fall between the two bytes of the accented letter, so the whole
    // letter goes, leaving 1038.
    EXPECT_EQ(clean(accents), std::string(1038, 'a'));
}

TEST(LinkCleanup, Followable) {
    const struct {
        const char* link;
        bool followable;
    } cases[] = {
        {"page.htm", true},
        {"//cdn.o.com/a.js", true},
        {"http://o.com/", true},
        {"HTTPS://o.com/", true},
        {"ftp://o.com/f", true},
        {"file:///tmp/x", true},
        {"C:\\site\\a.htm", true},
        {"go.php?t=12:30", true},
        {"mailto:me@o.com", false},
        {"javascript:void(0)", false},
        {"news:comp.lang", false},
        {"about:blank", false},
        {"1:x", false},
    };
    // Web and file schemes, a drive letter and a colon inside a query count as followable; mail,
    // script, news and about links and 1:x do not.
    for (const auto& c : cases)
        EXPECT_EQ(CVQLinkCleanup::IsFollowable(c.link), c.followable) << c.link;
}

} // namespace
