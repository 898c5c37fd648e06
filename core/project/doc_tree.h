// The contents tree: every address of the project, which is also the crawl frontier.
#pragma once

#include "core/project/doc_node.h"
#include "core/project/entity_tags.h"
#include "core/project/ranked_mutex.h"
#include "core/project/tree_listener.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CVQAddressIndex;
class CVQContainedDir;
class CVQLocalPathIndex;

// What a new node starts with; it is filled in before the node is linked, so that a walker never
// sees it half made.
struct CVQNodeInit {
    int kind = kNodePage;
    std::string_view address{}; // the fragment is removed
    std::string_view title{};
    std::string_view localPath{};
    int group = 0;
    int contentClass = 0;
    int extEnabled = 1;
    int dirPosition = kNoPosition;
    int level = kNoPosition;
    int status = kStatusToAnalyze;
    std::uint16_t selection = 0;
};

// A stored file of a removed branch, for the file work that follows the removal.
struct CVQStoredFile {
    std::string path;
    int group = 0;
};

// What is done with the stored files of removed nodes once the nodes are freed; it runs with no
// lock held.
using CVQFilesWork = std::function<void(const std::vector<CVQStoredFile>& files)>;

class CVQDocTree {
public:
    static constexpr std::size_t kMaxNodes = 100'000'000;

    CVQDocTree();
    ~CVQDocTree();
    CVQDocTree(const CVQDocTree&) = delete;
    CVQDocTree& operator=(const CVQDocTree&) = delete;

    // The project's tree lock. The adding, setting, finding and deleting methods below take it
    // themselves; whoever reads a whole tree while others may add (an auto-save, the panel)
    // holds it around the reading.
    CVQRankedMutex& Lock() const { return m_lock; }
    // Set when nodes are added or removed (the project's changed flag).
    void SetChangedFlag(std::atomic<bool>* flag) { m_changed = flag; }
    // The project's queue lock: removing nodes takes it after the tree lock, so that the engine's
    // node search (which walks under the queue lock) never sees a node half unlinked.
    void SetQueueLock(CVQRankedMutex* lock) { m_queueLock = lock; }
    // Told of every node linked and of every change of shape; none when null.
    void SetListener(CVQTreeListener* listener) { m_listener = listener; }

    // A new root (kind 1) titled title ("New Project" when empty); frees any previous tree.
    CVQDocNode* CreateRoot(std::string_view title);
    CVQDocNode* Root() const { return m_root.get(); }
    // Nodes below the root.
    std::size_t NodeCount() const { return m_count.load(); }

    // Every node has an id for the life of the tree (the root 1, then in the order nodes are
    // made); an id is never given again, so a view that keeps ids never meets another node under
    // one. A new tree (a new root, a project read or taken over) is a new generation, whose ids
    // begin again.
    std::uint32_t Generation() const { return m_generation.load(); }
    // The node with an id, none once it was removed; the caller holds the tree lock.
    CVQDocNode* NodeById(std::uint32_t id) const;
    // One more than the highest id given so far (for tables indexed by id); under the tree lock.
    std::uint32_t IdLimit() const;

    // While nodes are held (a download runs, a conversion pass walks), nodes that are removed
    // are unlinked at once but freed, with the work on their files, only when the last hold is
    // released: a worker or a walk that still stands on one reads valid memory and cannot bring
    // back a file that was deleted. Removed nodes have no id any more (0).
    void HoldNodes();
    void ReleaseNodes();

    // Appends a node as the last child of parent, or after the given child of parent; none beyond
    // the node limit or without a parent.
    CVQDocNode* AddNode(CVQDocNode* parent, const CVQNodeInit& init, CVQDocNode* after = nullptr);
    // An empty page (kind 2) or file (kind 3) node as the last child of parent.
    CVQDocNode* AddPage(CVQDocNode* parent);
    CVQDocNode* AddFile(CVQDocNode* parent);
    // A file node directly after sibling (it takes sibling's next sibling as its own).
    CVQDocNode* InsertFileAfter(CVQDocNode* sibling);

    // Field setters under the tree lock. The address loses its fragment and is entered in the
    // address index.
    void SetAddress(CVQDocNode* node, std::string_view address);
    void SetTitle(CVQDocNode* node, std::string_view title);
    void SetLocalPath(CVQDocNode* node, std::string_view path);
    // Status, selection and reason are plain fields of the node, written by the worker that
    // holds it (see CVQDocNode).

