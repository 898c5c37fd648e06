#include "core/address/contained_dir.h"
#include "core/project/address_index.h"
#include "core/project/doc_tree.h"
#include "core/project/file_types.h"
#include "core/project/node_placement.h"
#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// root
//   a (page)            http://s.com/a.htm
//     a1 (file)         http://s.com/a1.gif
//     a2 (page)         http://s.com/d/a2.htm
//       a21 (file)      http://s.com/d/a21.js
//   b (page)            http://s.com/b.htm
//     b1 (file)         http://s.com/b1.css
struct SmallTree {
    // Every pointer below points into this tree; the tests compare them with links and look-up
    // results after the structure changes.
    CVQDocTree tree;
    CVQDocNode* root;
    CVQDocNode *a, *a1, *a2, *a21, *b, *b1;

    // Children are appended in the order shown (a before b, a1 before a2), and every expected walk
    // order below rests on that order.
    SmallTree() {
        root = tree.CreateRoot("Site");
        a = Add(root, kNodePage, "http://s.com/a.htm");
        a1 = Add(a, kNodeFile, "http://s.com/a1.gif");
        a2 = Add(a, kNodePage, "http://s.com/d/a2.htm");
        a21 = Add(a2, kNodeFile, "http://s.com/d/a21.js");
        b = Add(root, kNodePage, "http://s.com/b.htm");
        b1 = Add(b, kNodeFile, "http://s.com/b1.css");
    }
    // The address doubles as the title, so a node's title matches its address.
    CVQDocNode* Add(CVQDocNode* parent, int kind, std::string_view address) {
        return tree.AddNode(parent,
                            CVQNodeInit{.kind = kind, .address = address, .title = address});
    }
};

// Walks the whole tree from the root when start is null, or only the branch at start; the visitor
// always returns true, so the walk never stops early.
std::vector<std::string> Titles(const CVQDocTree& tree, bool levelOrder,
                                CVQDocNode* start = nullptr) {
    std::vector<std::string> seen;
    const auto visit = [&seen](CVQDocNode& n) {
        // Every non-root node walked needs an address of at least 13 characters, since
        // string_view::substr throws std::out_of_range when the start is past the end.
        seen.emplace_back(n.kind == kNodeRoot ? "root" : std::string(n.Address().substr(13)));
        return true;
    };
    if (levelOrder)
        tree.WalkLevelOrder(start, visit);
    else
        tree.WalkPreOrder(start, visit);
    return seen;
}

using Strings = std::vector<std::string>;

// The file work of a deleted branch: files deleted (or aged) where mayTouch allows.
CVQFilesWork DeleteFiles(bool deleteFiles, std::function<std::string(std::string_view)> folderOf) {
    // The flag and the folder callback are captured by value, so the returned work outlives this
    // call; DetachBranch hands it the stored files of the removed branch.
    return [deleteFiles, folderOf](const std::vector<CVQStoredFile>& files) {
        vq::DeleteStoredFiles(files, deleteFiles, folderOf);
    };
}

// An empty name gives the default title, and NodeCount leaves the root out: one page plus one file
// gives 2.
TEST(DocTree, RootTitleAndCount) {
    CVQDocTree tree;
    EXPECT_EQ(tree.CreateRoot("")->Title(), "New Project");
    CVQDocNode* root = tree.CreateRoot("Mine");
    EXPECT_EQ(root->Title(), "Mine");
    EXPECT_EQ(root->kind, kNodeRoot);
    tree.AddPage(root);
    tree.AddFile(root);
    EXPECT_EQ(tree.NodeCount(), 2U);
    tree.CreateRoot("Again"); // replaces the whole tree
    EXPECT_EQ(tree.NodeCount(), 0U);
    // The replacement root starts without children.
    EXPECT_EQ(tree.Root()->firstChild.load(), nullptr);
}

// The changed flag lives outside the tree; an add refused for a null parent must leave it false.
TEST(DocTree, AddingMarksTheProjectChangedAndRefusesWithoutParent) {
    CVQDocTree tree;
    std::atomic<bool> changed{false};
    tree.SetChangedFlag(&changed);
    CVQDocNode* root = tree.CreateRoot("x");
    EXPECT_EQ(tree.AddPage(nullptr), nullptr);
    EXPECT_FALSE(changed);
    EXPECT_NE(tree.AddFile(root), nullptr);
    EXPECT_TRUE(changed);
}

