// Noting the link targets before a run and comparing them after it.
#include "core/engine/target_states.h"

#include "core/project/doc.h"

#include <functional>
#include <mutex>
#include <string_view>

namespace {

// A failed or filtered-out target is linked by its server address (see CVQLinkConversion).
bool IsKnownAbsent(int status) {
    return status == kStatusError || status == kStatusFiltered;
}

// Statuses the run has settled; a node still waiting (a stopped run) tells nothing yet.
bool IsSettled(int status) {
    return status == kStatusDownloaded || IsKnownAbsent(status);
}

} // namespace

std::uint32_t CVQTargetStates::Note(const CVQDocNode& node) {
    const auto path = static_cast<std::uint32_t>(std::hash<std::string_view>{}(node.LocalPath()));
    // Never 0, which stands for a node without a note.
    return (path << 2 | (IsKnownAbsent(node.status) ? 2u : 0u)) | 1u;
}

void CVQTargetStates::Take(const CVQDocTree& tree) {
    m_notes.clear();
    tree.WalkPreOrder(nullptr, [this](CVQDocNode& node) {
        const std::uint32_t id = node.id;
        if (id >= m_notes.size())
            m_notes.resize(id + 1, 0);
        m_notes[id] = Note(node);
        return true;
    });
}

bool CVQTargetStates::AnyChanged(const CVQDocTree& tree) const {
    for (std::uint32_t id = 1; id < m_notes.size(); ++id) {
        if (m_notes[id] == 0)
            continue;
        const CVQDocNode* node = tree.NodeById(id);
        if (!node)
            return true; // removed meanwhile
        if (IsSettled(node->status) && Note(*node) != m_notes[id])
            return true;
    }
    return false;
}

bool CVQTargetStates::MarkPagesIfChanged(CVQDoc& doc) {
    CVQDocTree& tree = doc.Tree();
    bool changed = false;
    {
        const std::lock_guard lock(doc.TreeLock());
        changed = AnyChanged(tree);
    }
    m_notes.clear();
    if (!changed)
        return false;
    tree.WalkPreOrder(nullptr, [](CVQDocNode& node) {
        const int status = node.status;
        if (status == kStatusDownloaded || status == kStatusToCheck)
            node.selection |= kSelNeedsConversion;
        return true;
    });
    doc.SetLinksNeedConversion();
    return true;
}