    // The entity tag (ETag) the server gave the node's stored file, sent back by the next update
    // so that an unchanged file costs no body; empty when none. An unusable tag removes it.
    std::string EntityTag(const CVQDocNode* node) const;
    void SetEntityTag(CVQDocNode* node, std::string_view tag);
    // Every node's tag in the order of the ids; the caller holds the tree lock.
    const CVQEntityTags& EntityTags() const;

    // The node standing for an address (cut at "#"): through the address index when there is
    // one, else by walking the tree; either way the same-address test decides.
    CVQDocNode* FindByAddress(std::string_view address) const;
    // The same, with the node's local path copied to localPath under the same lock (empty
    // without a node): one lock for what a converted link asks of the tree.
    CVQDocNode* FindByAddress(std::string_view address, std::string& localPath) const;
    // A node other than except whose local path is path (compared exactly, as the file system
    // does). The index behind it is built on the first call and kept until nodes are removed;
    // none when it cannot be built.
    CVQDocNode* FindByLocalPath(std::string_view path, const CVQDocNode* except = nullptr) const;

    // Throws the address index away and builds it again from every node with an address (at the
    // start of every download). False when it could not be built; lookups then walk the tree.
    bool RebuildIndex();
    void DropIndex();
    bool HasIndex() const;
    // True once the index was lost because a node could not be entered (memory exhausted).
    bool IndexLost() const { return m_indexLost.load(); }
    // Makes the next index builds fail as if memory were exhausted.
    void SetIndexFailureForTesting(bool fail) { m_failIndexForTesting = fail; }

    // Pre-order (first child, else next sibling, else an ancestor's next sibling), never leaving
    // the start node's subtree; level-order visits every node of one depth before the next. Both
    // begin with the start node (the root when none). The visitor returns false to stop.
    using Visitor = std::function<bool(CVQDocNode&)>;
    void WalkPreOrder(CVQDocNode* start, const Visitor& visit) const;
    void WalkLevelOrder(CVQDocNode* start, const Visitor& visit) const;
    static CVQDocNode* NextPreOrder(const CVQDocNode* node, const CVQDocNode* start);

    // Preparations for a download, over the whole tree or the branch below node.
    void ResetForNewDownload(CVQDocNode* branch = nullptr);
    void PrepareContinue(CVQDocNode* branch = nullptr);
    void PrepareFailedOnly(CVQDocNode* branch = nullptr);
    void PrepareIncompleteOnly(CVQDocNode* branch = nullptr);
    // "Select for next Download": toggles the selected bit.
    static void ToggleSelection(CVQDocNode* node);

    // Removes node and its subtree (never the root); filesWork, when given, gets the stored
    // files of the removed nodes once they are freed (see HoldNodes). False when nothing was
    // removed.
    bool DetachBranch(CVQDocNode* node, CVQFilesWork filesWork = {});
    // Removes only the node; its children take its place. False for the root or no node.
    bool DeleteNodeKeepChildren(CVQDocNode* node);
    // Moves node with its subtree: onto the root as its last child, onto any other node directly
    // after it under that node's parent. False for the root, for a target inside the moved
    // branch, or for a node that is gone.
    bool MoveBranch(CVQDocNode* node, CVQDocNode* target);

    // The pre-order number (root = 0) of every node, indexed by id (kNoIndex for ids that are
    // gone); count gets the number of nodes. The caller holds the tree lock.
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
    std::vector<std::uint32_t> PreOrderNumbers(std::size_t& count) const;
    // Links nodes read from a project file in file order: nodes[0] becomes the root, every other
    // node is appended to the node whose own index (ownIndex, from the file) is its parent's. A
    // node whose parent cannot be found, or does not come before it, is dropped (and with it the
    // nodes below it). Returns the node at each file position (null where one was dropped); the
    // tree takes ownership. Ids follow the file order.
    std::vector<CVQDocNode*> LinkFromFile(std::vector<std::unique_ptr<CVQDocNode>>& nodes,
                                          const std::vector<std::uint32_t>& ownIndex,
                                          const std::vector<std::uint32_t>& parentIndex);
    // Takes over the whole tree of other, leaving it empty; both lose their address index.
    void TakeFrom(CVQDocTree& other);
    // Frees every node, the root included.
    void Clear();

