// The contents model against the tree it shows: both views under each view setting, the notices
// of a running download, find, and the pictures' table.
#include "core/project/file_types.h"
#include "desktop/shell/contents/contents_find.h"
#include "desktop/shell/contents/contents_model.h"
#include "desktop/shell/contents/contents_pictures.h"
#include "tests/support/project_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Gathers the project's tree notices as the window does.
class CVQNoticeSink : public CVQDocObserver {
public:
    // Messages are dropped, and Ask returns the preselected answer, so no question blocks a test.
    void ShowMessage(const std::string&, VQIcon) override {}
    VQAnswer Ask(const std::string&, bool, VQAnswer preselected) override { return preselected; }
    // Tree notices collect in changes. Tests hand them to a model with Take, as the window does.
    void TreeChanged(const CVQTreeNotice& notice) override { changes.Tree(notice); }
    CVQChangeSet changes;
};

class ContentsModelTest : public CVQProjectTest {
protected:
    // The observer is set before the tree is built. The tree is site > Home > (A page > pic.png,
    // b.zip, Other). The host "Site.test" and the directory "Dir" differ in case from the other
    // addresses, so the map view must merge them. The final Take empties the set, so every test
    // starts with no pending notices.
    ContentsModelTest() {
        doc.SetObserver(&sink);
        doc.Tree().SetTitle(root, "site");
        home = Add(root, kNodePage, "Home", "http://Site.test/index.html", vq::kGroupHtml,
                   kStatusDownloaded, "index.html");
        a = Add(home, kNodePage, "A page", "http://site.test/Dir/a.html", vq::kGroupHtml,
                kStatusDownloaded, "Dir/a.html");
        pic = Add(a, kNodeFile, "pic.png", "http://site.test/dir/pic.png", vq::kGroupImage,
                  kStatusError, "dir/pic.png");
        zip = Add(home, kNodeFile, "b.zip", "http://site.test/dir/b.zip", vq::kGroupArchive,
                  kStatusFiltered, "");
        other = Add(home, kNodePage, "Other", "http://other.test/", vq::kGroupHtml,
                    kStatusToAnalyze, "");
        sink.changes.Take();
    }

    // A local file is saved only when path is not empty. The level is 0 under the root and the
    // parent's level plus one elsewhere, e.g. Home 0, A page 1, pic.png 2. after names the sibling
    // to insert behind, as the notice test checks with zip.
    CVQDocNode* Add(CVQDocNode* parent, int kind, const char* title, const char* address, int group,
                    int status, const std::string& path, CVQDocNode* after = nullptr) {
        CVQNodeInit init;
        init.kind = kind;
        init.title = title;
        init.address = address;
        const std::string local = path.empty() ? std::string() : Save(path);
        init.localPath = local;
        init.group = group;
        init.status = status;
        init.level = parent == root ? 0 : parent->level + 1;
        return doc.Tree().AddNode(parent, init, after);
    }

    // The rows, one a line, indented by depth; every branch read as a user opening it would.
    std::string Dump(CVQContentsModel& model, const QModelIndex& parent = {}, int depth = 0) {
        // The structure view reads a branch only when it is fetched. Without fetchMore, rowCount
        // under an unread branch would be 0 and the dump would stop there.
        if (model.canFetchMore(parent))
            model.fetchMore(parent);
        std::string text;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // One space per level of depth, e.g. " Home" at depth 1 and "   pic.png" at depth 3.
            text += std::string(static_cast<std::size_t>(depth), ' ') +
                    index.data().toString().toStdString() + "\n";
            text += Dump(model, index, depth + 1);
        }
        return text;
    }

    CVQNoticeSink sink;
    CVQDocNode* home = nullptr;
    CVQDocNode* a = nullptr;
    CVQDocNode* pic = nullptr;
    CVQDocNode* zip = nullptr;
    CVQDocNode* other = nullptr;
};

