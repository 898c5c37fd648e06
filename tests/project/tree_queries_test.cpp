/*
 * Tests CVQTreeQueries over a CVQDoc: snapshots that outlive their nodes, ids that are never
 * reused, moving branches, forward and backward search, pre-order walks steered by a callback,
 * selection toggles, and reads while another thread adds nodes. The fixture builds the pictured
 * tree in a new project whose folder lies in a temporary directory. Each query returns
 * CVQNodeSnapshot copies, so held results keep their values after the tree changes.
 */
#include "core/project/doc.h"
#include "core/project/tree_queries.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// root
//   a (page)        http://s.com/a.htm
//     a1 (file)     http://s.com/a1.gif
//     a2 (page)     http://s.com/d/a2.htm
//       a21 (file)  http://s.com/d/a21.js
//   b (page)        http://s.com/b.htm
//     b1 (file)     http://s.com/b1.css
struct TreeQueriesFixture : ::testing::Test {
    TreeQueriesFixture() {
        options.autoSave = false;
        doc.NewProject();
        // The project folder points into the temporary directory, so any save lands there.
        doc.EditSettings([&](CVQPrjSettings& s) { s.projectDir = dir.File("save") + "/"; });
        root = queries.RootId();
        a = Add(root, kNodePage, "http://s.com/a.htm");
        a1 = Add(a, kNodeFile, "http://s.com/a1.gif");
        a2 = Add(a, kNodePage, "http://s.com/d/a2.htm");
        a21 = Add(a2, kNodeFile, "http://s.com/d/a21.js");
        b = Add(root, kNodePage, "http://s.com/b.htm");
        b1 = Add(b, kNodeFile, "http://s.com/b1.css");
    }
    std::uint32_t Add(std::uint32_t parent, int kind, std::string_view address) {
        return queries.AddNode(
            parent, CVQNodeInit{.kind = kind, .address = address, .title = address.substr(13)});
    }
    // The titles of a pre-order walk below start, with their depths.
    std::vector<std::string> Walked(std::uint32_t start,
                                    VQWalkStep (*step)(const CVQNodeSnapshot&)) {
        std::vector<std::string> seen;
        queries.Walk(start, true, [&](const CVQNodeSnapshot& n) {
            // Only the root has parentId 0 and is recorded as "root". The callback's step decides
            // whether the walk enters, passes over or stops.
            seen.push_back(std::to_string(n.depth) + ":" + (n.parentId ? n.title : "root"));
            return step(n);
        });
        return seen;
    }

    // Declaration order is construction order: options exists before doc is given it, and doc
    // before queries.
    CVQTempDir dir;
    CVQProgramOptions options;
    CVQDoc doc{options};
    CVQTreeQueries queries{doc};
    std::uint32_t root = 0, a = 0, a1 = 0, a2 = 0, a21 = 0, b = 0, b1 = 0;
};

TEST_F(TreeQueriesFixture, ASnapshotHeldOutlivesItsDeletedNode) {
    const std::optional<CVQNodeSnapshot> held = queries.Node(a2);
    ASSERT_TRUE(held);
    const std::vector<CVQNodeSnapshot> children = queries.Children(a);

    // Afterwards, Gone lists the ids that no longer exist in the order asked, and Nodes silently
    // drops them. Every change through a gone id fails, returning false or 0.
    EXPECT_TRUE(queries.DeleteBranch(a2, false, false));

    // The copies keep every value; the ids find nothing any more, and no id comes back.
    EXPECT_EQ(held->title, "d/a2.htm");
    EXPECT_EQ(held->address, "http://s.com/d/a2.htm");
    EXPECT_EQ(held->parentId, a);
    EXPECT_TRUE(held->hasChildren);
    ASSERT_EQ(children.size(), 2U);
    EXPECT_EQ(children[1].id, a2);
    EXPECT_FALSE(queries.Node(a2));
    EXPECT_FALSE(queries.Node(a21));
    EXPECT_TRUE(queries.Children(a2).empty());
    EXPECT_TRUE(queries.PathToRoot(a21).empty());
    EXPECT_EQ(queries.Gone({a, a2, a21, b}), (std::vector<std::uint32_t>{a2, a21}));
    const std::vector<CVQNodeSnapshot> left = queries.Nodes({a21, b, a2});
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0].title, "b.htm");
    EXPECT_FALSE(queries.SetTitle(a2, "again"));
    EXPECT_FALSE(queries.DeleteBranch(a2, false, false));
    // The root can never be deleted.
    EXPECT_FALSE(queries.DeleteBranch(root, false, false)); // the root stays
    EXPECT_EQ(queries.AddNode(a2, CVQNodeInit{}), 0U);
    EXPECT_EQ(queries.SizeOf({a2, a21}), 0U);
    EXPECT_EQ(queries.Addresses({a2, b}), (std::vector<std::string>{"http://s.com/b.htm"}));
    const std::uint32_t fresh = Add(a, kNodeFile, "http://s.com/new.gif");
    // The next id is above every earlier one, so a2's id is never given out again.
    EXPECT_GT(fresh, b1);
}

