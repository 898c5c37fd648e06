// The contents tree: adding, finding, walking, preparing and deleting nodes.
#include "core/project/doc_tree.h"

#include "core/address/address.h"
#include "core/address/contained_dir.h"
#include "core/project/address_index.h"
#include "core/project/file_types.h"
#include "core/project/local_path_index.h"
#include "core/resources/string_table.h"
#include "platform/trash.h"

#include <algorithm>
#include <fcntl.h>
#include <new>
#include <shared_mutex>
#include <sys/stat.h>
#include <unordered_map>

// Keeps the project's contents as a tree of nodes linked by parent, firstChild, prev and next
// pointers, each node holding an id that is its position in m_byId. Changes happen under m_lock,
// and the address index is also guarded by m_indexLock, so that look-ups can read the index alone.
// Removal runs in a fixed order: Unlink takes the node out of its siblings, Retire clears its ids,
// index entries, tags and count, and Dispose either parks the branch while HoldNodes is in force
// or hands it back for freeing. Freeing always happens after the lock is released. Loading builds
// the tree from file order, and two free functions delete or trash a removed branch's stored
// files.
static_assert(sizeof(CVQDocNode) <= 88, "a node must stay small: a million of them fit in memory");

namespace {

// Walks the next links to the end, so its cost grows with the number of siblings after node; Link
// starts it from a cached child to keep that walk short.
CVQDocNode* LastSibling(CVQDocNode* node) {
    while (CVQDocNode* next = node->next)
        node = next;
    return node;
}

// Links node directly after after.
void LinkAfter(CVQDocNode* node, CVQDocNode* after) {
    // The old follower is read before after->next is overwritten; otherwise it would be lost and
    // the chain would end at node.
    CVQDocNode* next = after->next;
    node->prev = after;
    node->next = next;
    if (next)
        next->prev = node;
    after->next = node;
}

// Links node after last, the last child of parent (none: parent has no children).
void LinkLast(CVQDocNode* node, CVQDocNode* parent, CVQDocNode* last) {
    node->prev = last;
    node->next = nullptr;
    if (last)
        last->next = node;
    else
        parent->firstChild = node;
}

// Applies change to every node of the branch (the whole tree without one).
template <typename Change> void ForBranch(CVQDocNode* root, CVQDocNode* branch, Change change) {
    // With no branch the walk covers the whole tree; NextPreOrder bounded by start keeps it inside
    // the branch.
    CVQDocNode* start = branch ? branch : root;
    for (CVQDocNode* n = start; n; n = CVQDocTree::NextPreOrder(n, start))
        change(*n);
}

// The tree lock and, when the project gave one, the queue lock after it.
class RemovalLocks {
public:
    // Always locks the tree first and the queue second, and the destructor releases them in
    // reverse, so every removal takes the two locks in the same order.
    RemovalLocks(CVQRankedMutex& tree, CVQRankedMutex* queue) : m_tree(tree), m_queue(queue) {
        m_tree.lock();
        if (m_queue)
            m_queue->lock();
    }
    ~RemovalLocks() {
        if (m_queue)
            m_queue->unlock();
        m_tree.unlock();
    }
    RemovalLocks(const RemovalLocks&) = delete;
    RemovalLocks& operator=(const RemovalLocks&) = delete;

private:
    CVQRankedMutex& m_tree;
    CVQRankedMutex* m_queue;
};

} // namespace

CVQDocTree::CVQDocTree() = default;

CVQDocTree::~CVQDocTree() {
    // m_holds is forced to 0 so that FreeAll's Dispose hands the root to freed instead of parking
    // it; the branches parked earlier join it, and all of them are freed once the lock is
    // released.
    std::vector<CVQParked> freed;
    {
        std::lock_guard lock(m_lock);
        m_holds = 0;
        FreeAll(freed);
        freed.insert(freed.end(), m_parked.begin(), m_parked.end());
        m_parked.clear();
    }
    FreeParked(freed);
}

void CVQDocTree::MarkChanged() {
    if (m_changed)
        m_changed->store(true);
}

void CVQDocTree::NotifyReshaped() {
    if (CVQTreeListener* listener = m_listener.load())
        listener->TreeReshaped();
}

// Requires m_lock and leaves the freeing to the caller's FreeParked. The generation increase marks
// every id given before as gone, and the listener is told under the lock.
void CVQDocTree::FreeAll(std::vector<CVQParked>& freed) {
    m_lock.AssertHeld();
    m_pathIndex.reset();
    {
        std::lock_guard indexLock(m_indexLock);
        m_index.reset();
    }
    if (m_root) {
        CVQDocNode* root = m_root.release();
        // Retiring before disposing sets every node's id to 0, so that a worker still holding a
        // node sees it as removed.
        Retire(root);
        Dispose(root, {}, freed);
    }
    m_byId.clear();
    m_entityTags.Clear();
    m_count = 0;
    m_lastParent = m_lastChild = nullptr;
    ++m_generation;
    NotifyReshaped();
}