TEST_F(ContentsModelTest, EachViewSettingShowsItsRows) {
    // CVQTreeView fields, in order: structure view, group filter, downloaded only, limit on,
    // maximum, update mode.
    auto structure = [](int groups, bool limit, int max) {
        return CVQTreeView{true, groups, false, limit, max, 2};
    };
    auto map = [](int groups, bool onlyDownloaded) {
        return CVQTreeView{false, groups, onlyDownloaded, false, 0, 2};
    };
    // In the "limit 2" row only Home and A page remain, the first two nodes below the root in
    // pre-order. "Downloaded only" keeps a.html and index.html and drops pic.png (error), b.zip
    // (filtered) and other.test (to analyze).
    const struct {
        const char* name;
        CVQTreeView view;
        const char* rows;
    } table[] = {
        {"structure, everything", structure(vq::kGroupAll, false, 0),
         "site\n Home\n  A page\n   pic.png\n  b.zip\n  Other\n"},
        {"structure, pages only", structure(vq::kGroupHtml, false, 0),
         "site\n Home\n  A page\n  Other\n"},
        {"structure, limit 2: the first two in pre-order", structure(vq::kGroupAll, true, 2),
         "site\n Home\n  A page\n"},
        {"structure, limit on with 0: no limit", structure(vq::kGroupAll, true, 0),
         "site\n Home\n  A page\n   pic.png\n  b.zip\n  Other\n"},
        // Directories that differ only in case share a folder; a directory address without a
        // file shows as default.htm; folders come before files, each kind by name.
        {"map, everything", map(vq::kGroupAll, false),
         "site\n other.test\n  default.htm\n Site.test\n  Dir\n   a.html\n   b.zip\n   pic.png\n"
         "  index.html\n"},
        {"map, downloaded only", map(vq::kGroupAll, true),
         "site\n Site.test\n  Dir\n   a.html\n  index.html\n"},
        {"map, pages only", map(vq::kGroupHtml, false),
         "site\n other.test\n  default.htm\n Site.test\n  Dir\n   a.html\n  index.html\n"},
    };
    for (const auto& row : table) {
        // A fresh model per row, so nothing built under one view setting carries into the next.
        CVQContentsModel model;
        model.Rebuild(&doc, row.view);
        EXPECT_EQ(Dump(model), row.rows) << row.name;
    }
}

TEST_F(ContentsModelTest, TheStructureViewReadsABranchOnlyWhenItOpens) {
    CVQContentsModel model;
    model.Rebuild(&doc, CVQTreeView{true, vq::kGroupAll, false, false, 0, 2});
    // ItemCount counts the items built so far; 1 means only the root item exists.
    EXPECT_EQ(model.ItemCount(), 1u) << "only the root until it opens";
    const QModelIndex rootIndex = model.RootIndex();
    EXPECT_TRUE(model.hasChildren(rootIndex));
    model.fetchMore(rootIndex);
    // After the root opens there are 2 items: the root and Home. Home's own children are still
    // unread.
    EXPECT_EQ(model.ItemCount(), 2u);
    // Looking a deep node up reads the branches above it.
    const QModelIndex found = model.IndexOf(pic->id);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.data().toString(), "pic.png");
    // a->id is atomic, so load() gives the plain value NodeId returns.
    EXPECT_EQ(model.NodeId(found.parent()), a->id.load());
}

