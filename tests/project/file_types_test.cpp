/*
 * Tests the built-in file groups: each group bit's index and name, its base and full default
 * extension lists, values that name no group, that no extension is in two groups, lookup that
 * ignores case, and the checks on an extension a user types.
 */
#include "core/project/file_types.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Expected shape of one group's lists: the size and last extension of the base list and of the
// full list.
struct GroupCase {
    int bit;
    const char* name;
    std::size_t baseSize;
    const char* lastOfBase;
    std::size_t fullSize;
    const char* lastOfFull;
};

// The two tables of every group: the base list ends before the extension table begins.
const GroupCase kGroups[] = {
    {vq::kGroupHtml, "HTML", 23, "jsp", 27, "htc"},
    {vq::kGroupImage, "Image", 9, "fif", 16, "apng"},
    {vq::kGroupAudio, "Audio", 8, "mp2", 16, "weba"},
    {vq::kGroupVideo, "Video", 7, "flc", 12, "ogv"},
    {vq::kGroupJava, "Java", 2, "class", 3, "mjs"},
    {vq::kGroupDocument, "Document", 7, "xlw", 10, "webmanifest"},
    {vq::kGroupArchive, "Archive", 11, "tar", 11, "tar"},
    {vq::kGroupOther, "Other", 2, "exe", 8, "wasm"},
};

TEST(FileTypes, DefaultListsOfEachGroup) {
    for (std::size_t i = 0; i < std::size(kGroups); ++i) {
        const GroupCase& g = kGroups[i];
        SCOPED_TRACE(g.name);
        // Indexes follow table order, so kGroups must list the groups in that order.
        EXPECT_EQ(vq::FileGroupIndex(g.bit), static_cast<int>(i));
        EXPECT_EQ(vq::FileGroupName(g.bit), g.name);

        const CVQCustomArray base = vq::DefaultExtList(g.bit, false);
        ASSERT_EQ(base.size(), g.baseSize);
        EXPECT_EQ(base.back().ext, g.lastOfBase);
        const CVQCustomArray full = vq::DefaultExtList(g.bit, true);
        ASSERT_EQ(full.size(), g.fullSize);
        EXPECT_EQ(full.back().ext, g.lastOfFull);
        // The full list starts with the base list unchanged; Archive's lists have the same size,
        // so its full list adds nothing.
        EXPECT_TRUE(std::equal(base.begin(), base.end(), full.begin()));
        for (const CVQFileExt& e : full)
            EXPECT_EQ(e, CVQFileExt{.ext = e.ext}) << e.ext; // enabled, no size limits
    }
}

TEST(FileTypes, ValuesThatAreNoGroup) {
    // None of these values is a group; each gives index -1, an empty name and an empty list.
    for (int bit : {0, 3, 4, 512, static_cast<int>(vq::kGroupAll), -1}) {
        EXPECT_EQ(vq::FileGroupIndex(bit), -1) << bit;
        EXPECT_EQ(vq::FileGroupName(bit), "") << bit;
        EXPECT_TRUE(vq::DefaultExtList(bit, true).empty()) << bit;
    }
}

// Classification takes the first list that holds an extension; a default extension in two
// groups would never reach the second one.
TEST(FileTypes, NoDefaultExtensionBelongsToTwoGroups) {
    std::set<std::string> seen;
    for (int bit : vq::kFileGroupOrder)
        for (const CVQFileExt& e : vq::DefaultExtList(bit, true))
            EXPECT_TRUE(seen.insert(e.ext).second) << e.ext;
}

TEST(FileTypes, FindExtIgnoresCase) {
    CVQCustomArray list = vq::DefaultExtList(vq::kGroupImage, true);
    // as_const picks the const overload; the match ignores case but needs the whole extension, so
    // jpe does not find jpeg.
    const CVQFileExt* jpeg = vq::FindExt(std::as_const(list), "JPeG");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->ext, "jpeg");
    EXPECT_EQ(vq::FindExt(list, "jpe"), nullptr);
    EXPECT_EQ(vq::FindExt(list, ""), nullptr);
    EXPECT_EQ(vq::FindExt(CVQCustomArray{}, "gif"), nullptr);

    // An unchecked extension stays in its list.
    vq::FindExt(list, "GIF")->enabled = 0;
    // The non-const overload gives a writable entry, and a disabled entry is still found.
    ASSERT_NE(vq::FindExt(list, "gif"), nullptr);
    EXPECT_EQ(vq::FindExt(list, "gif")->enabled, 0);
}

TEST(FileTypes, MakeFileExtFromTypedText) {
    const std::string longest(32, 'x');
    // A leading dot and outer spaces are dropped and case is lowered; 32 characters fit but 33 do
    // not; empty text, a lone dot, and a dot, slash, space or quote inside are all rejected.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {".JPG", "jpg"}, {"  png ", "png"}, {longest, longest}, {longest + "x", {}}, {"", {}},
        {".", {}},       {"tar.gz", {}},    {"a/b", {}},        {"a b", {}},         {"q\"", {}},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<CVQFileExt> entry = vq::MakeFileExt(text);
        EXPECT_EQ(entry.has_value(), expected.has_value()) << text;
        if (entry && expected) {
            EXPECT_EQ(entry->ext, *expected);
            // A new entry starts enabled.
            EXPECT_EQ(entry->enabled, 1);
        }
    }
}

} // namespace
