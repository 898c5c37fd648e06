// Links inside Flash movies: what the search finds, the rewrite that keeps a movie playable, the
// parser's reader, and movies from hostile servers.
#include "core/content/parser.h"
#include "core/content/swf_util.h"
#include "tests/content/content_project.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using namespace vq::test;
using Links = std::vector<std::string>;

constexpr const char* kMovie = "http://o.com/site/flash/menu.swf";
constexpr const char* kNews = "http://o.com/site/news.html";
constexpr const char* kOther = "http://o.com/other/x.htm";

// Fixture with one content project; the movie node is created on the first scan and kept, while
// every scan overwrites the stored file, so all cases in one test share one node and one path.
class FlashTest : public ::testing::Test {
protected:
    // Stores bytes as the movie and scans it as its page shows it.
    Links Scan(const std::string& bytes, bool rewrite, bool* ok = nullptr) {
        path = p.PathOf(kMovie);
        // The node is stored only once per fixture; later scans just replace the bytes at the same
        // path.
        if (!movieNode)
            movieNode = p.Stored(p.start, kMovie, bytes, vq::kGroupOther, 1);
        WriteFile(path, bytes);
        Links links;
        const bool scanned =
            CVQSwfUtil().ScanFlash(path, links, "http://o.com/site/", p.doc, rewrite);
        if (ok)
            *ok = scanned;
        return links;
    }
    static Links Sorted(Links links) {
        std::sort(links.begin(), links.end());
        return links;
    }
    // Returns the first tag with the code; if there is none it records a failure and returns an
    // empty tag, so the test is marked failed and carries on.
    SwfTag TagOf(const SwfMovie& movie, int code) const {
        for (const SwfTag& tag : movie.tags)
            if (tag.code == code)
                return tag;
        ADD_FAILURE() << "no tag " << code;
        return {};
    }

    CVQContentProject p;
    CVQDocNode* movieNode = nullptr;
    std::string path;
};

TEST_F(FlashTest, FindsTheAddressesAMovieLoads) {
    // 20475 filler bytes push the NUL-bounded name far into one long tag, followed by 9000 more
    // bytes; the case named for a chunk's end relies on this placement.
    std::string longBody(20475, 'x');
    longBody += std::string(1, '\0') + "deep/far.htm" + '\0' + std::string(9000, 'y');
    const struct {
        const char* name;
        std::string tags;
        bool compressed;
        Links expected;
    } cases[] = {
        {"compressed page name and address",
         DoAction(ActionConstantPool({"about.htm", kNews})),
         true,
         {"about.htm", kNews}},
        {"a query put together from a variable of _root",
         DoAction(ActionConstantPool({"_root", "pid", "id=5", "page.htm?", "pid"})),
         false,
         {"page.htm?id=5"}},
        {"a path held in a variable in front of a file name",
         DoAction(
             ActionConstantPool({"_global", "base", "http://o.com/site/sub/", "base", "menu.htm"})),
         false,
         {"http://o.com/site/sub/", "http://o.com/site/sub/menu.htm"}},
        {"the address before a window target",
         DoAction(ActionGetUrl("catalog/", "_blank")),
         false,
         {"catalog/"}},
        {"a longer extension is not cut",
         DoAction(ActionConstantPool({"page.html"})),
         false,
         {"page.html"}},
        {"upper case",
         DoAction(ActionPushStrings({"HTTPS://O.COM/SITE/A.GIF"})),
         false,
         {"HTTPS://O.COM/SITE/A.GIF"}},
        {"a string across a chunk's end in a long tag",
         DefineBinaryData(longBody),
         true,
         {"deep/far.htm"}},
        {"nothing in a picture's bytes", DefineBinaryData("\x01\x02\x03plain bytes"), false, {}},
    };
    // Links are compared sorted because only which addresses are found matters; every case must
    // also open as a movie.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        EXPECT_EQ(Sorted(Scan(Movie(c.tags, c.compressed), false, &ok)), Sorted(c.expected));
        EXPECT_TRUE(ok);
    }
}