// Ids are positions in m_byId and are never reused until FreeAll clears the vector. For an empty
// tree the placeholder goes in first, so the root gets id 1 and the next node gets id 2.
void CVQDocTree::GiveId(CVQDocNode* node) {
    if (m_byId.empty())
        m_byId.push_back(nullptr); // id 0 is none
    node->id = static_cast<std::uint32_t>(m_byId.size());
    m_byId.push_back(node);
}

CVQDocNode* CVQDocTree::NodeById(std::uint32_t id) const {
    m_lock.AssertHeld();
    // Yields nullptr both for an id past the end and for a retired id, whose slot Retire set to
    // null.
    return id < m_byId.size() ? m_byId[id] : nullptr;
}

std::uint32_t CVQDocTree::IdLimit() const {
    m_lock.AssertHeld();
    return static_cast<std::uint32_t>(m_byId.size());
}

CVQDocNode* CVQDocTree::CreateRoot(std::string_view title) {
    std::vector<CVQParked> freed;
    CVQDocNode* root = nullptr;
    {
        std::lock_guard lock(m_lock);
        FreeAll(freed);
        m_root = std::make_unique<CVQDocNode>(kNodeRoot);
        // An empty title is replaced by the string-table text for a new project.
        m_root->SetTitle(title.empty() ? std::string_view(VQText(IDS_NEW_PROJECT)) : title);
        GiveId(m_root.get());
        root = m_root.get();
    }
    FreeParked(freed);
    return root;
}

void CVQDocTree::Clear() {
    std::vector<CVQParked> freed;
    {
        std::lock_guard lock(m_lock);
        FreeAll(freed);
    }
    FreeParked(freed);
}

// Takes ownership of node and requires m_lock. When appending to the same parent as the last call,
// the end is searched from the child appended last rather than from firstChild, so a run of
// appends costs one short walk each. LastSibling is still called on that child, because an insert
// after it may have placed nodes behind it.
CVQDocNode* CVQDocTree::Link(std::unique_ptr<CVQDocNode> node, CVQDocNode* parent,
                             CVQDocNode* after) {
    m_lock.AssertHeld();
    CVQDocNode* raw = node.release();
    GiveId(raw);
    raw->parent = parent;
    if (after) {
        LinkAfter(raw, after);
    } else {
        CVQDocNode* last = nullptr;
        if (m_lastParent == parent && m_lastChild)
            last = LastSibling(m_lastChild);
        else if (CVQDocNode* first = parent->firstChild)
            last = LastSibling(first);
        LinkLast(raw, parent, last);
        // Only appends update the cache; an insert with after leaves it alone, and LastSibling
        // above covers that case.
        m_lastParent = parent;
        m_lastChild = raw;
    }
    ++m_count;
    return raw;
}