TEST_F(TreeQueriesFixture, AMovedNodeKeepsItsIdAndTellsItsNewPlace) {
    // Onto another page: directly after it under that page's parent.
    EXPECT_EQ(queries.MoveBranch(a2, b), root);
    EXPECT_EQ(queries.PathToRoot(a21), (std::vector<std::uint32_t>{a21, a2, root}));
    const std::optional<CVQNodeSnapshot> moved = queries.Node(a2);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->depth, 1);
    EXPECT_EQ(queries.Node(a21)->depth, 2);
    std::vector<std::uint32_t> order;
    for (const CVQNodeSnapshot& c : queries.Children(root))
        order.push_back(c.id);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{a, b, a2}));

    // Into its own branch, onto a node that is gone, or the root itself: nothing moves.
    EXPECT_EQ(queries.MoveBranch(a2, a21), 0U);
    EXPECT_EQ(queries.MoveBranch(root, b), 0U);
    ASSERT_TRUE(queries.DeleteBranch(b1, false, false));
    EXPECT_EQ(queries.MoveBranch(a1, b1), 0U);
    EXPECT_EQ(queries.Node(a1)->parentId, a);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TreeQueriesFixture, FindFollowsTheTreeAsItChanges) {
    const auto matching = [](std::string text) {
        return
            [text](const CVQNodeSnapshot& n) { return n.address.find(text) != std::string::npos; };
    };
    EXPECT_EQ(queries.Find(root, true, matching(".css")), b1);
    // Going up from b1 runs backwards in pre-order through b and then a21. a21 matches "/d/"
    // before a2 is reached. The start node itself is not tested, so the forward search from b1,
    // the last node, finds nothing.
    EXPECT_EQ(queries.Find(b1, false, matching("/d/")), a21); // up: the last one before
    EXPECT_EQ(queries.Find(b1, true, matching(".")), 0U);     // no wrapping around
    EXPECT_EQ(queries.Find(root, false, matching(".")), 0U);  // up from the root: nothing

    ASSERT_TRUE(queries.DeleteBranch(b, false, false));
    EXPECT_EQ(queries.Find(root, true, matching(".css")), 0U);
    EXPECT_EQ(queries.Find(b1, true, matching(".")), 0U); // a start that went finds nothing
    const std::uint32_t css = Add(a2, kNodeFile, "http://s.com/d/late.css");
    EXPECT_EQ(queries.Find(a, true, matching(".css")), css);
    // Find reads the current address, so the renamed node stops matching ".css".
    ASSERT_TRUE(queries.SetAddress(css, "http://s.com/d/late.png"));
    EXPECT_EQ(queries.Find(a, true, matching(".css")), 0U);
    // The "#top" fragment does not stop the lookup from matching the stored address.
    EXPECT_EQ(queries.FindAddress("http://s.com/d/late.png#top"), css);
}

TEST_F(TreeQueriesFixture, WalksGoIntoPastOrStop) {
    const auto into = [](const CVQNodeSnapshot&) { return VQWalkStep::kInto; };
    const auto pastPages = [](const CVQNodeSnapshot& n) {
        // Pages are reported but not entered. Root is not a page, so the walk still goes into it.
        return n.kind == kNodePage ? VQWalkStep::kPast : VQWalkStep::kInto;
    };
    const auto stopAtB = [](const CVQNodeSnapshot& n) {
        return n.title == "b.htm" ? VQWalkStep::kStop : VQWalkStep::kInto;
    };
    EXPECT_EQ(Walked(0, into),
              (std::vector<std::string>{"0:root", "1:a.htm", "2:a1.gif", "2:d/a2.htm", "3:d/a21.js",
                                        "1:b.htm", "2:b1.css"}));
    EXPECT_EQ(Walked(0, pastPages), (std::vector<std::string>{"0:root", "1:a.htm", "1:b.htm"}));
    const std::vector<std::string> stopped = Walked(0, stopAtB);
    // Six entries: root, a, a1, a2, a21, b.
    EXPECT_EQ(stopped.size(), 6U); // b is the last one shown, its child never
    EXPECT_EQ(stopped.back(), "1:b.htm");
    // Below a start node the walk never leaves its branch.
    EXPECT_EQ(Walked(a2, into), (std::vector<std::string>{"2:d/a2.htm", "3:d/a21.js"}));
    EXPECT_TRUE(Walked(a21 + 100, into).empty());
}

TEST_F(TreeQueriesFixture, SelectionTogglesSkipTheRootAndNodesGone) {
    ASSERT_TRUE(queries.DeleteBranch(b, false, false));
    doc.SetModified(false);
    // Only a1 is toggled and returned: the root is skipped, and b1 went with b.
    EXPECT_EQ(queries.ToggleSelection({root, a1, b1}), (std::vector<std::uint32_t>{a1}));
    EXPECT_EQ(queries.Node(a1)->selection, kSelSelected);
    EXPECT_TRUE(doc.IsModified());
    queries.ToggleSelection({a1});
    EXPECT_EQ(queries.Node(a1)->selection, kSelNone);
}

// A worker adds nodes while the window reads: every read is whole, and the counts only grow.
TEST_F(TreeQueriesFixture, ReadsWhileAWorkerAddsNodes) {
    // b starts with b1, so after 2000 additions it has 2001 children. Each read must be no shorter
    // than the last and hold only children of b.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            Add(b, kNodeFile, "http://s.com/f" + std::to_string(i) + ".gif");
        done = true;
    });
    std::size_t last = 0;
    while (!done) {
        const std::vector<CVQNodeSnapshot> children = queries.Children(b);
        ASSERT_GE(children.size(), last);
        last = children.size();
        for (const CVQNodeSnapshot& c : children)
            ASSERT_EQ(c.parentId, b);
    }
    worker.join();
    EXPECT_EQ(queries.Children(b).size(), 2001U);
}

} // namespace
