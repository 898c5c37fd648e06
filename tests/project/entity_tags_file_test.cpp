// The entity tags of stored files in the project file: an optional section after the server's
// rules, so that a file of an earlier version opens as it was and an earlier version opens a file
// with tags (its reader stops before them).
#include "core/project/archive_writer.h"
#include "core/project/doc_tree.h"
#include "core/project/project_file.h"
#include "core/project/project_settings.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A project of the version before entity tags: three downloaded files below the project's
// folder, written by that version's terminal front end.
const std::string kEarlier = "project/before-entity-tags.vqp";

std::string ProjectDir() {
    const std::string path = vq::test::DataPath(kEarlier);
    return path.substr(0, path.rfind('/') + 1);
}

struct Project {
    CVQPrjSettings settings;
    CVQDocTree tree;
};

VQFileResult Read(std::string_view bytes, Project& p) {
    return CVQProjectFile::ReadBytes(bytes, ProjectDir(), p.settings, p.tree);
}

std::string Write(const Project& p) {
    return CVQProjectFile::WriteBytes(p.settings, p.tree, ProjectDir());
}

std::vector<CVQDocNode*> Nodes(const CVQDocTree& tree) {
    std::vector<CVQDocNode*> nodes;
    for (CVQDocNode* n = tree.Root(); n; n = CVQDocTree::NextPreOrder(n, tree.Root()))
        nodes.push_back(n);
    return nodes;
}

std::vector<std::string> Tags(const CVQDocTree& tree) {
    std::vector<std::string> tags;
    for (CVQDocNode* n : Nodes(tree))
        tags.push_back(tree.EntityTag(n));
    return tags;
}

// Appends a tag section of the case's own making.
std::string WithSection(std::string bytes, std::uint32_t mark, std::uint32_t count,
                        const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
    CVQArchiveWriter out(&bytes);
    out.Dword(mark);
    out.Dword(count);
    for (const auto& [position, tag] : entries) {
        out.Dword(position);
        out.String(tag);
    }
    out.Flush();
    return bytes;
}

constexpr std::uint32_t kMark = 0x47415445; // "ETAG"

TEST(EntityTagsFile, AnEarlierFileOpensAndIsWrittenAsItWas) {
    const std::string earlier = vq::test::ReadFile(vq::test::DataPath(kEarlier));
    Project p;
    ASSERT_EQ(Read(earlier, p), VQFileResult::Ok);
    ASSERT_EQ(p.tree.NodeCount(), 3u);
    EXPECT_EQ(p.settings.title, "Old format");
    EXPECT_EQ(p.settings.robots, 1);
    for (CVQDocNode* n : Nodes(p.tree)) {
        if (n != p.tree.Root()) {
            EXPECT_EQ(n->status, kStatusDownloaded) << n->Address();
        }
    }
    EXPECT_EQ(Tags(p.tree), std::vector<std::string>(4));
    // Without tags no section is added.
    const std::string plain = Write(p);
    EXPECT_EQ(plain.find("ETAG"), std::string::npos);
    Project again;
    ASSERT_EQ(Read(plain, again), VQFileResult::Ok);
    EXPECT_EQ(Write(again), plain);
}

TEST(EntityTagsFile, TagsFollowTheEarlierFormatAndComeBack) {
    const std::string earlier = vq::test::ReadFile(vq::test::DataPath(kEarlier));
    Project p;
    ASSERT_EQ(Read(earlier, p), VQFileResult::Ok);
    const std::vector<CVQDocNode*> nodes = Nodes(p.tree);
    const std::string plain = Write(p);
    p.tree.SetEntityTag(nodes[1], "\"index-1\"");
    p.tree.SetEntityTag(nodes[3], "W/\"3c-5f\"");
    const std::string bytes = Write(p);
    // The tags follow everything an earlier reader reads, which stops where the file without
    // them ends (before its seal).
    ASSERT_GT(bytes.size(), plain.size());
    EXPECT_EQ(bytes.substr(0, plain.size() - 8), plain.substr(0, plain.size() - 8));

    Project again;
    ASSERT_EQ(Read(bytes, again), VQFileResult::Ok);
    EXPECT_EQ(Tags(again.tree), (std::vector<std::string>{"", "\"index-1\"", "", "W/\"3c-5f\""}));
    EXPECT_EQ(Write(again), bytes);

    // A removed node takes its tag with it; a tree taken over brings its tags.
    again.tree.DetachBranch(Nodes(again.tree)[3]);
    CVQDocTree taken;
    taken.TakeFrom(again.tree);
    EXPECT_EQ(taken.EntityTag(Nodes(taken)[1]), "\"index-1\"");
    EXPECT_EQ(taken.EntityTag(Nodes(taken)[2]), "");
}

TEST(EntityTagsFile, DamagedOrHostileSectionsKeepOnlyUsableTags) {
    const std::string earlier = vq::test::ReadFile(vq::test::DataPath(kEarlier));
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> tags;
    } cases[] = {
        {"hostile tags and positions",
         WithSection(earlier, kMark, 5,
                     {{1, "\"a\"\r\nX-Injected: 1"},
                      {2, "\"" + std::string(800, 'x') + "\""},
                      {99, "\"far\""},
                      {0xFFFFFFFF, "\"none\""},
                      {3, "\"kept\""}}),
         {"", "", "", "\"kept\""}},
        {"a count the file does not hold",
         WithSection(earlier, kMark, 1000000, {{1, "\"a\""}}),
         {"", "\"a\"", "", ""}},
        {"another section", WithSection(earlier, 0x12345678, 1, {{1, "\"a\""}}), {"", "", "", ""}},
        {"cut in the mark", earlier + "ET", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        ASSERT_EQ(Read(c.bytes, p), VQFileResult::Ok);
        EXPECT_EQ(p.tree.NodeCount(), 3u);
        EXPECT_EQ(Tags(p.tree), c.tags);
    }
}

} // namespace