// InsertFileAfter puts the new file straight after a1 and before a2, while Add appends after a's
// last child a2; the count goes from 6 to 8 because the root is never counted.
TEST(DocTree, InsertAfterAndAppendKeepSiblingOrder) {
    SmallTree t;
    CVQDocNode* x = t.tree.InsertFileAfter(t.a1);
    t.tree.SetAddress(x, "http://s.com/x.png#frag");
    CVQDocNode* y = t.Add(t.a, kNodeFile, "http://s.com/y.png");
    EXPECT_EQ(x->Address(), "http://s.com/x.png"); // the fragment is not kept
    EXPECT_EQ(x->kind, kNodeFile);
    EXPECT_EQ(Titles(t.tree, false), (Strings{"root", "a.htm", "a1.gif", "x.png", "d/a2.htm",
                                              "d/a21.js", "y.png", "b.htm", "b1.css"}));
    EXPECT_EQ(x->prev.load(), t.a1);
    EXPECT_EQ(x->next.load(), t.a2);
    EXPECT_EQ(t.a2->prev.load(), x);
    EXPECT_EQ(y->prev.load(), t.a2);
    EXPECT_EQ(t.tree.NodeCount(), 8U);
    EXPECT_EQ(t.tree.InsertFileAfter(t.root), nullptr); // the root has no siblings
}

// Pre-order goes depth first; level order takes every node at depth 1 (a, b), then depth 2 in
// sibling order (a1, a2, b1), then a21.
TEST(DocTree, Walks) {
    SmallTree t;
    EXPECT_EQ(Titles(t.tree, false),
              (Strings{"root", "a.htm", "a1.gif", "d/a2.htm", "d/a21.js", "b.htm", "b1.css"}));
    EXPECT_EQ(Titles(t.tree, true),
              (Strings{"root", "a.htm", "b.htm", "a1.gif", "d/a2.htm", "b1.css", "d/a21.js"}));
    // A walk from a branch never leaves it, even where the branch has a next sibling.
    EXPECT_EQ(Titles(t.tree, false, t.a), (Strings{"a.htm", "a1.gif", "d/a2.htm", "d/a21.js"}));
    EXPECT_EQ(Titles(t.tree, true, t.a), (Strings{"a.htm", "a1.gif", "d/a2.htm", "d/a21.js"}));
    EXPECT_EQ(Titles(t.tree, false, t.a1), (Strings{"a1.gif"}));
    // The visitor returns false on its third call (++visited reaches 3 and 3 < 3 fails), so the
    // walk stops after exactly three nodes.
    int visited = 0;
    t.tree.WalkPreOrder(nullptr, [&visited](CVQDocNode&) { return ++visited < 3; });
    EXPECT_EQ(visited, 3);
}

// Status 3 gives "Incomplete download" for reason -1, the reason itself for a positive code and
// nothing extra for 0; status 4 reads like status 0; reasons 1 to 9 of status 5 each have a filter
// text, while 10 and 0 give the plain text.
TEST(DocTree, StatusTexts) {
    const struct {
        int status;
        int reason;
        const char* text;
    } cases[] = {
        {0, 0, "To be analyzed"},
        {1, 0, "Downloading"},
        {2, 0, "Downloaded"},
        {3, -1, "Error - Incomplete download"},
        {3, 404, "Error - 404"},
        {3, 0, "Error"},
        {4, 0, "To be analyzed"},
        {5, 1, "Filtered out - file is located on a different server"},
        {5, 2, "Filtered out - URL Filter"},
        {5, 3, "Filtered out - File Filter"},
        {5, 4, "Filtered out - file is too big"},
        {5, 5, "Filtered out - file is too small"},
        {5, 6, "Filtered out - preview mode"},
        {5, 7, "Filtered out - file is located outside starting directory"},
        {5, 8, "Filtered out - Level restriction"},
        {5, 9, "Filtered out - robots.txt of the server"},
        {5, 10, "Filtered out"},
        {5, 0, "Filtered out"},
    };
    // The streamed pair names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(vq::StatusText(c.status, c.reason), c.text) << c.status << "/" << c.reason;
}