TEST_F(FlashTest, RewriteKeepsTheCodeConsistent) {
    const std::string push = ActionPushStrings({kOther});
    const std::string getUrl = ActionGetUrl(kNews, "_blank");
    const std::string stop = ActionShort(0x07);
    const std::string ifBack = ActionIf(0); // placeholder of the right size
    const std::string function = ActionDefineFunction("f", ActionGetUrl(kOther, "_self"));
    const std::string pool = ActionConstantPool({kNews, "about.htm"});
    // The jump passes over the page-loading call; the condition goes back to the push.
    const std::string actions =
        pool + push + ActionJump(static_cast<std::int16_t>(getUrl.size())) + getUrl + stop +
        ActionIf(static_cast<std::int16_t>(
            -static_cast<int>(push.size() + 5 + getUrl.size() + stop.size() + ifBack.size()))) +
        function + stop;
    // In the actions above, the jump's offset is the call's size, and the condition's negative
    // offset adds up the push, a five-byte jump record (code, two length bytes, two offset bytes),
    // the call, the stop and the condition itself, because branch offsets count from the end of
    // the branching record.
    const std::string before = Movie(DoAction(actions), true);
    WriteFile(p.PathOf(kMovie), before);
    Scan(before, true);
    const std::string after = ReadFile(path);
    // Addresses were rewritten, so the stored bytes must differ.
    ASSERT_NE(after, before);

    const SwfMovie movie = ReadMovie(after);
    ASSERT_TRUE(movie.ok);
    EXPECT_TRUE(movie.compressed) << "written compressed again";
    // Records changed size, so the length in the header must be recomputed to match the bytes that
    // are really there.
    EXPECT_EQ(movie.claimedLength, movie.actualLength);
    bool ok = false;
    // Tag 12 is the code tag that DoAction built.
    const std::vector<SwfAction> records = ReadActions(TagOf(movie, 12).body, ok);
    ASSERT_TRUE(ok);
    std::vector<int> codes;
    for (const SwfAction& a : records)
        codes.push_back(a.code);
    // One code per record in build order: pool, push, jump, call, stop, condition, function, the
    // call inside it, stop and the end marker; no record is added or dropped.
    EXPECT_EQ(codes,
              (std::vector<int>{0x88, 0x96, 0x99, 0x83, 0x07, 0x9D, 0x9B, 0x83, 0x07, 0x00}));
    // The pool body starts with a two-byte count, skipped here; the address under the base becomes
    // relative, the one outside it keeps the form shown, and window targets stay as they were.
    EXPECT_EQ(StringsOf(records[0].body.substr(2)), (Links{"news.html", "about.htm"}));
    EXPECT_EQ(StringsOf(records[1].body), Links{"o.com/other/x.htm"});
    EXPECT_EQ(StringsOf(records[3].body), (Links{"news.html", "_blank"}));
    EXPECT_EQ(StringsOf(records[7].body), (Links{"o.com/other/x.htm", "_self"}));

    // Branches and the function's size still reach the records they reached.
    const auto recordAt = [&](std::size_t offset) {
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].offset == offset)
                return static_cast<int>(i);
        return -1;
    };
    // Reads the signed little-endian 16-bit offset and adds it to the end of the record, which is
    // its offset plus a code byte, two length bytes and the body; e.g. a jump at 40 with a 2-byte
    // body and offset 30 lands on 75.
    const auto branch = [&](std::size_t i) {
        const auto value =
            static_cast<std::int16_t>(static_cast<unsigned char>(records[i].body[0]) |
                                      static_cast<unsigned char>(records[i].body[1]) << 8);
        return recordAt(records[i].offset + 3 + records[i].body.size() + value);
    };
    EXPECT_EQ(branch(2), 4); // the jump lands on the stop after the call
    EXPECT_EQ(branch(5), 1); // the condition goes back to the push
    const std::string& f = records[6].body;
    // A function record ends with the two-byte size of the code that follows it; the record right
    // after that code must be the final stop, index 8.
    const std::size_t codeSize = static_cast<unsigned char>(f[f.size() - 2]) |
                                 static_cast<unsigned char>(f[f.size() - 1]) << 8;
    EXPECT_EQ(recordAt(records[6].offset + 3 + f.size() + codeSize), 8);
}