TEST_F(ContentsModelTest, NodeNoticesFollowTheUpdateModeAndTheLimit) {
    const struct {
        const char* name;
        CVQTreeView view;
        bool shown;
        // placed is the expected number of Placed signals the notice causes.
        int placed;
    } table[] = {
        {"mode 0 ignores notices", {true, vq::kGroupAll, false, false, 0, 0}, false, 0},
        {"mode 1 places (and the view expands)",
         {true, vq::kGroupAll, false, false, 0, 1},
         true,
         1},
        {"mode 2 places", {true, vq::kGroupAll, false, false, 0, 2}, true, 1},
        {"the view already holds its maximum", {true, vq::kGroupAll, false, true, 3, 2}, false, 0},
        {"limit on with 0: notices place nothing",
         {true, vq::kGroupAll, false, true, 0, 2},
         false,
         0},
        {"the site map places by address", {false, vq::kGroupAll, false, false, 0, 2}, true, 1},
    };
    for (const auto& row : table) {
        CVQContentsModel model;
        model.Rebuild(&doc, row.view);
        // Every branch is read first, so a placed node lands in a branch that has been read and
        // IndexOf can find it.
        Dump(model); // every branch open
        // The spy is created after the dump, so it counts only the placements the new notice
        // causes.
        QSignalSpy placed(&model, &CVQContentsModel::Placed);
        // Inserted after b.zip, so Home's children become A page, b.zip, new.gif, Other.
        CVQDocNode* added = Add(home, kNodeFile, "new.gif", "http://site.test/new.gif",
                                vq::kGroupImage, kStatusToAnalyze, "new.gif", zip);
        doc.TreeNotice(added, VQTreeChange::Added);
        // Take hands the notice over and empties the set, so the next Apply sees only the
        // deletion.
        model.Apply(sink.changes.Take());
        const QModelIndex index = model.IndexOf(added->id);
        EXPECT_EQ(index.isValid(), row.shown) << row.name;
        EXPECT_EQ(placed.count(), row.placed) << row.name;
        // Only the structure view keeps tree order; the map view sorts by address, so the sibling
        // check would not hold there.
        if (row.shown && row.view.structure) {
            // In its place: after its previous sibling.
            EXPECT_EQ(model.NodeId(index.sibling(index.row() - 1, 0)), zip->id.load()) << row.name;
        }
        const auto addedId = added->id.load(); // the node is freed with its branch
        // Deleting the branch returns the tree to its five nodes, so each row of the table starts
        // from the same tree.
        doc.DeleteBranch(added, false);
        model.Apply(sink.changes.Take());
        EXPECT_FALSE(model.IndexOf(addedId).isValid()) << row.name;
    }
}

TEST_F(ContentsModelTest, ABranchOpenedAfterItGrewShowsItsNewNodes) {
    // The view's limit is on, as in a new project; the branch is read only after it grew.
    CVQContentsModel model;
    // A limit of 100 is never reached by these six nodes.
    model.Rebuild(&doc, CVQTreeView{true, vq::kGroupAll, false, true, 100, 2});
    // The notice arrives before any branch has been read. The model must not lose it, and the
    // later Dump, reading Home's branch, shows new.gif after b.zip.
    CVQDocNode* added = Add(home, kNodeFile, "new.gif", "http://site.test/new.gif", vq::kGroupImage,
                            kStatusToAnalyze, "new.gif", zip);
    doc.TreeNotice(added, VQTreeChange::Added);
    model.Apply(sink.changes.Take());
    EXPECT_EQ(Dump(model), "site\n Home\n  A page\n   pic.png\n  b.zip\n  new.gif\n  Other\n");
}

TEST_F(ContentsModelTest, ChangedNodesShowTheirNewTitleAndRemovedOnesGo) {
    // Both views get the same edits.
    for (bool structure : {true, false}) {
        CVQContentsModel model;
        model.Rebuild(&doc, CVQTreeView{structure, vq::kGroupAll, false, false, 0, 2});
        Dump(model);
        doc.Tree().SetTitle(a, "Renamed");
        doc.TreeNotice(a, VQTreeChange::Changed);
        model.Apply(sink.changes.Take());
        // Map rows show address parts such as "a.html" rather than titles, so the new title can
        // only be seen in the structure view.
        if (structure) {
            EXPECT_EQ(model.IndexOf(a->id).data().toString(), "Renamed");
        }
        // The last file of a site-map directory goes with its directory.
        CVQDocNode* dir = Add(root, kNodeFile, "lone.gif", "http://site.test/lone/x.gif",
                              vq::kGroupImage, kStatusToAnalyze, "");
        doc.TreeNotice(dir, VQTreeChange::Added);
        model.Apply(sink.changes.Take());
        ASSERT_TRUE(model.IndexOf(dir->id).isValid());
        doc.DeleteBranch(dir, false);
        model.Apply(sink.changes.Take());
        EXPECT_EQ(Dump(model).find("lone"), std::string::npos) << structure;
    }
}