    // Recounts the nodes below the root.
    std::size_t Recount();

private:
    // FindByAddress with the tree lock held; wanted has no fragment.
    CVQDocNode* FindLocked(std::string_view wanted) const;
    // A removed subtree waiting for the last hold to end, with the work on its files.
    struct CVQParked {
        CVQDocNode* root;
        CVQFilesWork filesWork;
    };

    CVQDocNode* Link(std::unique_ptr<CVQDocNode> node, CVQDocNode* parent, CVQDocNode* after);
    std::vector<CVQDocNode*> LinkInFileOrder(std::vector<std::unique_ptr<CVQDocNode>>& nodes,
                                             const std::vector<std::uint32_t>& ownIndex,
                                             const std::vector<std::uint32_t>& parentIndex);
    void GiveId(CVQDocNode* node);
    void Unlink(CVQDocNode* node);
    // Takes the nodes of a subtree out of the tree's books (ids, index, count); under the lock.
    void Retire(CVQDocNode* node);
    // Frees a retired subtree, adding the stored files of its nodes to files when given.
    static void FreeSubtree(CVQDocNode* node, std::vector<CVQStoredFile>* files);
    // Frees a retired subtree now, or parks it while nodes are held; under the lock. What is
    // freed now is added to freed for the file work after the lock.
    void Dispose(CVQDocNode* node, CVQFilesWork filesWork, std::vector<CVQParked>& freed);
    static void FreeParked(std::vector<CVQParked>& parked);
    // Frees every node and the index and begins a new generation; the caller holds the tree
    // lock. Parked branches wait for the last hold.
    void FreeAll(std::vector<CVQParked>& freed);
    void IndexInsert(CVQDocNode* node);
    void IndexRemove(const CVQDocNode* node);
    void PathIndexInsert(CVQDocNode* node);
    void MarkChanged();
    void NotifyReshaped();

    std::unique_ptr<CVQDocNode> m_root;
    std::atomic<std::size_t> m_count{0};
    std::atomic<std::uint32_t> m_generation{1};
    std::vector<CVQDocNode*> m_byId; // under m_lock; [0] stays null
    int m_holds = 0;                 // under m_lock
    std::vector<CVQParked> m_parked; // under m_lock
    std::atomic<bool>* m_changed = nullptr;
    CVQRankedMutex* m_queueLock = nullptr;
    std::atomic<CVQTreeListener*> m_listener{nullptr};
    // The last child appended, so that appending to the same page does not walk its children.
    CVQDocNode* m_lastParent = nullptr;
    CVQDocNode* m_lastChild = nullptr;

    CVQEntityTags m_entityTags; // under m_lock
    // Changed under m_lock and m_indexLock, read under either.
    std::unique_ptr<CVQAddressIndex> m_index;
    mutable std::unique_ptr<CVQLocalPathIndex> m_pathIndex; // under m_lock
    mutable CVQRankedMutex m_indexLock{VQLockRank::kAddressIndex};
    std::atomic<bool> m_indexLost{false};
    bool m_failIndexForTesting = false;
    mutable CVQRankedMutex m_lock{VQLockRank::kTree};
};

namespace vq {

// After a branch was removed: with deleteFiles each stored file is deleted and every directory
// left empty removed; otherwise every stored HTML or Java file is set one minute back, so that the
// next update fetches it again. folderOf gives the folder a path may be touched below (empty:
// not at all); nothing is reached through a symbolic link below it. Returns how many files were
// deleted or set back. remove, when given, takes a file away in place of deleting it (to the
// trash); it is handed the file's directory as walked to, and true says the file is gone.
using CVQRemoveStoredFile =
    std::function<bool(const CVQContainedDir& dir, const std::string& path)>;
std::size_t DeleteStoredFiles(const std::vector<CVQStoredFile>& files, bool deleteFiles,
                              const std::function<std::string(std::string_view path)>& folderOf,
                              const CVQRemoveStoredFile& remove = nullptr);

// A remover for DeleteStoredFiles that moves a stored file to the desktop's trash, from where a
// file manager puts it back, and deletes it only where no trash can be had. Never a folder or a
// link found in a file's place. told, when given, hears whether the file was moved (true) or
// deleted for want of a trash (false).
CVQRemoveStoredFile
TrashRemover(std::function<void(bool moved, const std::string& path)> told = {});

} // namespace vq
