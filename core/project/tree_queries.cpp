// The contents tree asked and changed by node id, each call under the tree lock.
#include "core/project/tree_queries.h"

#include "core/project/doc.h"

#include <mutex>

namespace {

// Counts parent links up to the top, so the root has depth 0 and its children depth 1. The cost
// grows with the node's depth, and the parents must stay linked, hence the tree lock.
int DepthOf(const CVQDocNode& node) {
    int depth = 0;
    for (const CVQDocNode* up = node.parent.load(); up; up = up->parent.load())
        ++depth;
    return depth;
}

// The copy of a node; the caller holds the tree lock.
CVQNodeSnapshot SnapshotOf(const CVQDocNode& node, int depth, bool withTexts) {
    // Only values are copied; the node's texts are read only when withTexts is set, so walks
    // without texts leave the three strings empty.
    CVQNodeSnapshot s;
    s.id = node.id;
    const CVQDocNode* parent = node.parent.load();
    // A node without a parent gets parentId 0.
    s.parentId = parent ? parent->id.load() : 0;
    s.kind = node.kind;
    s.status = node.status;
    s.reason = node.reason;
    s.group = node.group;
    s.selection = node.selection;
    s.level = node.level;
    s.size = node.size;
    s.depth = depth;
    s.hasChildren = node.HasChildren();
    if (withTexts) {
        s.title = node.Title();
        s.address = node.Address();
        s.localPath = node.LocalPath();
    }
    return s;
}

// The node before node in pre-order: the last descendant of its previous sibling, else its
// parent.
const CVQDocNode* PreviousPreOrder(const CVQDocNode* node) {
    // Takes the previous sibling and, while it has children, goes down to its last child at each
    // level. For example, with parent P, children A and B, and A holding A1 and A2, the node
    // before B is A2. A node with neither a previous sibling nor a parent gives null.
    const CVQDocNode* prev = node->prev;
    if (!prev)
        return node->parent;
    // Each round steps one level down, to the last child of that level, until a node without
    // children is reached.
    while (const CVQDocNode* child = prev->firstChild) {
        prev = child;
        while (const CVQDocNode* next = prev->next)
            prev = next;
    }
    return prev;
}

} // namespace

// --- Reading ----------------------------------------------------------------------------------

std::uint32_t CVQTreeQueries::Generation() const {
    // Read without the tree lock.
    return m_doc.Tree().Generation();
}

std::uint32_t CVQTreeQueries::RootId() const {
    // The root is read under the lock; a tree without a root gives 0.
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocNode* root = m_doc.Tree().Root();
    return root ? root->id.load() : 0;
}

std::size_t CVQTreeQueries::NodeCount() const {
    return m_doc.Tree().NodeCount();
}

std::uint32_t CVQTreeQueries::IdLimit() const {
    std::lock_guard lock(m_doc.TreeLock());
    return m_doc.Tree().IdLimit();
}

std::optional<CVQNodeSnapshot> CVQTreeQueries::Node(std::uint32_t id) const {
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocNode* node = m_doc.Tree().NodeById(id);
    if (!node)
        return std::nullopt;
    return SnapshotOf(*node, DepthOf(*node), true);
}

// Ids of gone nodes are skipped, so the result can be shorter than ids and positions need not line
// up. The reserve comes before the lock is taken.
std::vector<CVQNodeSnapshot> CVQTreeQueries::Nodes(const std::vector<std::uint32_t>& ids) const {
    std::vector<CVQNodeSnapshot> nodes;
    nodes.reserve(ids.size());
    std::lock_guard lock(m_doc.TreeLock());
    for (std::uint32_t id : ids)
        if (const CVQDocNode* node = m_doc.Tree().NodeById(id))
            nodes.push_back(SnapshotOf(*node, DepthOf(*node), true));
    return nodes;
}

std::vector<CVQNodeSnapshot> CVQTreeQueries::Children(std::uint32_t id) const {
    std::vector<CVQNodeSnapshot> children;
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocNode* node = m_doc.Tree().NodeById(id);
    if (!node)
        return children;
    // The parent's depth is found once; each child is one deeper.
    const int depth = DepthOf(*node) + 1;
    for (const CVQDocNode* c = node->firstChild; c; c = c->next)
        children.push_back(SnapshotOf(*c, depth, true));
    return children;
}

// For node 7 under node 3 under root 1 the path is {7, 3, 1}; an unknown id gives an empty path.
std::vector<std::uint32_t> CVQTreeQueries::PathToRoot(std::uint32_t id) const {
    std::vector<std::uint32_t> path;
    std::lock_guard lock(m_doc.TreeLock());
    for (const CVQDocNode* n = m_doc.Tree().NodeById(id); n; n = n->parent)
        path.push_back(n->id);
    return path;
}