TEST_F(ContentsModelTest, AReloadedTreeIsReadAgain) {
    CVQContentsModel model;
    model.Rebuild(&doc, CVQTreeView{true, vq::kGroupAll, false, false, 0, 0});
    const std::string before = Dump(model);
    // Clear is checked to stay empty after Apply; only Rebuild reads the tree again.
    model.Clear(); // "Delete Tree"
    EXPECT_EQ(model.rowCount(), 0);
    model.Apply(sink.changes.Take());
    EXPECT_EQ(model.rowCount(), 0) << "deaf until the next rebuild";
    model.Rebuild(&doc, CVQTreeView{true, vq::kGroupAll, false, false, 0, 0}); // "Update Tree"
    // The rebuilt rows must match those dumped before Clear, line for line.
    EXPECT_EQ(Dump(model), before);
}

TEST_F(ContentsModelTest, FindGoesUpOrDownWithoutWrapping) {
    // Starts from start's id, and edit adjusts the request for each case. FindNode returns the
    // matching node's id, or 0 when none is found in that direction.
    const auto find = [this](CVQDocNode* start, const char* text, bool down, auto&& edit) {
        CVQFindRequest request;
        request.text = QString::fromUtf8(text);
        request.down = down;
        edit(request);
        return vq::FindNode(doc, start->id, request);
    };
    const auto plain = [](CVQFindRequest&) {};
    // Pre-order from the root is Home, A page, pic.png, b.zip, Other. "A page" is the first title
    // holding "page".
    EXPECT_EQ(find(root, "page", true, plain), a->id.load());
    EXPECT_EQ(find(other, "page", true, plain), 0u) << "down from the last node: nothing";
    // Going up from Other the order is b.zip, pic.png, A page, and only A page matches.
    EXPECT_EQ(find(other, "page", false, plain), a->id.load());
    // The root's own title "site" is not a match, so the start node itself is skipped, and nothing
    // lies above it.
    EXPECT_EQ(find(root, "site", false, plain), 0u) << "up from the root: nothing";
    // With matchCase no title or address holds "PAGE".
    EXPECT_EQ(find(root, "PAGE", true, [](CVQFindRequest& r) { r.matchCase = true; }), 0u);
    EXPECT_EQ(find(root, "dir", true, [](CVQFindRequest& r) { r.wholeWord = true; }), a->id.load())
        << "'/Dir/' holds 'dir' as a word";
    // "pic" stands as a word in "pic.png" and in "/dir/pic.png".
    EXPECT_EQ(find(root, "pic", true, [](CVQFindRequest& r) { r.wholeWord = true; }),
              pic->id.load());
    // "ic" occurs only inside longer words, so a whole-word search finds nothing.
    EXPECT_EQ(find(root, "ic", true, [](CVQFindRequest& r) { r.wholeWord = true; }), 0u);
    EXPECT_EQ(find(root, "b.zip", true,
                   [](CVQFindRequest& r) {
                       r.titles = r.addresses = false; // file names only: b.zip has none
                   }),
              0u);
}

TEST_F(ContentsModelTest, DroppingMovesABranchAfterItsTargetOrToTheRootsEnd) {
    CVQDocTree& tree = doc.Tree();
    // MoveBranch(branch, target) refuses to move the root and refuses a target inside the moved
    // branch (pic.png lies under Home).
    EXPECT_FALSE(tree.MoveBranch(root, home)) << "the root stays";
    EXPECT_FALSE(tree.MoveBranch(home, pic)) << "not into its own branch";
    // A page moves after b.zip and takes pic.png with it.
    ASSERT_TRUE(tree.MoveBranch(a, zip)); // after b.zip, with its picture
    CVQContentsModel model;
    model.Rebuild(&doc, CVQTreeView{true, vq::kGroupAll, false, false, 0, 2});
    EXPECT_EQ(Dump(model), "site\n Home\n  b.zip\n  A page\n   pic.png\n  Other\n");
    ASSERT_TRUE(tree.MoveBranch(other, root));
    // The model learns of the move through Moved rather than through the change set, and shows
    // Other at the end of the root's rows.
    model.Moved(other->id, root->id);
    EXPECT_EQ(Dump(model), "site\n Home\n  b.zip\n  A page\n   pic.png\n Other\n");
    // Moves do not change the count: five nodes below the root.
    EXPECT_EQ(tree.Recount(), 5u);
}