CVQDocNode* CVQDocTree::AddNode(CVQDocNode* parent, const CVQNodeInit& init, CVQDocNode* after) {
    // The parent check on after is made before taking the lock; inserting after a node of another
    // parent is refused.
    if (!parent || (after && after->parent.load() != parent))
        return nullptr;
    std::lock_guard lock(m_lock);
    // A parent that was removed (a worker still reads its page) takes no children.
    if (m_count >= kMaxNodes || parent->id == 0 || (after && after->id == 0))
        return nullptr;
    std::unique_ptr<CVQDocNode> node;
    // Every allocation is made before anything is linked: on bad_alloc the unique_ptr frees the
    // partial node and the tree is left as it was.
    try {
        node = std::make_unique<CVQDocNode>(init.kind);
        node->SetAddress(init.address);
        node->SetTitle(init.title);
        node->SetLocalPath(init.localPath);
        // Room for the id first: once the node is linked nothing may fail.
        if (m_byId.size() == m_byId.capacity())
            m_byId.reserve(std::max<std::size_t>(64, m_byId.size() * 2));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Narrowing casts: group is stored in 16 bits, and contentClass and extEnabled in 8 bits each.
    node->group = static_cast<std::uint16_t>(init.group);
    node->contentClass = static_cast<std::uint8_t>(init.contentClass);
    node->extEnabled = static_cast<std::uint8_t>(init.extEnabled);
    node->dirPosition = init.dirPosition;
    node->level = init.level;
    node->status = init.status;
    node->selection = init.selection;
    CVQDocNode* raw = Link(std::move(node), parent, after);
    // Only nodes with an address go into the address index; PathIndexInsert returns at once while
    // no path index has been built.
    if (!raw->Address().empty())
        IndexInsert(raw);
    PathIndexInsert(raw);
    MarkChanged();
    // The listener is called with m_lock held; its second argument is true when the node was
    // appended rather than placed after a sibling.
    if (CVQTreeListener* listener = m_listener.load())
        listener->NodeAdded(*raw, after == nullptr);
    return raw;
}

CVQDocNode* CVQDocTree::AddPage(CVQDocNode* parent) {
    return AddNode(parent, CVQNodeInit{.kind = kNodePage});
}

CVQDocNode* CVQDocTree::AddFile(CVQDocNode* parent) {
    return AddNode(parent, CVQNodeInit{.kind = kNodeFile});
}

CVQDocNode* CVQDocTree::InsertFileAfter(CVQDocNode* sibling) {
    if (!sibling)
        return nullptr;
    // The sibling's parent is passed on, so a sibling without a parent (the root) makes AddNode
    // return nullptr.
    return AddNode(sibling->parent, CVQNodeInit{.kind = kNodeFile}, sibling);
}

void CVQDocTree::SetAddress(CVQDocNode* node, std::string_view address) {
    std::lock_guard lock(m_lock);
    // The node leaves the index under its old address before that address changes. If the new one
    // cannot be stored, the address is cleared, and the node stays out of the index.
    IndexRemove(node);
    try {
        node->SetAddress(address);
    } catch (const std::bad_alloc&) {
        node->SetAddress({});
        return;
    }
    if (!node->Address().empty())
        IndexInsert(node);
}

void CVQDocTree::SetTitle(CVQDocNode* node, std::string_view title) {
    std::lock_guard lock(m_lock);
    // A failed allocation is swallowed and the call returns without an error.
    try {
        node->SetTitle(title);
    } catch (const std::bad_alloc&) {
    }
}

void CVQDocTree::SetLocalPath(CVQDocNode* node, std::string_view path) {
    std::lock_guard lock(m_lock);
    try {
        node->SetLocalPath(path);
    } catch (const std::bad_alloc&) {
    }
    // The path index is updated even when SetLocalPath failed, with whatever path the node kept.
    PathIndexInsert(node);
}

std::string CVQDocTree::EntityTag(const CVQDocNode* node) const {
    if (!node)
        return {};
    std::lock_guard lock(m_lock);
    // The tag is copied into a string, so the result stays valid after the lock is released.
    return std::string(m_entityTags.Of(node->id));
}

void CVQDocTree::SetEntityTag(CVQDocNode* node, std::string_view tag) {
    if (!node)
        return;
    std::lock_guard lock(m_lock);
    if (node->id == 0)
        return; // removed from the tree
    try {
        m_entityTags.Set(node->id, tag);
    } catch (const std::bad_alloc&) {
        // Dropping the tag on failure leaves no entry rather than a stale one.
        m_entityTags.Remove(node->id); // the next update asks without it
    }
}

const CVQEntityTags& CVQDocTree::EntityTags() const {
    // Returns a reference into the tree, so the caller must keep holding m_lock for as long as it
    // uses it.
    m_lock.AssertHeld();
    return m_entityTags;
}

void CVQDocTree::PathIndexInsert(CVQDocNode* node) {
    if (!m_pathIndex)
        return;
    try {
        m_pathIndex->Insert(node);
    } catch (const std::bad_alloc&) {
        // Losing the path index costs only a rebuild, because FindByLocalPath builds it whenever
        // it is missing.
        m_pathIndex.reset(); // built again on the next look-up
    }
}

CVQDocNode* CVQDocTree::FindByLocalPath(std::string_view path, const CVQDocNode* except) const {
    std::lock_guard lock(m_lock);
    // The path index is built lazily here, inside a const method and under the lock. If memory
    // runs out, the answer is nullptr even when a node has that path.
    if (!m_pathIndex) {
        try {
            auto index = std::make_unique<CVQLocalPathIndex>();
            for (CVQDocNode* n = m_root.get(); n; n = NextPreOrder(n, m_root.get()))
                index->Insert(n);
            m_pathIndex = std::move(index);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return m_pathIndex->Find(path, except);
}

// Nothing is inserted while the index is absent, whether it was dropped or lost; m_indexLost
// records only a loss caused by allocation.
void CVQDocTree::IndexInsert(CVQDocNode* node) {
    // A removed node is no longer found by its address.
    if (node->id == 0)
        return;
    std::lock_guard indexLock(m_indexLock);
    if (!m_index)
        return;
    try {
        m_index->Insert(node);
    } catch (const std::bad_alloc&) {
        // Without memory for the index every later lookup walks the tree.
        m_index.reset();
        m_indexLost = true;
    }
}

void CVQDocTree::IndexRemove(const CVQDocNode* node) {
    if (node->Address().empty())
        return;
    std::lock_guard indexLock(m_indexLock);
    if (m_index)
        m_index->Remove(node);
}

// Look-ups only read the tree and the index: threads asking at once share the locks.
CVQDocNode* CVQDocTree::FindByAddress(std::string_view address) const {
    // The fragment is stripped, so "page#top" and "page" find the same node.
    const std::string_view wanted = vq::WithoutFragment(address);
    {
        // The index alone answers: a parser asking for its links' nodes does not queue behind
        // the tree's writers (a title, a path, a tag of another worker's file).
        std::shared_lock indexLock(m_indexLock);
        // With no index the lock is given up and the tree lock is taken; FindLocked checks m_index
        // again, since it may have been rebuilt in between.
        if (m_index)
            return m_index->Find(wanted);
    }
    std::shared_lock lock(m_lock);
    return FindLocked(wanted);
}

CVQDocNode* CVQDocTree::FindByAddress(std::string_view address, std::string& localPath) const {
    // This overload always reads under the tree lock, so the node and its local path are read
    // together; localPath is emptied when nothing is found.
    std::shared_lock lock(m_lock);
    CVQDocNode* node = FindLocked(vq::WithoutFragment(address));
    localPath.assign(node ? node->LocalPath() : std::string_view());
    return node;
}

CVQDocNode* CVQDocTree::FindLocked(std::string_view wanted) const {
    // The index changes only under both locks: the tree's, held here, is enough to read it.
    if (m_index)
        return m_index->Find(wanted);
    // Without an index the look-up walks every node in pre-order and compares each with
    // SameAddress, so its cost grows with the tree.
    for (CVQDocNode* n = m_root.get(); n; n = NextPreOrder(n, m_root.get()))
        if (!n->Address().empty() && vq::SameAddress(n->Address(), wanted))
            return n;
    return nullptr;
}

// The old index is dropped first, so readers fall back to walking the tree during the build. The
// new index is built under m_lock alone, sized by the node count, and installed under m_indexLock.
// On failure the tree is left without an index and false is returned.
bool CVQDocTree::RebuildIndex() {
    std::lock_guard lock(m_lock);
    {
        std::lock_guard indexLock(m_indexLock);
        m_index.reset();
    }
    // Lets tests take the path where no index can be built.
    if (m_failIndexForTesting)
        return false;
    std::unique_ptr<CVQAddressIndex> index;
    try {
        index = std::make_unique<CVQAddressIndex>(m_count.load());
        for (CVQDocNode* n = m_root.get(); n; n = NextPreOrder(n, m_root.get()))
            if (!n->Address().empty())
                index->Insert(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::lock_guard indexLock(m_indexLock);
    m_index = std::move(index);
    m_indexLost = false;
    return true;
}

void CVQDocTree::DropIndex() {
    std::lock_guard lock(m_lock);
    // Both locks are taken, keeping the rule that the index changes only under both.
    std::lock_guard indexLock(m_indexLock);
    m_index.reset();
}

bool CVQDocTree::HasIndex() const {
    std::lock_guard indexLock(m_indexLock);
    return m_index != nullptr;
}

// Returns the first child if there is one; otherwise the next sibling of the node or of the
// nearest ancestor below start. Example: start A has children B and D, and B has child C. The walk
// goes A to B to C. C has no next, so it climbs to B, whose next is D. From D it climbs to A,
// which is start, and the walk returns nullptr.
CVQDocNode* CVQDocTree::NextPreOrder(const CVQDocNode* node, const CVQDocNode* start) {
    if (CVQDocNode* child = node->firstChild)
        return child;
    for (const CVQDocNode* n = node; n && n != start; n = n->parent) {
        if (CVQDocNode* next = n->next)
            return next;
    }
    return nullptr;
}

// Takes no lock itself. A visitor returning false ends the walk, and a null start means the root.
void CVQDocTree::WalkPreOrder(CVQDocNode* start, const Visitor& visit) const {
    if (!start)
        start = m_root.get();
    for (CVQDocNode* n = start; n; n = NextPreOrder(n, start))
        if (!visit(*n))
            return;
}

void CVQDocTree::WalkLevelOrder(CVQDocNode* start, const Visitor& visit) const {
    if (!start)
        start = m_root.get();
    if (!start)
        return;
    // Breadth-first, one depth at a time: the children of the current level are gathered in below,
    // and the swap reuses both vectors' storage.
    std::vector<CVQDocNode*> depth{start};
    std::vector<CVQDocNode*> below;
    while (!depth.empty()) {
        below.clear();
        for (CVQDocNode* n : depth) {
            if (!visit(*n))
                return;
            for (CVQDocNode* c = n->firstChild; c; c = c->next)
                below.push_back(c);
        }
        depth.swap(below);
    }
}

// Every node of the branch is reset: a downloaded node is to be checked, any other node is to be
// analyzed, and all retry counts go back to 0.
void CVQDocTree::ResetForNewDownload(CVQDocNode* branch) {
    ForBranch(m_root.get(), branch, [](CVQDocNode& n) {
        n.status = n.status == kStatusDownloaded ? kStatusToCheck : kStatusToAnalyze;
        n.retries = 0;
    });
}

// Nodes cut off mid-transfer or filtered go back to analysis. Incomplete errors are analyzed again
// without their selection and with retries reset, and every other status is kept.
void CVQDocTree::PrepareContinue(CVQDocNode* branch) {
    ForBranch(m_root.get(), branch, [](CVQDocNode& n) {
        const int status = n.status;
        if (status == kStatusDownloading || status == kStatusFiltered) {
            n.status = kStatusToAnalyze;
        } else if (status == kStatusError && n.reason == kReasonIncomplete) {
            n.status = kStatusToAnalyze;
            n.selection = kSelNone;
            n.retries = 0;
        }
    });
}

// Of the error nodes, incomplete ones are deselected and every other error is selected, with
// retries reset; non-error nodes are untouched.
void CVQDocTree::PrepareFailedOnly(CVQDocNode* branch) {
    ForBranch(m_root.get(), branch, [](CVQDocNode& n) {
        if (n.status != kStatusError)
            return;
        n.selection = n.reason == kReasonIncomplete ? kSelNone : kSelSelected;
        n.retries = 0;
    });
}

void CVQDocTree::PrepareIncompleteOnly(CVQDocNode* branch) {
    ForBranch(m_root.get(), branch, [](CVQDocNode& n) {
        if (n.status == kStatusError && n.reason == kReasonIncomplete) {
            n.selection = kSelSelected;
            n.retries = 0;
        }
    });
}

void CVQDocTree::ToggleSelection(CVQDocNode* node) {
    // The XOR flips only the kSelSelected bit and leaves any other selection bits as they were.
    node->selection ^= kSelSelected;
}

// The node leaves its siblings; its own links stay as they were, so that a walk that stands in
// a removed branch (while nodes are held) climbs back to where the branch was.
void CVQDocTree::Unlink(CVQDocNode* node) {
    CVQDocNode* prev = node->prev;
    CVQDocNode* next = node->next;
    if (prev)
        prev->next = next;
    else if (CVQDocNode* parent = node->parent)
        parent->firstChild = next;
    if (next)
        next->prev = prev;
    // The append cache is cleared, since the cached child may be this node or may sit in a chain
    // that just changed.
    m_lastParent = m_lastChild = nullptr;
}

// Requires m_lock and covers the node and its whole branch: each leaves the address index, its
// m_byId slot and its tag, and gets id 0. The node count drops for every node except a root, and
// never below 0.
void CVQDocTree::Retire(CVQDocNode* node) {
    m_lock.AssertHeld();
    m_pathIndex.reset(); // it holds no removal; built again on the next look-up
    for (CVQDocNode* n = node; n; n = NextPreOrder(n, node)) {
        IndexRemove(n);
        const std::uint32_t id = n->id;
        if (id < m_byId.size())
            m_byId[id] = nullptr;
        m_entityTags.Remove(id);
        n->id = 0;
        if (n->kind != kNodeRoot && m_count > 0)
            --m_count;
    }
}

// Iterative, so that a deep chain of pages does not exhaust the stack.
void CVQDocTree::FreeSubtree(CVQDocNode* node, std::vector<CVQStoredFile>* files) {
    // Going down, it clears each firstChild before stepping into it, so a parent reached again
    // counts as a leaf and is deleted. Example: P with children A and B is freed in the order A,
    // B, P. The start node's own next and parent are never followed, so its siblings stay.
    CVQDocNode* n = node;
    while (n) {
        if (CVQDocNode* child = n->firstChild) {
            n->firstChild = nullptr;
            n = child;
            continue;
        }
        // next and parent are read before delete, because n is gone afterwards.
        CVQDocNode* next = n == node ? nullptr : n->next.load();
        CVQDocNode* parent = n == node ? nullptr : n->parent.load();
        if (files && !n->LocalPath().empty()) {
            // A path that cannot be recorded is left out of the list, and the node is still freed.
            try {
                files->push_back({std::string(n->LocalPath()), n->group});
            } catch (const std::bad_alloc&) {
            }
        }
        delete n;
        n = next ? next : parent;
    }
}

// While nodes are held, the branch is parked so that held pointers stay valid; otherwise the
// caller frees it after dropping the lock.
void CVQDocTree::Dispose(CVQDocNode* node, CVQFilesWork filesWork, std::vector<CVQParked>& freed) {
    if (m_holds > 0)
        m_parked.push_back({node, std::move(filesWork)});
    else
        freed.push_back({node, std::move(filesWork)});
}

// Runs without the lock. filesWork receives the local paths and groups of the freed nodes, and is
// called only when one was given.
void CVQDocTree::FreeParked(std::vector<CVQParked>& parked) {
    for (CVQParked& branch : parked) {
        std::vector<CVQStoredFile> files;
        FreeSubtree(branch.root, branch.filesWork ? &files : nullptr);
        if (branch.filesWork)
            branch.filesWork(files);
    }
    parked.clear();
}

// Holds nest: each HoldNodes needs a ReleaseNodes, and parked branches are freed only when the
// count returns to 0.
void CVQDocTree::HoldNodes() {
    std::lock_guard lock(m_lock);
    ++m_holds;
}

void CVQDocTree::ReleaseNodes() {
    std::vector<CVQParked> freed;
    {
        std::lock_guard lock(m_lock);
        // A release with no hold in force is ignored rather than letting the count underflow.
        if (m_holds > 0 && --m_holds == 0)
            freed.swap(m_parked);
    }
    FreeParked(freed);
}

bool CVQDocTree::DetachBranch(CVQDocNode* node, CVQFilesWork filesWork) {
    std::vector<CVQParked> freed;
    {
        RemovalLocks locks(m_lock, m_queueLock);
        // Refuses the root, a node without a parent, and a node that was already removed (id 0),
        // returning false.
        if (!node || node == m_root.get() || !node->parent || node->id == 0)
            return false;
        Unlink(node);
        Retire(node);
        Dispose(node, std::move(filesWork), freed);
        MarkChanged();
        NotifyReshaped();
    }
    FreeParked(freed);
    return true;
}

bool CVQDocTree::DeleteNodeKeepChildren(CVQDocNode* node) {
    std::vector<CVQParked> freed;
    {
        RemovalLocks locks(m_lock, m_queueLock);
        if (!node || node == m_root.get() || !node->parent || node->id == 0)
            return false;
        // The children take the node's place among its siblings, in their own order. Example:
        // siblings X, N, Y, where N has children a and b, become X, a, b, Y under N's parent.
        CVQDocNode* parent = node->parent;
        CVQDocNode* first = node->firstChild;
        if (first) {
            CVQDocNode* last = first;
            for (CVQDocNode* c = first; c; c = c->next) {
                c->parent = parent;
                last = c;
            }
            CVQDocNode* prev = node->prev;
            CVQDocNode* next = node->next;
            first->prev = prev;
            last->next = next;
            if (prev)
                prev->next = first;
            else
                parent->firstChild = first;
            if (next)
                next->prev = last;
            // Without clearing firstChild, Dispose would free the children along with the node.
            node->firstChild = nullptr;
            // A walk that stands on the node goes on with its first former child.
            node->next = first;
            m_lastParent = m_lastChild = nullptr;
        } else {
            Unlink(node);
        }
        Retire(node);
        Dispose(node, {}, freed);
        MarkChanged();
        NotifyReshaped();
    }
    FreeParked(freed);
    return true;
}

bool CVQDocTree::MoveBranch(CVQDocNode* node, CVQDocNode* target) {
    RemovalLocks locks(m_lock, m_queueLock);
    // Moving to itself or to a removed node is refused, and so is moving the root or a node
    // without a parent.
    if (!node || !target || node == m_root.get() || node == target || node->id == 0 ||
        target->id == 0 || !node->parent)
        return false;
    // A target inside the moved branch would make a cycle, so it is refused.
    for (const CVQDocNode* up = target; up; up = up->parent)
        if (up == node)
            return false;
    Unlink(node);
    // Moving onto the root appends the node as the root's last child; any other target takes the
    // node as its next sibling under the target's parent.
    if (target == m_root.get()) {
        CVQDocNode* first = target->firstChild;
        LinkLast(node, target, first ? LastSibling(first) : nullptr);
        node->parent = target;
    } else {
        LinkAfter(node, target);
        node->parent = target->parent.load();
    }
    MarkChanged();
    NotifyReshaped();
    return true;
}

// Requires m_lock and maps each id to the node's pre-order position, with kNoIndex for free and
// retired ids. Example: a root with id 1 and children with ids 2 and 3 gives numbers[1]=0,
// numbers[2]=1 and numbers[3]=2, with count 3.
std::vector<std::uint32_t> CVQDocTree::PreOrderNumbers(std::size_t& count) const {
    m_lock.AssertHeld();
    std::vector<std::uint32_t> numbers(m_byId.size(), kNoIndex);
    std::uint32_t number = 0;
    for (CVQDocNode* n = m_root.get(); n; n = NextPreOrder(n, m_root.get()))
        numbers[n->id] = number++;
    count = number;
    return numbers;
}

// Replaces the whole tree and consumes nodes. at[i] is the node that came from file position i, or
// nullptr where that node was dropped; with no nodes, every entry of at stays nullptr.
std::vector<CVQDocNode*> CVQDocTree::LinkFromFile(std::vector<std::unique_ptr<CVQDocNode>>& nodes,
                                                  const std::vector<std::uint32_t>& own,
                                                  const std::vector<std::uint32_t>& parentIndex) {
    std::vector<CVQParked> freed;
    std::vector<CVQDocNode*> at(nodes.size(), nullptr);
    {
        std::lock_guard lock(m_lock);
        FreeAll(freed);
        if (!nodes.empty())
            at = LinkInFileOrder(nodes, own, parentIndex);
        nodes.clear();
    }
    FreeParked(freed);
    return at;
}

std::vector<CVQDocNode*>
CVQDocTree::LinkInFileOrder(std::vector<std::unique_ptr<CVQDocNode>>& nodes,
                            const std::vector<std::uint32_t>& own,
                            const std::vector<std::uint32_t>& parentIndex) {
    std::vector<CVQDocNode*> at(nodes.size(), nullptr);
    // Own indices are normally the file positions; the search looks there and near the current
    // position first, and builds a map only for a file where that fails.
    std::unordered_map<std::uint32_t, std::size_t> byIndex;
    bool mapBuilt = false;
    // Maps a parent's own index to its file position. kNoIndex and an unknown index both yield
    // current, which the caller treats as a missing parent and drops. Example: with own = [0, 1,
    // 2], the wanted index 1 at current 2 is found directly at position 1.
    const auto positionOf = [&](std::uint32_t wanted, std::size_t current) -> std::size_t {
        if (wanted == kNoIndex)
            return current;
        if (wanted < current && own[wanted] == wanted)
            return wanted;
        // Tries the four positions just before the current one before falling back to a map of the
        // whole file.
        for (std::size_t d = 1; d <= 4 && d <= current; ++d)
            if (own[current - d] == wanted)
                return current - d;
        if (!mapBuilt) {
            mapBuilt = true;
            for (std::size_t i = 0; i < own.size(); ++i)
                byIndex.emplace(own[i], i);
        }
        const auto it = byIndex.find(wanted);
        return it == byIndex.end() ? current : it->second;
    };

    // Holds the last child linked under each file position, so that each child is appended in file
    // order without a walk.
    std::vector<CVQDocNode*> lastChild(nodes.size(), nullptr);
    m_byId.reserve(nodes.size() + 1);
    // Position 0 is taken as the root; LinkFromFile calls this only when nodes is not empty.
    m_root = std::move(nodes[0]);
    GiveId(m_root.get());
    at[0] = m_root.get();
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const std::size_t p = positionOf(parentIndex[i], i);
        if (p >= i || !at[p]) {
            // Its parent is missing or comes later: dropped, and the nodes below it with it.
            nodes[i].reset();
            continue;
        }
        CVQDocNode* parent = at[p];
        CVQDocNode* node = nodes[i].release();
        GiveId(node);
        node->parent = parent;
        node->prev = lastChild[p];
        if (lastChild[p])
            lastChild[p]->next = node;
        else
            parent->firstChild = node;
        lastChild[p] = node;
        at[i] = node;
        ++m_count;
    }
    return at;
}

// This tree ends up with the other tree's nodes, ids, tags and count, and the other is left empty
// with a new generation. Neither tree has an address or path index afterwards, and the other
// tree's parked branches and holds stay where they were.
void CVQDocTree::TakeFrom(CVQDocTree& other) {
    if (&other == this)
        return;
    // The other tree is taken apart under its own lock, then installed under this one: the two
    // locks have the same place in the lock order and are never held together.
    std::unique_ptr<CVQDocNode> root;
    std::vector<CVQDocNode*> byId;
    CVQEntityTags tags;
    std::size_t count = 0;
    {
        std::lock_guard lock(other.m_lock);
        {
            std::lock_guard indexLock(other.m_indexLock);
            other.m_index.reset();
        }
        other.m_pathIndex.reset();
        root = std::move(other.m_root);
        byId.swap(other.m_byId);
        tags.Swap(other.m_entityTags);
        count = other.m_count.exchange(0);
        other.m_lastParent = other.m_lastChild = nullptr;
        ++other.m_generation;
    }
    std::vector<CVQParked> freed;
    {
        std::lock_guard lock(m_lock);
        FreeAll(freed);
        m_root = std::move(root);
        m_byId.swap(byId);
        m_entityTags.Swap(tags);
        m_count = count;
    }
    FreeParked(freed);
}

std::size_t CVQDocTree::Recount() {
    std::lock_guard lock(m_lock);
    std::size_t count = 0;
    for (CVQDocNode* n = m_root.get(); n; n = NextPreOrder(n, m_root.get()))
        ++count;
    // The root is not counted: a root with three descendants gives 3, and an empty tree gives 0.
    m_count = count > 0 ? count - 1 : 0;
    return m_count;
}

namespace vq {

namespace {

// The directory part of a path, without its trailing slash; empty at the top.
std::string ParentDirectory(std::string_view path) {
    // "/a/b" gives "/a", while "/a" and "a" both give an empty string.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || slash == 0 ? std::string()
                                                         : std::string(path.substr(0, slash));
}

} // namespace

// Returns how many files were handled. Without deleteFiles, nothing is removed: each HTML or Java
// file has its modification time moved by -60 through its folder. With deleteFiles, each file goes
// through remove, or RemoveFile when no remove is given, and the directories that were emptied are
// then removed. A file whose folderOf is empty is skipped in both modes.
std::size_t DeleteStoredFiles(const std::vector<CVQStoredFile>& files, bool deleteFiles,
                              const std::function<std::string(std::string_view path)>& folderOf,
                              const CVQRemoveStoredFile& remove) {
    std::size_t done = 0;
    if (!deleteFiles) {
        for (const CVQStoredFile& file : files) {
            if (file.group != kGroupHtml && file.group != kGroupJava)
                continue;
            const std::string folder = folderOf(file.path);
            if (!folder.empty() &&
                CVQContainedDir(folder, file.path, false).MoveModificationTime(-60))
                ++done;
        }
        return done;
    }
    // Each file is reached from its folder without following a link, and only a regular file
    // is removed: a link planted in the copy is never followed out of it.
    std::vector<std::pair<std::string, std::string>> dirs;
    for (const CVQStoredFile& file : files) {
        const std::string folder = folderOf(file.path);
        if (folder.empty())
            continue;
        const CVQContainedDir dir(folder, file.path, false);
        if (!(remove ? remove(dir, file.path) : dir.RemoveFile()))
            continue;
        ++done;
        dirs.emplace_back(ParentDirectory(file.path), folder);
    }
    // Deepest first, so that a directory emptied by its children's removal goes too.
    std::sort(dirs.begin(), dirs.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() > b.first.size() : a < b;
    });
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    for (auto& [dir, folder] : dirs) {
        // Climbs while the directory is strictly below its folder; a directory that still has
        // entries fails RemoveDirectory and ends the climb.
        while (IsPlainlyBelow(dir, folder) && CVQContainedDir(folder, dir, false).RemoveDirectory())
            dir = ParentDirectory(dir);
    }
    return done;
}

} // namespace vq

namespace vq {

// Makes a remover that sends a regular file to the trash. The file is checked without following a
// link, and anything else is refused. When there is no trash, the file is deleted instead, and
// told learns which of the two happened. Any other trash result counts as a failure.
CVQRemoveStoredFile TrashRemover(std::function<void(bool moved, const std::string& path)> told) {
    return [trash = CVQTrash(), told = std::move(told)](const CVQContainedDir& dir,
                                                        const std::string& path) {
        struct stat info {};
        if (!dir.IsOpen() ||
            ::fstatat(dir.Fd(), dir.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            return false;
        switch (trash.MoveToTrash(dir.Fd(), dir.Name(), path)) {
        case VQTrashResult::Moved:
            if (told)
                told(true, path);
            return true;
        case VQTrashResult::NoTrash:
            if (told)
                told(false, path);
            return dir.RemoveFile();
        default:
            return false;
        }
    };
}

} // namespace vq
