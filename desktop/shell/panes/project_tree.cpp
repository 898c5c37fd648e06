// The Projects pane's tree control.
#include "desktop/shell/panes/project_tree.h"

#include "desktop/shell/panes/projects_model.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

// The view shows one column with no header. With single selection, selectedIndexes holds at most
// one index, and Selected and the model's mimeData rely on that.
CVQProjectTree::CVQProjectTree(CVQProjectsModel& model, QWidget* parent)
    : QTreeView(parent), m_model(model) {
    setModel(&model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts from the platform's edit key or a click on the already selected row.
    // Double-click is kept for Activated, which is why double-click expansion is turned off below.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Internal drags default to a move, and dropEvent performs that move itself through the model.
    setDefaultDropAction(Qt::MoveAction);
    setExpandsOnDoubleClick(false);
    // Expansion is stored in each node through the model, so ApplyExpansion can restore it later.
    // The dataChanged signal that SetExpanded emits also schedules the panel's save.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { m_model.SetExpanded(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_model.SetExpanded(index, false); });
    connect(this, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { emit Activated(m_model.Node(index)); });
}

CVQProjectNode* CVQProjectTree::Selected() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : m_model.Node(selected.front());
}

void CVQProjectTree::Select(const CVQProjectNode* node) {
    const QModelIndex index = m_model.IndexOf(node);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

void CVQProjectTree::ApplyExpansion() {
    // A depth-first walk with an explicit stack that starts at the root. Only folder children are
    // pushed, because project entries have no rows to expand.
    std::vector<const CVQProjectNode*> open = {&m_model.List().Root()};
    while (!open.empty()) {
        const CVQProjectNode* node = open.back();
        open.pop_back();
        setExpanded(m_model.IndexOf(node), node->expanded);
        for (const auto& child : node->children) {
            if (child->IsFolder())
                open.push_back(child.get());
        }
    }
}

bool CVQProjectTree::DropOn(CVQProjectNode& node, CVQProjectNode* target) {
    // A drop on empty space, where no node is hit, targets the root.
    CVQProjectNode& onto = target ? *target : m_model.List().Root();
    if (!m_model.Move(node, onto))
        return false;
    // On a project target the node lands beside it in the target's parent. So only a folder or the
    // root target is opened to show the moved node.
    if (!onto.IsProject())
        setExpanded(m_model.IndexOf(&onto), true);
    Select(&node);
    return true;
}

CVQProjectNode* CVQProjectTree::NodeAt(const QPoint& position) const {
    return m_model.Node(indexAt(position));
}

// The node a drag of this tree carries: its rows from the root.
CVQProjectNode* CVQProjectTree::DraggedNode(const QMimeData& data) const {
    // The path holds slash-separated rows written by the model's mimeData, starting below the
    // root. For example, "2/1" is the root's child 2, then that child's child 1.
    const QString path =
        QString::fromUtf8(data.data(QString::fromLatin1(CVQProjectsModel::kInternalFormat)));
    CVQProjectNode* node = &m_model.List().Root();
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // toULong returns 0 for text that is not a number, so such a part reads as row 0. A row
        // past the end returns null.
        const std::size_t row = part.toULong();
        if (row >= node->children.size())
            return nullptr;
        node = node->children[row].get();
    }
    // An empty path leaves the walk at the root, which is never treated as dragged.
    return node->IsRoot() ? nullptr : node;
}

void CVQProjectTree::keyPressEvent(QKeyEvent* event) {
    // While a name is being edited, Delete and Enter reach the editor instead of the tree.
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete) {
            emit DeleteRequested();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit Activated(Selected());
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void CVQProjectTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event);
    // The base class runs first so it can update its drop indicator. When the model is not
    // editable, the invalid index lacks ItemIsDropEnabled, and the ignore here overrides what the
    // base class accepted.
    if (!(m_model.flags({}) & Qt::ItemIsDropEnabled)) {
        event->ignore();
        return;
    }
    // A folder is never dropped inside itself.
    if (event->source() == this) {
        CVQProjectNode* node = DraggedNode(*event->mimeData());
        CVQProjectNode* target = NodeAt(event->position().toPoint());
        // Drags from other programs carry no node path and are left for dropEvent to judge.
        if (node && target && !CVQProjectsList::CanMove(*node, *target))
            event->ignore();
    }
}

void CVQProjectTree::dropEvent(QDropEvent* event) {
    CVQProjectNode* target = NodeAt(event->position().toPoint());
    if (!(m_model.flags({}) & Qt::ItemIsDropEnabled)) {
        event->ignore();
        return;
    }
    if (event->source() == this) {
        // A path that no longer leads to a node moves nothing, but the drop is still consumed.
        if (CVQProjectNode* node = DraggedNode(*event->mimeData()))
            DropOn(*node, target);
        // The move is done here; the view must not remove the dragged row once more.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    // A drop from elsewhere carries encoded projects. If none decode, the drop is ignored.
    const QByteArray block = event->mimeData()->data(QString::fromLatin1(vq::kProjectsClipFormat));
    const std::vector<CVQClipProject> projects = vq::DecodeClipProjects(
        std::string_view(block.constData(), static_cast<std::size_t>(block.size())));
    if (projects.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The tree only reports the dropped projects, and the panel connected to this signal adds the
    // entries.
    emit ProjectsDropped(projects, target);
}
