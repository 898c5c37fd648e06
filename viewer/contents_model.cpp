/*
 * Presents the project's contents items as a one-column Qt tree. Each index's internal id is the
 * item's position in the project's Items(), and its row is its position in the parent's children
 * list. The top-level list exists only after Reload(), which must be called again whenever the
 * project's items change. Icons are built lazily and cached by their normal/selected pair.
 */
#include "viewer/contents_model.h"

#include "viewer/node_icons.h"
#include "viewer/viewer_project.h"

#include <algorithm>

namespace {

constexpr int kIconSize = 20;

} // namespace

CVQContentsModel::CVQContentsModel(const CVQViewerProject& project, QObject* parent)
    : QAbstractItemModel(parent), m_project(project) {}

// The reset makes views drop every old index. Items with a negative parent become top-level, in
// project order.
void CVQContentsModel::Reload() {
    beginResetModel();
    m_topLevel.clear();
    const std::vector<CVQContentsItem>& items = m_project.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].parent < 0)
            m_topLevel.push_back(static_cast<int>(i));
    endResetModel();
}

// -1 stands for the invisible root, whose children are the top-level items.
const std::vector<int>& CVQContentsModel::ChildrenOf(int item) const {
    if (item < 0)
        return m_topLevel;
    return m_project.Items()[static_cast<std::size_t>(item)].children;
}

QIcon CVQContentsModel::IconOf(int normal, int selected) const {
    // The key stays unique while selected is below kImageCount. For example, normal 2 and selected
    // 3 give key 2 × kImageCount + 3.
    const int key = normal * CVQNodeIcons::kImageCount + selected;
    auto it = m_icons.find(key);
    // The cache is filled from this const method, so each image pair is drawn only once.
    if (it == m_icons.end())
        it = m_icons.insert(key, CVQNodeIcons::Icon(normal, selected, kIconSize));
    return *it;
}

int CVQContentsModel::RecordOf(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    // An invalid index, which is the root, has no record and gives -1.
    return m_project.Items()[static_cast<std::size_t>(index.internalId())].record;
}

QModelIndex CVQContentsModel::index(int row, int column, const QModelIndex& parent) const {
    // The parent index's internal id selects whose children list the row indexes into.
    const std::vector<int>& children = ChildrenOf(parent.isValid() ? int(parent.internalId()) : -1);
    if (row < 0 || column != 0 || row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex CVQContentsModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int parentItem = m_project.Items()[static_cast<std::size_t>(child.internalId())].parent;
    if (parentItem < 0)
        return {};
    // A negative grandparent means the parent is top-level, so its row is looked up in the
    // top-level list.
    const int grandParent = m_project.Items()[static_cast<std::size_t>(parentItem)].parent;
    const std::vector<int>& siblings = ChildrenOf(grandParent);
    // The parent's row is found by a linear search of its siblings.
    const auto at = std::find(siblings.begin(), siblings.end(), parentItem);
    return createIndex(static_cast<int>(at - siblings.begin()), 0,
                       static_cast<quintptr>(parentItem));
}

int CVQContentsModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(ChildrenOf(parent.isValid() ? int(parent.internalId()) : -1).size());
}

int CVQContentsModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CVQContentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const CVQContentsItem& item = m_project.Items()[static_cast<std::size_t>(index.internalId())];
    const CVQContentsRecord& record = m_project.Records()[static_cast<std::size_t>(item.record)];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(record.title);
    case Qt::DecorationRole: {
        // The icon pair depends on both the record and the item's depth in the tree.
        const CVQNodeImages images = NodeImages(record, item.depth);
        return IconOf(images.normal, images.selected);
    }
    case Qt::ToolTipRole:
        return QString::fromStdString(record.url);
    default:
        return {};
    }
}