// Positions at or below the start directory count its depth (c/d gives 2); host and path compare
// without case. Other servers start at -1073741824 and drop by one per directory in the path, so
// other.com/u/v/p.htm gives -1073741826.
TEST(NodePlacement, DirectoryPosition) {
    const std::string start = "http://www.s.com/a/b/";
    const struct {
        const char* address;
        int position;
    } cases[] = {
        {"http://www.s.com/a/b/page.htm", 0},
        {"http://www.s.com/a/b/", 0},
        {"http://WWW.S.COM/A/B/c/d/x.gif", 2},
        {"http://www.s.com/a/x.htm", -1},     // one level above
        {"http://www.s.com/a/c/x.htm", -1},   // a sibling directory
        {"http://www.s.com/x/y/z/p.htm", -3}, // three differing levels
        {"http://other.com/p.htm", -1073741824},
        {"http://other.com/u/v/p.htm", -1073741826},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vq::DirectoryPosition(c.address, start), c.position) << c.address;
    // An address with an empty host counts as another server.
    EXPECT_EQ(vq::DirectoryPosition("http:///x.htm", start), kOtherServerPosition);
}

// NewNodeLevel derives a new node's level from the linking page's level and position plus the new
// node's own position and flags.
TEST(NodePlacement, Levels) {
    const int offsite = kOtherServerPosition;
    const struct {
        const char* name;
        int pageLevel, pagePosition, position;
        bool frame, css;
        int level;
    } cases[] = {
        {"start page below the root", kNoPosition, kNoPosition, 0, false, false, 0},
        {"image on a level-2 page", 2, 0, 0, false, false, 3},
        {"style sheet on a level-2 page", 2, 0, 0, false, true, 2},
        {"frame source on a level-2 page", 2, 0, 1, true, false, 2},
        {"first offsite page", 2, 0, offsite, false, false, 0},
        {"offsite page below an offsite page", 0, offsite - 1, offsite, false, false, 1},
        {"onsite page below an offsite page", 4, offsite - 1, 0, false, false, 5},
        {"outside the starting directory", 1, 0, -2, false, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vq::NewNodeLevel(c.pageLevel, c.pagePosition, c.position, c.frame, c.css),
                  c.level)
            << c.name;
    // Only a .css extension counts, in any case and with the query ignored; a directory named css
    // or a .css.php file does not.
    EXPECT_TRUE(vq::IsStyleSheetAddress("http://s.com/s/Main.CSS?v=2"));
    EXPECT_FALSE(vq::IsStyleSheetAddress("http://s.com/css/page.htm"));
    EXPECT_FALSE(vq::IsStyleSheetAddress("http://s.com/page.css.php"));
}

// Each round gives the six nodes (a, a1, a2, a21, b, b1) a status and reason, a forced-in
// selection and two retries, runs one preparation pass, and reads back statuses and selections in
// that node order.
TEST(DocTree, Preparations) {
    SmallTree t;
    CVQDocNode* nodes[] = {t.a, t.a1, t.a2, t.a21, t.b, t.b1};
    const auto set = [&](std::initializer_list<std::pair<int, int>> states) {
        std::size_t i = 0;
        for (auto [status, reason] : states) {
            nodes[i]->status = status;
            nodes[i]->reason = reason;
            nodes[i]->selection = kSelForcedIn;
            nodes[i]->retries = 2;
            ++i;
        }
    };
    const auto statuses = [&] {
        std::vector<int> out;
        for (CVQDocNode* n : nodes)
            out.push_back(n->status);
        return out;
    };
    const auto selections = [&] {
        std::vector<int> out;
        for (CVQDocNode* n : nodes)
            out.push_back(n->selection);
        return out;
    };
    // In node order: a downloaded, a1 downloading, a2 an incomplete error, a21 a 404 error, b
    // filtered by the file filter, b1 status 4.
    const std::initializer_list<std::pair<int, int>> mixed = {{2, 0},   {1, 0}, {3, -1},
                                                              {3, 404}, {5, 3}, {4, 0}};

    set(mixed);
    t.tree.ResetForNewDownload();
    // The downloaded page a becomes 4 and everything else 0, b1's 4 included; retries are cleared.
    EXPECT_EQ(statuses(), (std::vector<int>{4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.b1->retries, 0);

    set(mixed);
    t.tree.PrepareContinue();
    // Continue keeps downloaded, 404-failed and status-4 nodes, sends the rest back to 0, and
    // deselects only the incomplete a2 (selection 0) while clearing its retries.
    EXPECT_EQ(statuses(), (std::vector<int>{2, 0, 0, 3, 0, 4}));
    EXPECT_EQ(selections(), (std::vector<int>{2, 2, 0, 2, 2, 2}));
    EXPECT_EQ(t.a2->retries, 0);

    set(mixed);
    t.tree.PrepareFailedOnly();
    // Failed-only marks the 404 node a21 with selection 1, clears its retries, and leaves b's
    // retries at 2.
    EXPECT_EQ(selections(), (std::vector<int>{2, 2, 0, 1, 2, 2}));
    EXPECT_EQ(t.a21->retries, 0);
    EXPECT_EQ(t.b->retries, 2);

    set(mixed);
    t.tree.PrepareIncompleteOnly();
    // Incomplete-only marks just a2, the reason -1 error, with selection 1.
    EXPECT_EQ(selections(), (std::vector<int>{2, 2, 1, 2, 2, 2}));

    // Only the branch below a2 (a2 and a21) for a "Download Branch".
    set(mixed);
    t.tree.ResetForNewDownload(t.a2);
    // Only a2 and a21 drop to 0; a, a1, b and b1 keep their states from the mixed list.
    EXPECT_EQ(statuses(), (std::vector<int>{2, 1, 0, 0, 5, 4}));

    // ToggleSelection is static and flips only kSelSelected, leaving kSelForcedIn in place.
    CVQDocTree::ToggleSelection(t.b);
    EXPECT_EQ(t.b->selection, kSelForcedIn | kSelSelected);
    CVQDocTree::ToggleSelection(t.b);
    EXPECT_EQ(t.b->selection, kSelForcedIn);
}

// The same checks run once without and once with the index; the node added after RebuildIndex must
// still be found, so the index follows later adds.
TEST(DocTree, FindByAddressWithAndWithoutIndex) {
    for (bool indexed : {false, true}) {
        SmallTree t;
        if (indexed) {
            ASSERT_TRUE(t.tree.RebuildIndex());
        }
        EXPECT_EQ(t.tree.HasIndex(), indexed);
        CVQDocNode* late = t.Add(t.b, kNodeFile, "http://s.com/Late/");
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/Late"), late) << indexed; // one slash less
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/a2.htm"), t.a2) << indexed;
        // Look-ups ignore case and the fragment.
        EXPECT_EQ(t.tree.FindByAddress("HTTP://S.COM/D/A2.HTM#part"), t.a2) << indexed;
        EXPECT_EQ(t.tree.FindByAddress("HTTP://S.COM/LATE/"), late) << indexed;
        // A longer extension is a different address.
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/a2.html"), nullptr) << indexed;

        // After a move the old address misses and the new one hits.
        t.tree.SetAddress(t.a2, "http://s.com/moved.htm");
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/a2.htm"), nullptr) << indexed;
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/moved.htm"), t.a2) << indexed;

        // Detaching a takes its whole branch, a21 included, out of the look-ups while the other
        // branch stays.
        ASSERT_TRUE(t.tree.DetachBranch(t.a));
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/moved.htm"), nullptr) << indexed;
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/a21.js"), nullptr) << indexed;
        EXPECT_EQ(t.tree.FindByAddress("http://s.com/b1.css"), t.b1) << indexed;
    }
}

// The index folds case eight bytes at a time: at every place in a word, a capital hashes as its
// small letter and every other byte (digits, signs, the bytes of UTF-8) as itself.
TEST(DocTree, IndexHashFoldsExactlyTheAsciiCapitals) {
    // The stem is 13 plus place+3 characters, so the byte under test sits at offsets 16 to 23, one
    // pass for each place in an eight-byte word.
    for (std::size_t place = 0; place < 8; ++place) {
        const std::string stem = "http://s.com/" + std::string(place + 3, 'x');
        for (int byte = 1; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            // Only A to Z map to a small letter; char may be signed, so bytes above 127 fall
            // outside that range and stay as they are.
            const char small = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
            const std::uint32_t hash = CVQAddressIndex::KeyHash(stem + c + "/p.htm");
            EXPECT_EQ(hash, CVQAddressIndex::KeyHash(stem + small + "/p.htm")) << byte;
            // Capitals were just checked equal and small letters equal their capital by the line
            // above, so only non-letters are compared with their byte^0x20 partner, e.g. '@'
            // (0x40) against '`' (0x60).
            if (c != small || (byte >= 'a' && byte <= 'z'))
                continue;
            // A byte that is no letter keeps its hash apart from the byte 32 above it.
            const std::string other = stem + static_cast<char>(byte ^ 0x20) + "/p.htm";
            EXPECT_NE(hash, CVQAddressIndex::KeyHash(other)) << byte;
        }
    }
}

// The way back from a stored file to its node follows later paths and new nodes, and never
// returns a removed one.
TEST(DocTree, FindByLocalPath) {
    // Local paths compare with case; the second argument excludes one node, so the search returns
    // another node sharing the path, or null.
    SmallTree t;
    t.tree.SetLocalPath(t.a, "/c/a.htm");
    t.tree.SetLocalPath(t.a2, "/c/d/a2.htm");
    EXPECT_EQ(t.tree.FindByLocalPath("/c/d/a2.htm"), t.a2);
    EXPECT_EQ(t.tree.FindByLocalPath("/c/D/a2.htm"), nullptr); // the file system tells case
    EXPECT_EQ(t.tree.FindByLocalPath("/c/d/a2.htm", t.a2), nullptr);

    // A changed path drops the old one, and a path given at creation through CVQNodeInit is found
    // too.
    t.tree.SetLocalPath(t.a2, "/c/d/a2.html");
    CVQDocNode* late = t.tree.AddNode(
        t.b, CVQNodeInit{.kind = kNodeFile, .address = "http://s.com/x", .localPath = "/c/x.htm"});
    t.tree.SetLocalPath(t.b1, "/c/a.htm"); // two addresses in one file
    EXPECT_EQ(t.tree.FindByLocalPath("/c/d/a2.htm"), nullptr);
    EXPECT_EQ(t.tree.FindByLocalPath("/c/d/a2.html"), t.a2);
    EXPECT_EQ(t.tree.FindByLocalPath("/c/x.htm"), late);
    // With a and b1 sharing one file, excluding either returns the other.
    EXPECT_EQ(t.tree.FindByLocalPath("/c/a.htm", t.a), t.b1);
    EXPECT_EQ(t.tree.FindByLocalPath("/c/a.htm", t.b1), t.a);

    // Detaching b removes both late and b1 from the path look-up.
    ASSERT_TRUE(t.tree.DetachBranch(t.b));
    EXPECT_EQ(t.tree.FindByLocalPath("/c/x.htm"), nullptr);
    EXPECT_EQ(t.tree.FindByLocalPath("/c/a.htm", t.a), nullptr);
}

// Removes every third of 5000 indexed nodes (i % 3 == 0, 1667 of them); the removed addresses must
// miss and the other 3333 still hit.
TEST(DocTree, IndexSurvivesManyInsertsAndRemovals) {
    CVQDocTree tree;
    CVQDocNode* root = tree.CreateRoot("x");
    ASSERT_TRUE(tree.RebuildIndex());
    std::vector<CVQDocNode*> nodes;
    for (int i = 0; i < 5000; ++i) {
        const std::string address = "http://s.com/p" + std::to_string(i) + ".htm";
        nodes.push_back(tree.AddNode(root, CVQNodeInit{.kind = kNodeFile, .address = address}));
    }
    for (int i = 0; i < 5000; i += 3)
        ASSERT_TRUE(tree.DeleteNodeKeepChildren(nodes[static_cast<std::size_t>(i)]));
    for (int i = 0; i < 5000; ++i) {
        const std::string address = "http://s.com/p" + std::to_string(i) + ".htm";
        EXPECT_EQ(tree.FindByAddress(address),
                  i % 3 == 0 ? nullptr : nodes[static_cast<std::size_t>(i)])
            << address;
    }
}

// With the index forced to fail, FindByAddress walks the tree instead.
TEST(DocTree, LostIndexFallsBackToTheWalk) {
    SmallTree t;
    t.tree.SetIndexFailureForTesting(true);
    EXPECT_FALSE(t.tree.RebuildIndex());
    EXPECT_FALSE(t.tree.HasIndex());
    EXPECT_EQ(t.tree.FindByAddress("http://s.com/b1.css"), t.b1);
}

// Deleting a puts a1 and a2 in its place under the root, before b, so root's first child becomes
// a1 and a2's next becomes b.
TEST(DocTree, DeleteNodeKeepChildrenMovesThemUp) {
    SmallTree t;
    ASSERT_TRUE(t.tree.DeleteNodeKeepChildren(t.a));
    EXPECT_EQ(Titles(t.tree, false),
              (Strings{"root", "a1.gif", "d/a2.htm", "d/a21.js", "b.htm", "b1.css"}));
    EXPECT_EQ(t.a1->parent.load(), t.root);
    EXPECT_EQ(t.a2->next.load(), t.b);
    EXPECT_EQ(t.b->prev.load(), t.a2);
    EXPECT_EQ(t.root->firstChild.load(), t.a1);
    EXPECT_EQ(t.tree.NodeCount(), 5U);
    // Recount walks the tree and must agree with the kept count of 5.
    EXPECT_EQ(t.tree.Recount(), 5U);
    EXPECT_FALSE(t.tree.DeleteNodeKeepChildren(t.root));
    // Appending after the structure changed still goes to the end.
    CVQDocNode* z = t.Add(t.root, kNodeFile, "http://s.com/z.gif");
    EXPECT_EQ(t.b->next.load(), z);
}

// The folder callback gives the save folder only for paths it treats as plainly below it; a1's
// path climbs out with "..", and outside.htm must survive.
TEST(DocTree, DeleteBranchWithFiles) {
    CVQTempDir dir;
    const std::string save = dir.File("save") + "/";
    fs::create_directories(save + "d/e");
    const auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
    touch(save + "a.htm");
    touch(save + "d/a2.htm");
    touch(save + "d/e/a21.js");
    touch(save + "d/keep.txt"); // not in the tree: d stays
    touch(dir.File("outside.htm"));

    SmallTree t;
    t.tree.SetLocalPath(t.a, save + "a.htm");
    t.tree.SetLocalPath(t.a2, save + "d/a2.htm");
    t.tree.SetLocalPath(t.a21, save + "d/e/a21.js");
    t.tree.SetLocalPath(t.a1, save + "../outside.htm"); // a damaged project points outside
    ASSERT_TRUE(t.tree.DetachBranch(t.a, DeleteFiles(true, [&save](std::string_view path) {
                                        return vq::IsPlainlyBelow(path, save) ? save
                                                                              : std::string();
                                    })));
    EXPECT_FALSE(fs::exists(save + "a.htm"));
    EXPECT_FALSE(fs::exists(save + "d/a2.htm"));
    // d/e held only a21.js and is removed once empty; d keeps keep.txt, and the save folder itself
    // stays.
    EXPECT_FALSE(fs::exists(save + "d/e")); // left empty, removed
    EXPECT_TRUE(fs::exists(save + "d/keep.txt"));
    EXPECT_TRUE(fs::exists(save));
    EXPECT_TRUE(fs::exists(dir.File("outside.htm")));
    EXPECT_EQ(Titles(t.tree, false), (Strings{"root", "b.htm", "b1.css"}));
    EXPECT_EQ(t.tree.NodeCount(), 2U);
    // The root cannot be detached.
    EXPECT_FALSE(t.tree.DetachBranch(t.root));
}

// With deleteFiles false no file goes away; the page (HTML group) and the script (Java group) get
// their write time set back about a minute, while the image keeps its time.
TEST(DocTree, DeleteBranchWithoutFilesSetsPagesAndScriptsBack) {
    CVQTempDir dir;
    const auto make = [&dir](const std::string& name) {
        std::ofstream(dir.File(name)) << "x";
        return dir.File(name);
    };
    SmallTree t;
    t.a->group = vq::kGroupHtml;
    t.a1->group = vq::kGroupImage;
    t.a21->group = vq::kGroupJava;
    t.tree.SetLocalPath(t.a, make("a.htm"));
    t.tree.SetLocalPath(t.a1, make("a1.gif"));
    t.tree.SetLocalPath(t.a21, make("a21.js"));
    // a1.gif's unchanged time is the reference; a2 has no local path and adds no file.
    const auto before = fs::last_write_time(dir.File("a1.gif"));
    ASSERT_TRUE(t.tree.DetachBranch(
        t.a, DeleteFiles(false, [&dir](std::string_view) { return dir.Path(); })));
    EXPECT_TRUE(fs::exists(dir.File("a.htm")));
    EXPECT_EQ(fs::last_write_time(dir.File("a1.gif")), before);
    for (const char* name : {"a.htm", "a21.js"}) {
        // The 59 to 61 second window absorbs the moments between writing the three files.
        const auto back = before - fs::last_write_time(dir.File(name));
        EXPECT_GE(back, std::chrono::seconds(59)) << name;
        EXPECT_LE(back, std::chrono::seconds(61)) << name;
    }
}

// Ids follow creation order from 1, the root included; removed ids are not given again, so the
// next node gets 8.
TEST(DocTree, IdsStayWithTheirNodesAndANewTreeIsANewGeneration) {
    SmallTree t;
    const std::uint32_t generation = t.tree.Generation();
    const std::vector<CVQDocNode*> nodes = {t.root, t.a, t.a1, t.a2, t.a21, t.b, t.b1};
    std::vector<std::uint32_t> ids;
    for (CVQDocNode* n : nodes)
        ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(t.tree.DetachBranch(t.a2));
    CVQDocNode* late = t.Add(t.root, kNodeFile, "http://s.com/late.gif");
    {
        // NodeById is called here with the tree lock held.
        std::lock_guard lock(t.tree.Lock());
        EXPECT_EQ(t.tree.NodeById(ids[3]), nullptr); // gone, and never given again
        EXPECT_EQ(t.tree.NodeById(ids[4]), nullptr);
        EXPECT_EQ(t.tree.NodeById(ids[5]), t.b);
        EXPECT_EQ(t.tree.NodeById(late->id), late);
    }
    EXPECT_EQ(late->id, 8U);
    // Edits leave the generation alone; only a new root raises it and restarts ids at 1.
    EXPECT_EQ(t.tree.Generation(), generation);
    t.tree.CreateRoot("again");
    EXPECT_GT(t.tree.Generation(), generation);
    EXPECT_EQ(t.tree.Root()->id, 1U);
}

// Two holds are taken, so the files of a detached branch reach the work only after the second
// ReleaseNodes, while the nodes leave the tree at once.
TEST(DocTree, RemovedNodesWaitForTheLastHold) {
    SmallTree t;
    t.tree.SetLocalPath(t.a21, "/save/d/a21.js");
    std::vector<std::string> freed;
    t.tree.HoldNodes(); // a download
    t.tree.HoldNodes(); // and a conversion pass
    ASSERT_TRUE(t.tree.DetachBranch(t.a, [&freed](const std::vector<CVQStoredFile>& files) {
        for (const CVQStoredFile& file : files)
            freed.push_back(file.path);
    }));
    // Out of the tree at once: not walked, not found, no id.
    EXPECT_EQ(Titles(t.tree, false), (Strings{"root", "b.htm", "b1.css"}));
    EXPECT_EQ(t.tree.NodeCount(), 2U);
    EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/a21.js"), nullptr);
    // A removed node's id reads 0.
    EXPECT_EQ(t.a2->id.load(), 0U);
    // A worker still standing on a removed page reads it; the links it finds make no nodes,
    // and a changed address does not bring it back into the index.
    EXPECT_EQ(t.a21->Address(), "http://s.com/d/a21.js");
    // A removed parent takes no new children.
    EXPECT_EQ(t.tree.AddPage(t.a2), nullptr);
    t.tree.SetAddress(t.a21, "http://s.com/d/moved.js");
    EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/moved.js"), nullptr);
    t.tree.ReleaseNodes();
    // One release of two leaves the files untouched.
    EXPECT_TRUE(freed.empty());
    t.tree.ReleaseNodes();
    EXPECT_EQ(freed, (Strings{"/save/d/a21.js"}));
}

// Four workers each add a page under the root, then 2000 files alternating between the root (even
// i) and that page (odd i), checking each look-up at once; the main thread keeps walking until all
// finish.
TEST(DocTree, WalksWhileWorkersAppend) {
    CVQDocTree tree;
    CVQDocNode* root = tree.CreateRoot("busy");
    ASSERT_TRUE(tree.RebuildIndex());
    constexpr int kWorkers = 4;
    constexpr int kPerWorker = 2000;
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&tree, root, &done, w] {
            CVQDocNode* page = tree.AddPage(root);
            for (int i = 0; i < kPerWorker; ++i) {
                const std::string address =
                    "http://s.com/" + std::to_string(w) + "/" + std::to_string(i) + ".htm";
                CVQDocNode* node = tree.AddNode(i % 2 ? page : root,
                                                CVQNodeInit{.kind = kNodeFile, .address = address});
                // The status is set after AddNode, so a walk may count fewer downloaded nodes than
                // exist, never more.
                node->status = kStatusDownloaded;
                EXPECT_EQ(tree.FindByAddress(address), node);
            }
            ++done;
        });
    }
    // The engine's node search walks without the tree lock while the parsers add.
    do {
        std::size_t seen = 0;
        tree.WalkPreOrder(nullptr, [&seen](CVQDocNode& n) {
            seen += n.status == kStatusDownloaded;
            return true;
        });
        EXPECT_LE(seen, static_cast<std::size_t>(kWorkers * kPerWorker));
    } while (done < kWorkers);
    for (std::thread& t : workers)
        t.join();
    // Each worker adds its page plus 2000 files: 4 × 2001 = 8004.
    EXPECT_EQ(tree.NodeCount(), static_cast<std::size_t>(kWorkers * (kPerWorker + 1)));
    EXPECT_EQ(tree.Recount(), tree.NodeCount());
}