// IndexFor maps kind, group, status, selection flags and depth to a picture index. The first two
// rows differ only in depth, giving 4 at depth 1 and 2 at depth 4.
TEST(ContentsPictures, EachGroupAndStateHasItsPicture) {
    using P = CVQContentsPictures;
    const struct {
        int kind, group, status, selection, depth, picture;
    } table[] = {
        {kNodePage, vq::kGroupHtml, kStatusDownloaded, 0, 1, 4},
        {kNodePage, vq::kGroupHtml, kStatusDownloaded, 0, 4, 2},
        {kNodePage, vq::kGroupHtml, kStatusToCheck, 0, 3, 8},
        {kNodePage, vq::kGroupHtml, kStatusError, 0, 1, 11},
        {kNodePage, vq::kGroupHtml, kStatusDownloaded, kSelSelected, 1, 12},
        {kNodeFile, vq::kGroupDocument, kStatusDownloaded, 0, 1, 4},
        {kNodeFile, vq::kGroupImage, kStatusFiltered, 0, 1, 40},
        {kNodeFile, vq::kGroupAudio, kStatusToAnalyze, 0, 1, 23},
        {kNodePage, vq::kGroupVideo, kStatusError, 0, 1, 28},
        {kNodeFile, vq::kGroupJava, kStatusDownloaded, 0, 1, 30},
        {kNodeFile, vq::kGroupArchive, kStatusDownloaded, kSelSelected, 1, 37},
        {kNodePage, vq::kGroupImage, kStatusDownloaded, 0, 1, 13}, // a page of a file group
        {kNodeFile, vq::kGroupOther, kStatusFiltered, 0, 1, 39},
        {kNodeFile, 0, kStatusToAnalyze, kSelForcedIn, 1, 15},
    };
    for (const auto& row : table)
        EXPECT_EQ(P::IndexFor(row.kind, row.group, row.status,
                              static_cast<std::uint16_t>(row.selection), row.depth),
                  row.picture)
            << row.group << "/" << row.status;
    // Every picture is drawn and no two of the same size look alike.
    QSet<QByteArray> seen;
    // Every index below kCount is drawn at 16 pixels, and its raw bytes are compared with those
    // already seen. The skipped index is still inserted, so the rest are compared against it.
    for (int i = 0; i < P::kCount; ++i) {
        const QImage image = P::Pixmap(i, 16).toImage();
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()),
                              image.sizeInBytes());
        if (i != 14) { // the one picture the table leaves unused
            EXPECT_FALSE(seen.contains(bits)) << i;
        }
        seen.insert(bits);
    }
}

TEST(SiteMapPlace, AddressesSplitIntoFolders) {
    const struct {
        const char* address;
        std::vector<QString> folders;
        const char* last;
    } table[] = {
        {"http://site.test/a/b.html", {"site.test", "a"}, "b.html"},
        {"https://site.test/", {"site.test"}, ""},
        {"ftp://site.test//x/y/z.txt", {"site.test//x", "y"}, "z.txt"},
        {"http://site.test/a//b/c", {"site.test", "a//b"}, "c"},
        {"file:///home/u/p.htm", {"", "home", "u"}, "p.htm"},
    };
    for (const auto& row : table) {
        const vq::CVQMapPlace place = vq::SiteMapPlace(QString::fromUtf8(row.address));
        EXPECT_EQ(place.folders, row.folders) << row.address;
        EXPECT_EQ(place.last, QString::fromUtf8(row.last)) << row.address;
    }
}

} // namespace