// An id given twice that is gone appears twice.
std::vector<std::uint32_t> CVQTreeQueries::Gone(const std::vector<std::uint32_t>& ids) const {
    std::vector<std::uint32_t> gone;
    std::lock_guard lock(m_doc.TreeLock());
    for (std::uint32_t id : ids)
        if (!m_doc.Tree().NodeById(id))
            gone.push_back(id);
    return gone;
}

// Gone nodes and nodes with an empty address are both skipped, so entries do not line up with ids.
std::vector<std::string> CVQTreeQueries::Addresses(const std::vector<std::uint32_t>& ids) const {
    std::vector<std::string> addresses;
    std::lock_guard lock(m_doc.TreeLock());
    for (std::uint32_t id : ids)
        if (const CVQDocNode* node = m_doc.Tree().NodeById(id); node && !node->Address().empty())
            addresses.emplace_back(node->Address());
    return addresses;
}

// The sum is kept in 64 bits although each size is 32-bit; an id given twice counts twice.
std::uint64_t CVQTreeQueries::SizeOf(const std::vector<std::uint32_t>& ids) const {
    std::uint64_t bytes = 0;
    std::lock_guard lock(m_doc.TreeLock());
    for (std::uint32_t id : ids)
        if (const CVQDocNode* node = m_doc.Tree().NodeById(id))
            bytes += node->size;
    return bytes;
}

CVQTreeFigures CVQTreeQueries::Figures() const {
    CVQTreeFigures f;
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocNode* root = m_doc.Tree().Root();
    if (!root)
        return f;
    // NextPreOrder is bounded by the root and starts at its first child, so the root itself is
    // never counted.
    for (const CVQDocNode* n = root->firstChild; n; n = CVQDocTree::NextPreOrder(n, root)) {
        ++f.found;
        const int status = n->status;
        // An error whose reason is kReasonIncomplete counts only as incomplete, never as an error,
        // so no node lands in both figures. Bytes add up only for downloaded nodes.
        const bool cut = status == kStatusError && n->reason == kReasonIncomplete;
        f.downloaded += status == kStatusDownloaded;
        f.errors += status == kStatusError && !cut;
        f.incomplete += cut;
        f.filtered += status == kStatusFiltered;
        f.bytes += status == kStatusDownloaded ? n->size.load() : 0;
    }
    return f;
}

std::uint32_t CVQTreeQueries::FindAddress(std::string_view address) const {
    const CVQDocNode* node = m_doc.Tree().FindByAddress(address);
    if (!node)
        return 0;
    // Found with the lock let go: the id is read again under it, and is 0 once it went.
    std::lock_guard lock(m_doc.TreeLock());
    return node->id;
}

void CVQTreeQueries::Walk(std::uint32_t start, bool withTexts, const Visitor& visit) const {
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocTree& tree = m_doc.Tree();
    // A start of 0 means the root; an unknown start visits nothing.
    const CVQDocNode* first = start ? tree.NodeById(start) : tree.Root();
    if (!first)
        return;
    // The walk starts at the real depth of start, so the depths in snapshots are those of the
    // whole tree.
    const int firstDepth = DepthOf(*first);
    int depth = firstDepth;
    for (const CVQDocNode* n = first; n;) {
        const VQWalkStep step = visit(SnapshotOf(*n, depth, withTexts));
        if (step == VQWalkStep::kStop)
            return;
        // kInto on a node without children falls through to the sibling step, the same as kPast.
        if (step == VQWalkStep::kInto && n->firstChild) {
            n = n->firstChild;
            ++depth;
            continue;
        }
        // The next sibling, else that of the nearest ancestor below start that has one.
        while (n && n != first && !n->next) {
            n = n->parent;
            --depth;
        }
        // When the climb reached first, or first had no children to enter, n becomes null and the
        // loop ends.
        n = n && n != first ? n->next.load() : nullptr;
    }
}

std::uint32_t CVQTreeQueries::Find(std::uint32_t start, bool down, const Match& matches) const {
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocTree& tree = m_doc.Tree();
    const CVQDocNode* root = tree.Root();
    // Both the root and start must exist. Start itself is never tested, in either direction.
    const CVQDocNode* from = tree.NodeById(start);
    if (!root || !from)
        return 0;
    // Every tested node is copied with its texts and its depth counted, all under the lock, so a
    // long search holds the lock throughout.
    auto hit = [&](const CVQDocNode* n) { return matches(SnapshotOf(*n, DepthOf(*n), true)); };
    if (down) {
        for (const CVQDocNode* n = CVQDocTree::NextPreOrder(from, root); n;
             n = CVQDocTree::NextPreOrder(n, root))
            if (hit(n))
                return n->id;
        return 0;
    }
    // The upward search tests nodes back to the root and includes the root, then stops without
    // asking for anything before the root.
    for (const CVQDocNode* n = from == root ? nullptr : PreviousPreOrder(from); n;
         n = n == root ? nullptr : PreviousPreOrder(n))
        if (hit(n))
            return n->id;
    return 0;
}