TEST_F(FlashTest, EveryKindOfTagThatHoldsCodeOrTextIsRewritten) {
    // A NUL-bounded address inside binary data; it is checked at the end to be left byte for byte.
    const std::string binary = std::string(1, '\0') + kNews + '\0';
    const std::string tags =
        DefineButton2({ActionGetUrl(kNews, "_self"), ActionGetUrl(kOther, "")}) +
        DefineSprite(DoAction(ActionPushStrings({kOther}))) +
        DefineEditText(std::string("<a href=\"") + kNews + "\">News</a>") +
        DoAbc({kNews, "plain"}) + DefineBinaryData(binary);
    const std::string before = Movie(tags, false);
    // Each address is reported once, although several tags hold it.
    EXPECT_EQ(Sorted(Scan(before, true)), Sorted({kNews, kOther}));
    const SwfMovie movie = ReadMovie(ReadFile(path));
    ASSERT_TRUE(movie.ok);
    EXPECT_EQ(movie.claimedLength, movie.actualLength);

    // Two conditions of the button, each with its size.
    const std::string button = TagOf(movie, 34).body;
    // The button body keeps its first action offset in bytes 3 and 4, counted from byte 3; each
    // condition there starts with its size, and its actions begin four bytes in.
    const std::size_t first = 3 + (static_cast<unsigned char>(button[3]) | button[4] << 8);
    const std::size_t size = static_cast<unsigned char>(button[first]);
    bool ok = false;
    // The first condition's actions lie between its four header bytes and its size; the second
    // condition starts at first plus size.
    std::vector<SwfAction> actions = ReadActions(button.substr(first + 4, size - 4), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(StringsOf(actions[0].body), (Links{"news.html", "_self"}));
    actions = ReadActions(button.substr(first + size + 4), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(StringsOf(actions[0].body), Links{"o.com/other/x.htm"});

    // A sprite body holds its own tag list, which must parse and start with the rewritten code
    // tag.
    std::vector<SwfTag> inner = SpriteTags(TagOf(movie, 39).body, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(inner[0].code, 12);
    EXPECT_EQ(StringsOf(ReadActions(inner[0].body, ok)[0].body), Links{"o.com/other/x.htm"});

    // The link in the text field's HTML is rewritten like the others.
    EXPECT_NE(TagOf(movie, 37).body.find("<a href=\"news.html\">News</a>"), std::string::npos);
    // Each constant with its new length in front.
    EXPECT_NE(TagOf(movie, 82).body.find(std::string("\x09news.html\x05plain\x05") + '\0' +
                                         "rest-of-the-code"),
              std::string::npos);
    // The bytes of other tags are never touched.
    EXPECT_EQ(TagOf(movie, 87).body.substr(6), binary);
}

// Rewriting the call would move bytes that a branch points into, so the whole file is left
// unchanged while the link is still reported.
TEST_F(FlashTest, CodeThatCannotBeKeptConsistentStaysAsItIs) {
    // A branch into the middle of the record that would change.
    const std::string getUrl = ActionGetUrl(kNews, "_blank");
    // The jump's offset of 4 lands inside the call record that follows it.
    const std::string before = Movie(DoAction(ActionJump(4) + getUrl), false);
    EXPECT_EQ(Scan(before, true), Links{kNews});
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(FlashTest, HostileMoviesEndTheScanWithoutHarm) {
    std::string bomb(50 * 1024 * 1024, '\0'); // inflates far beyond its claim of 1 MB
    // compressBound gives room for the worst case; after compress the buffer is cut to the packed
    // size.
    uLongf packedSize = compressBound(static_cast<uLong>(bomb.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(bomb.data()), static_cast<uLong>(bomb.size()));
    packed.resize(packedSize);
    // Only the packed stream is kept; the 50 MB plain copy is freed.
    bomb.clear();
    std::string zeroTags;
    // 100000 headers of type 1 with no body, so the tag walk must keep moving over empty tags.
    for (int i = 0; i < 100000; ++i)
        zeroTags += TagHeader(1, 0);
    // A fixed seed gives the same noise on every run.
    std::mt19937 random(17);
    std::string noise(65536, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string claim1MB("\x00\x00\x10\x00", 4);
    const std::string claim200MB("\x00\x00\x80\x0C", 4);

    // opens says what ScanFlash must report; every case must also return rather than hang or fail
    // hard.
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"a header cut short", "FWS\x08", false},
        {"no frame size", std::string("FWS\x08\x10\0\0\0", 8), true},
        {"a tag that claims 4 GB", Movie(TagHeader(12, 0xFFFFFFF0u) + "short", false), true},
        {"a code tag that claims 3 MB", Movie(TagHeader(12, 3 << 20) + "short", false), true},
        {"a long header cut short", Movie(std::string("\xFF\x03\x01", 3), false), true},
        {"100000 empty tags", Movie(zeroTags, true), true},
        {"a compressed claim of 200 MB", "CWS\x08" + claim200MB + packed, false},
        {"inflation past the claim", "CWS\x08" + claim1MB + packed, true},
        {"a damaged stream", "CWS\x08" + claim1MB + "\x78\x9C garbage", true},
        {"noise", std::string("FWS\x08", 4) + claim1MB + noise, true},
        {"noise, compressed", Movie(noise, true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        Scan(c.bytes, true, &ok);
        EXPECT_EQ(ok, c.opens);
    }
    // The inflated copy ends where the header's claim ends.
    WriteFile(path, "CWS\x08" + claim1MB + packed);
    // Decompress must succeed on this stream, and its output is 1 << 20 = 1048576 bytes rather
    // than the 50 MB packed in.
    ASSERT_TRUE(CVQSwfUtil().Decompress(path, path + ".plain"));
    EXPECT_EQ(ReadFile(path + ".plain").size(), std::size_t{1} << 20);
}

// --- The parser's reader --------------------------------------------------------------------

class FlashParserTest : public FlashTest {
protected:
    // Stores a new node on each call and sets both file times to 1000000000, so a rewrite can be
    // checked for keeping the stored time; ParseFile must succeed.
    void Parse(const std::string& bytes) {
        movieNode = p.Stored(p.start, kMovie, bytes, vq::kGroupOther, 1);
        path = p.PathOf(kMovie);
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        ASSERT_TRUE(parser.ParseFile(kMovie, path, movieNode, 0, p.doc));
    }
    long ModifiedTime() const {
        struct stat status {};
        ::stat(path.c_str(), &status);
        return status.st_mtim.tv_sec;
    }
    // flashLinks turns link conversion in movies on or off; whileDownloading chooses between
    // converting during the parse and marking the node for a later pass.
    void Settings(int flashLinks, int whileDownloading) {
        p.doc.EditSettings([&](CVQPrjSettings& s) {
            s.convertFlashLinks = flashLinks;
            s.convertWhenDwnld = whileDownloading;
        });
    }

    CVQParser parser;
    // A compressed movie with two pool strings and a call loading an image, which gives three
    // links.
    const std::string movie = Movie(
        DoAction(ActionConstantPool({"about.htm", kNews}) + ActionGetUrl("img/pic.gif", "_self")),
        true);
};

TEST_F(FlashParserTest, LinksCountFromThePageThatShowsTheMovie) {
    Settings(0, 1);
    Parse(movie);
    EXPECT_EQ(Sorted(p.ChildAddresses(movieNode)),
              Sorted({"http://o.com/site/about.htm", kNews, "http://o.com/site/img/pic.gif"}));
    // Without the switch the stored movie is not touched.
    EXPECT_EQ(ReadFile(path), movie);
    EXPECT_EQ(ModifiedTime(), 1000000000);
    EXPECT_EQ(movieNode->selection.load(), kSelNone);
}

TEST_F(FlashParserTest, TheSwitchRewritesWhileDownloadingOrMarksForThePass) {
    Settings(1, 1);
    Parse(movie);
    std::string after = ReadFile(path);
    ASSERT_NE(after, movie);
    EXPECT_EQ(after.substr(0, 3), "CWS");
    EXPECT_EQ(ModifiedTime(), 1000000000) << "the server's time stays for the next update";
    EXPECT_EQ(p.ChildAddresses(movieNode).size(), 3u);

    // Converted after the download: the movie waits for the pass, which rewrites it.
    Settings(1, 0);
    // A second parse stores a new node for the same address, again holding the original bytes.
    Parse(movie);
    EXPECT_EQ(ReadFile(path), movie);
    EXPECT_EQ(movieNode->selection.load(), kSelNeedsConversion);
    EXPECT_TRUE(p.doc.LinksNeedConversion());
    // The later pass must produce exactly the bytes that the rewrite during the download produced.
    ASSERT_TRUE(parser.RewriteFlash(movieNode, p.doc));
    EXPECT_EQ(ReadFile(path), after);
}

// Bytes without a movie header are searched for NUL-bounded strings; the relative one resolves
// against the page folder, and the file stays as it was even with conversion on.
TEST_F(FlashParserTest, AFileNamedLikeAMovieIsReadLikeAClassFile) {
    Settings(1, 1);
    const std::string bytes =
        std::string("\x01\x02", 2) + "x/pic.gif" + '\0' + "http://o.com/z/" + '\0';
    Parse(bytes);
    EXPECT_EQ(Sorted(p.ChildAddresses(movieNode)),
              Sorted({"http://o.com/site/x/pic.gif", "http://o.com/z/"}));
    EXPECT_EQ(ReadFile(path), bytes);
}

} // namespace
