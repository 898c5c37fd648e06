// The catalogue of projects.
#include "desktop/model/projects_list.h"

#include <algorithm>

namespace {

// True when ancestor is node itself or any node on node's parent chain. Because the node-itself
// case counts, a drop onto itself is refused and removing the current entry clears it.
bool IsInside(const CVQProjectNode& node, const CVQProjectNode& ancestor) {
    for (const CVQProjectNode* n = &node; n; n = n->parent) {
        if (n == &ancestor)
            return true;
    }
    return false;
}

// Appends project entries in child order and descends only into non-project children, so the
// result is depth first and a project entry's own children are never visited.
void CollectProjects(CVQProjectNode& node, std::vector<CVQProjectNode*>& out) {
    for (const auto& child : node.children) {
        if (child->IsProject())
            out.push_back(child.get());
        else
            CollectProjects(*child, out);
    }
}

} // namespace

// Found by a linear search of the parent's children for this node's pointer; the root has no
// parent and is row 0.
int CVQProjectNode::Row() const {
    if (!parent)
        return 0;
    const auto& siblings = parent->children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto& child) { return child.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

int CVQProjectNode::Image() const {
    if (IsFolder())
        return expanded ? 1 : 0;
    // Status 1 to 6 shows as status + 2; any other status shows image 2, e.g. status 0 of a new
    // entry, 7 or a negative one.
    return status >= 1 && status <= 6 ? status + 2 : 2;
}

CVQProjectsList::CVQProjectsList(std::string rootName)
    : m_root(std::make_unique<CVQProjectNode>()) {
    m_root->name = std::move(rootName);
    // A default-built node is a folder, so the root can hold entries and take drops; it starts
    // open.
    m_root->expanded = true;
}

CVQProjectsList::~CVQProjectsList() = default;

CVQProjectNode& CVQProjectsList::AddFolder(CVQProjectNode& parent, std::string name) {
    auto node = std::make_unique<CVQProjectNode>();
    node->type = CVQProjectNode::kFolder;
    node->name = std::move(name);
    node->parent = &parent;
    parent.children.push_back(std::move(node));
    return *parent.children.back();
}

CVQProjectNode& CVQProjectsList::AddProject(CVQProjectNode& parent, std::string name,
                                            std::string file, int status) {
    auto node = std::make_unique<CVQProjectNode>();
    node->type = CVQProjectNode::kProject;
    node->name = std::move(name);
    node->file = std::move(file);
    node->status = status;
    node->parent = &parent;
    parent.children.push_back(std::move(node));
    return *parent.children.back();
}

std::unique_ptr<CVQProjectNode> CVQProjectsList::Detach(CVQProjectNode& node) {
    if (node.IsRoot())
        return nullptr;
    // Clears the current entry when it lies anywhere in the subtree being taken out, so Current
    // never points into a detached or later destroyed node.
    ForgetCurrentIn(node);
    auto& siblings = node.parent->children;
    auto it = siblings.begin() + node.Row();
    std::unique_ptr<CVQProjectNode> owned = std::move(*it);
    siblings.erase(it);
    owned->parent = nullptr;
    return owned;
}

int CVQProjectsList::RemoveProjects(std::string_view file) {
    int removed = 0;
    // The entries are gathered before any is detached, so removing one does not disturb the walk;
    // each detached entry is destroyed here when the returned owner is discarded.
    for (CVQProjectNode* node : Projects()) {
        if (node->file == file) {
            Detach(*node);
            ++removed;
        }
    }
    return removed;
}

CVQProjectNode& CVQProjectsList::InsertionParent(CVQProjectNode* selected) {
    if (!selected)
        return *m_root;
    if (selected->IsProject())
        return selected->parent ? *selected->parent : *m_root;
    return *selected;
}

bool CVQProjectsList::CanMove(const CVQProjectNode& node, const CVQProjectNode& target) {
    // A folder dropped inside its own subtree would hold itself.
    return !node.IsRoot() && !IsInside(target, node);
}

bool CVQProjectsList::Move(CVQProjectNode& node, CVQProjectNode& target) {
    if (!CanMove(node, target))
        return false;
    // Detach clears m_current when the moved subtree holds it; the saved value is put back after
    // the insert.
    CVQProjectNode* current = m_current;
    CVQProjectNode& parent = target.IsProject() ? *target.parent : target;
    // For example, with siblings A, B, C and A dropped on C: after A is detached they are B, C,
    // C's row is 1, and A lands between B and C.
    std::unique_ptr<CVQProjectNode> owned = Detach(node);
    // The row is taken after the node left: it may have stood before the target.
    Insert(parent, target.IsProject() ? static_cast<std::size_t>(target.Row()) : 0,
           std::move(owned));
    m_current = current; // a moved entry stays the current one
    return true;
}

CVQProjectNode& CVQProjectsList::Insert(CVQProjectNode& parent, std::size_t row,
                                        std::unique_ptr<CVQProjectNode> node) {
    // A row past the end appends.
    row = std::min(row, parent.children.size());
    node->parent = &parent;
    auto it = parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(row),
                                     std::move(node));
    return **it;
}

CVQProjectNode* CVQProjectsList::FindProject(std::string_view file) {
    for (CVQProjectNode* node : Projects()) {
        if (node->file == file)
            return node;
    }
    return nullptr;
}

std::vector<CVQProjectNode*> CVQProjectsList::Projects() {
    std::vector<CVQProjectNode*> out;
    CollectProjects(*m_root, out);
    return out;
}

CVQProjectNode& CVQProjectsList::ProjectOpened(std::string_view file, std::string_view title,
                                               CVQProjectNode* selected) {
    // An existing entry keeps its place and status and only takes the new title; a new entry gets
    // status 0 at the insertion place.
    CVQProjectNode* node = FindProject(file);
    if (node)
        node->name = std::string(title);
    else
        node = &AddProject(InsertionParent(selected), std::string(title), std::string(file));
    m_current = node;
    return *node;
}

void CVQProjectsList::ForgetCurrentIn(const CVQProjectNode& removed) {
    if (m_current && IsInside(*m_current, removed))
        m_current = nullptr;
}
