// What the links of the stored pages were converted against. A link of a page becomes the local
// name of its target's file, or the server's address when the target failed or was left out; an
// update whose unchanged pages are not read again must know whether any of those targets fared
// otherwise in this run. It takes a note of every node before the run and, at its end, marks
// every stored page for the conversion pass when a target that already existed changed.
#pragma once

#include <cstdint>
#include <vector>

class CVQDoc;
class CVQDocNode;
class CVQDocTree;

class CVQTargetStates {
public:
    // Before the run prepares the tree: how a link to each node is written now.
    void Take(const CVQDocTree& tree);
    // At the run's end (completed or stopped, before the pass): true when a node that existed
    // before the run is converted differently now; every stored page is then marked, so that
    // the pass of this run (or of the next one, after a stop) writes each of them again.
    bool MarkPagesIfChanged(CVQDoc& doc);

    // The note of a node: its local name and whether it is known to be absent.
    static std::uint32_t Note(const CVQDocNode& node);

private:
    bool AnyChanged(const CVQDocTree& tree) const;

    std::vector<std::uint32_t> m_notes; // by node id, 0 for none: 4 bytes a node
};