// --- Changing -----------------------------------------------------------------------------------

std::vector<std::uint32_t> CVQTreeQueries::ToggleSelection(const std::vector<std::uint32_t>& ids) {
    std::vector<std::uint32_t> toggled;
    {
        std::lock_guard lock(m_doc.TreeLock());
        for (std::uint32_t id : ids) {
            CVQDocNode* node = m_doc.Tree().NodeById(id);
            if (!node || node->kind == kNodeRoot)
                continue;
            // Any mark other than kSelSelected becomes kSelSelected. An id given twice toggles
            // twice, ending as it was, yet is listed twice and still marks the project changed.
            node->selection = node->selection == kSelSelected ? kSelNone : kSelSelected;
            toggled.push_back(id);
        }
    }
    // The project is marked changed only after the lock is let go.
    if (!toggled.empty())
        m_doc.SetModified();
    return toggled;
}

// The tree's own changing methods take the lock themselves: the node is looked up under it and
// handed over after it is let go. Nodes are removed only by the window's thread while no
// download runs, and a running download keeps removed nodes in memory until it ends, so the
// node stays valid in between.
bool CVQTreeQueries::DeleteBranch(std::uint32_t id, bool deleteFiles, bool toTrash) {
    CVQDocNode* node = nullptr;
    {
        std::lock_guard lock(m_doc.TreeLock());
        node = m_doc.Tree().NodeById(id);
        // The root is refused while the lock is still held.
        if (!node || node->kind == kNodeRoot)
            return false;
    }
    return m_doc.DeleteBranch(node, deleteFiles, toTrash);
}

std::uint32_t CVQTreeQueries::MoveBranch(std::uint32_t id, std::uint32_t target) {
    CVQDocTree& tree = m_doc.Tree();
    CVQDocNode* node = nullptr;
    CVQDocNode* onto = nullptr;
    {
        std::lock_guard lock(m_doc.TreeLock());
        node = tree.NodeById(id);
        onto = tree.NodeById(target);
    }
    // Either id missing, or a refused move, gives 0 and leaves the project unmarked.
    if (!node || !onto || !tree.MoveBranch(node, onto))
        return 0;
    m_doc.SetModified();
    // The new parent is read again under the lock once the move is done.
    std::lock_guard lock(m_doc.TreeLock());
    const CVQDocNode* parent = node->parent.load();
    return parent ? parent->id.load() : 0;
}

std::uint32_t CVQTreeQueries::AddNode(std::uint32_t parent, const CVQNodeInit& init,
                                      std::uint32_t after) {
    CVQDocTree& tree = m_doc.Tree();
    CVQDocNode* under = nullptr;
    CVQDocNode* behind = nullptr;
    {
        std::lock_guard lock(m_doc.TreeLock());
        under = tree.NodeById(parent);
        behind = after ? tree.NodeById(after) : nullptr;
        // after must name a child of parent, or the call gives 0. An after of 0 leaves behind
        // null, so the node goes last.
        if (!under || (after && (!behind || behind->parent.load() != under)))
            return 0;
    }
    CVQDocNode* made = tree.AddNode(under, init, behind);
    if (!made)
        return 0;
    // The new node's id is read under the lock.
    std::lock_guard lock(m_doc.TreeLock());
    return made->id;
}

namespace {

// Runs change on the node of id, found under the tree lock and changed after it (the tree's
// setters take the lock themselves).
bool ChangeNode(CVQDoc& doc, std::uint32_t id, const std::function<void(CVQDocNode*)>& change) {
    CVQDocNode* node = nullptr;
    {
        std::lock_guard lock(doc.TreeLock());
        node = doc.Tree().NodeById(id);
    }
    if (!node)
        return false;
    // The result is true once the node was found, whatever change itself does.
    change(node);
    return true;
}

} // namespace

bool CVQTreeQueries::SetTitle(std::uint32_t id, std::string_view title) {
    return ChangeNode(m_doc, id, [&](CVQDocNode* n) { m_doc.Tree().SetTitle(n, title); });
}

bool CVQTreeQueries::SetAddress(std::uint32_t id, std::string_view address) {
    return ChangeNode(m_doc, id, [&](CVQDocNode* n) { m_doc.Tree().SetAddress(n, address); });
}

bool CVQTreeQueries::SetLocalPath(std::uint32_t id, std::string_view path) {
    return ChangeNode(m_doc, id, [&](CVQDocNode* n) { m_doc.Tree().SetLocalPath(n, path); });
}

bool CVQTreeQueries::SetGroup(std::uint32_t id, int group) {
    // Unlike the text setters, the group is set directly under the lock. The cast keeps the value
    // modulo 65536: 70000 is stored as 4464, and -1 as 65535.
    std::lock_guard lock(m_doc.TreeLock());
    CVQDocNode* node = m_doc.Tree().NodeById(id);
    if (!node)
        return false;
    node->group = static_cast<std::uint16_t>(group);
    return true;
}
