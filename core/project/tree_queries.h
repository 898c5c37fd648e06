// What a view asks of the contents tree and does to it, by node id: every answer is a copy of
// values, taken under the tree lock, so that a view never holds the lock or a node.
#pragma once

#include "core/project/doc_node.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CVQDoc;
struct CVQNodeInit;

// A node as it was when it was read. It stays valid after the node changes or goes; the id then
// finds nothing (ids are never given twice within a tree's generation).
struct CVQNodeSnapshot {
    std::uint32_t id = 0;
    std::uint32_t parentId = 0; // 0 for the root
    int kind = 0;
    int status = 0;
    int reason = 0;
    int group = 0;
    std::uint16_t selection = 0;
    int level = kNoPosition;
    std::uint32_t size = 0;
    int depth = 0; // 0 for the root
    bool hasChildren = false;
    // Left empty by the walks that do not ask for texts.
    std::string title;
    std::string address;
    std::string localPath;
};

// The figures of the whole tree that the website's properties show.
struct CVQTreeFigures {
    std::uint64_t found = 0; // nodes below the root
    std::uint64_t downloaded = 0;
    std::uint64_t errors = 0; // incomplete downloads not counted
    std::uint64_t incomplete = 0;
    std::uint64_t filtered = 0;
    std::uint64_t bytes = 0; // of the downloaded files
};

// What a walk's visitor says about the node it was shown.
enum class VQWalkStep {
    kInto, // go on, into its children
    kPast, // go on, leaving its children out
    kStop,
};

class CVQTreeQueries {
public:
    explicit CVQTreeQueries(CVQDoc& doc) : m_doc(doc) {}

    // --- Reading ---------------------------------------------------------------------------
    // The tree's generation: ids of another generation mean nothing in this one.
    std::uint32_t Generation() const;
    std::uint32_t RootId() const;
    // Nodes below the root (no lock: a counter).
    std::size_t NodeCount() const;
    // One more than the highest id given so far.
    std::uint32_t IdLimit() const;
    // None when the node is gone.
    std::optional<CVQNodeSnapshot> Node(std::uint32_t id) const;
    // The nodes of ids that are still there, in the order of ids, read under one lock.
    std::vector<CVQNodeSnapshot> Nodes(const std::vector<std::uint32_t>& ids) const;
    // The children of a node in their order; empty when it has none or is gone.
    std::vector<CVQNodeSnapshot> Children(std::uint32_t id) const;
    // The ids from the node up to the root (the node first); empty when it is gone.
    std::vector<std::uint32_t> PathToRoot(std::uint32_t id) const;
    // The ids of ids whose nodes are gone.
    std::vector<std::uint32_t> Gone(const std::vector<std::uint32_t>& ids) const;
    // The addresses of the nodes of ids that have one, in the order of ids.
    std::vector<std::string> Addresses(const std::vector<std::uint32_t>& ids) const;
    // The sizes of the nodes of ids added up (nodes gone count nothing).
    std::uint64_t SizeOf(const std::vector<std::uint32_t>& ids) const;
    CVQTreeFigures Figures() const;
    // The node of an address (cut at "#"); 0 when none.
    std::uint32_t FindAddress(std::string_view address) const;

    // Pre-order below start (the root when 0), start itself first. The visitor runs under the
    // tree lock: it must be quick and must not ask this class again. Texts are copied only with
    // withTexts.
    using Visitor = std::function<VQWalkStep(const CVQNodeSnapshot& node)>;
    void Walk(std::uint32_t start, bool withTexts, const Visitor& visit) const;
    // The first node after start (down) or before it (up) in pre-order that matches, without
    // wrapping around; 0 when none does, or when start is gone. Up from the root finds nothing.
    using Match = std::function<bool(const CVQNodeSnapshot& node)>;
    std::uint32_t Find(std::uint32_t start, bool down, const Match& matches) const;

    // --- Changing ----------------------------------------------------------------------------
    // Toggles the "selected for the next download" mark of every node of ids but the root;
    // the ids toggled. The project is marked changed when any was.
    std::vector<std::uint32_t> ToggleSelection(const std::vector<std::uint32_t>& ids);
    // Removes the node's branch (never the root) with or without its stored files, as
    // CVQDoc::DeleteBranch; false when it is gone already.
    bool DeleteBranch(std::uint32_t id, bool deleteFiles, bool toTrash);
    // Moves the node's branch onto target (see CVQDocTree::MoveBranch); the id of its new
    // parent, 0 when nothing moved.
    std::uint32_t MoveBranch(std::uint32_t id, std::uint32_t target);
    // A new node under parent, after the child after (0: as the last child); its id, 0 beyond
    // the node limit or when parent or after is gone.
    std::uint32_t AddNode(std::uint32_t parent, const CVQNodeInit& init, std::uint32_t after = 0);
    // The texts given replace the node's; false when it is gone.
    bool SetTitle(std::uint32_t id, std::string_view title);
    bool SetAddress(std::uint32_t id, std::string_view address);
    bool SetLocalPath(std::uint32_t id, std::string_view path);
    bool SetGroup(std::uint32_t id, int group);

private:
    CVQDoc& m_doc;
};