// A parser's look-up reads the address index alone: it neither waits for a writer of the tree
// (another worker's title or path) nor meets a node while its address is being changed.
TEST(DocTree, IndexedLookUpsPassTheTreesWritersAndMovingAddresses) {
    SmallTree t;
    ASSERT_TRUE(t.tree.RebuildIndex());
    // The look-up outlives the writer's hold: were it to wait for the lock, the test fails
    // instead of hanging in the look-up's end.
    std::future<CVQDocNode*> lookUp;
    std::future_status status = std::future_status::timeout;
    {
        // The lock stays held until wait_for returns, so a look-up that waited for it could not
        // finish within the 30 seconds.
        const std::lock_guard writer(t.tree.Lock());
        lookUp = std::async(std::launch::async,
                            [&t] { return t.tree.FindByAddress("http://s.com/d/a2.htm"); });
        status = lookUp.wait_for(std::chrono::seconds(30));
    }
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_EQ(lookUp.get(), t.a2);
    std::atomic<bool> moving{true};
    // The last pass has i = 1999, odd, so a2 ends on d/a2.htm and the final look-up finds it; the
    // trailing slash of elsewhere/ is dropped, matching the look-up without one.
    std::thread mover([&t, &moving] {
        for (int i = 0; i < 2000; ++i)
            t.tree.SetAddress(t.a2, i % 2 ? "http://s.com/d/a2.htm" : "http://s.com/elsewhere/");
        moving = false;
    });
    while (moving) {
        for (const char* address : {"http://s.com/d/a2.htm", "http://s.com/elsewhere"}) {
            CVQDocNode* found = t.tree.FindByAddress(address);
            // Mid-move a look-up may miss, but it must never return another node.
            EXPECT_TRUE(found == nullptr || found == t.a2) << address;
        }
    }
    mover.join();
    EXPECT_EQ(t.tree.FindByAddress("http://s.com/d/a2.htm"), t.a2);
}

// A chain of 200000 nested pages; detaching the root's only child removes every node and brings
// the count back to 0.
TEST(DocTree, DeepChainIsFreedWithoutRecursion) {
    CVQDocTree tree;
    CVQDocNode* n = tree.CreateRoot("deep");
    for (int i = 0; i < 200000; ++i)
        n = tree.AddPage(n);
    EXPECT_EQ(tree.NodeCount(), 200000U);
    EXPECT_TRUE(tree.DetachBranch(tree.Root()->firstChild));
    EXPECT_EQ(tree.NodeCount(), 0U);
}

} // namespace
