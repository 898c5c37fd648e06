// The page rewrite of the reduce factor, chunk by chunk.
#include "core/export/page_shrinker.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

// Each case runs with factor 3, so sizes are divided with the remainder dropped: 600 becomes 200,
// 61 becomes 20, and 200 in the rows list becomes 66. A percentage, a "*" value, text outside a
// tag and an attribute cut off at the end of the input are all expected to stay as they are.
TEST(PageShrinker, DividesNumericSizesAndLeavesTheRest) {
    const struct {
        const char* page;
        const char* shrunk;
    } cases[] = {
        {"<img width=600 height=\"300\">", "<img width=200 height=\"100\">"},
        {"<table WIDTH = \"50%\" height=*>", "<table WIDTH = \"50%\" height=*>"},
        {"<td borderwidth='30'>", "<td borderwidth='10'>"},
        {"<img width=&quot;90&quot;>", "<img width=&quot;30&quot;>"},
        {"<img width=\r\n61>", "<img width=\r\n20>"},
        {"<p>width is 600</p>", "<p>width is 600</p>"},
        {"<frameset cols=\"300,*,20%\" rows=600,200><frame cols=90>",
         "<frameset cols=\"100,*,20%\" rows=200,66><frame cols=90>"},
        {"<img width=", "<img width="},
    };
    // The streamed page is the failure note, so a failing case shows which input broke.
    for (const auto& c : cases)
        EXPECT_EQ(CVQPageShrinker::ShrinkChunk(c.page, 3), c.shrunk) << c.page;
    // A factor of 1 is expected to give back the page unchanged.
    EXPECT_EQ(CVQPageShrinker::ShrinkChunk("<img width=600>", 1), "<img width=600>");
}

TEST(PageShrinker, AnAttributeSplitBetweenChunksStaysAndPausesFollowTheChunks) {
    CVQTempDir dir;
    // "width=600" straddles the first chunk's end.
    std::string page(CVQPageShrinker::kChunkBytes - 7, ' ');
    page += "width=600 <img width=600>";
    // The page now spans 51 full chunks plus 18 bytes.
    page += std::string(CVQPageShrinker::kChunkBytes * 50, ' ');
    vq::test::WriteFile(dir.File("in.htm"), page);
    int pauses = 0;
    ASSERT_TRUE(
        CVQPageShrinker::ShrinkFile(dir.File("in.htm"), dir.File("out.htm"), 2, [&] { ++pauses; }));
    const std::string out = vq::test::ReadFile(dir.File("out.htm"));
    EXPECT_NE(out.find("width=600 <img width=300>"), std::string::npos);
    // Two pauses means there is no pause after every chunk and none after the short last one.
    EXPECT_EQ(pauses, 2); // after the first chunk and the 51st
    // In memory the same bytes and the same pauses.
    EXPECT_EQ(CVQPageShrinker::Shrink(page, 2, [&] { ++pauses; }), out);
    EXPECT_EQ(pauses, 4);
    // A missing input file makes ShrinkFile return false, and the pause callback can be left out.
    EXPECT_FALSE(CVQPageShrinker::ShrinkFile(dir.File("missing.htm"), dir.File("o.htm"), 2));
}

} // namespace
