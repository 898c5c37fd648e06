// The projects list as a Qt model.
#include "desktop/shell/panes/projects_model.h"

#include "desktop/model/projects_clipboard.h"
#include "desktop/shell/panes/project_icons.h"

#include <QFont>
#include <QMimeData>

// Takes ownership of the list. Each insert, removal and move below wraps the list change in
// begin/end calls, so attached views stay in step with the tree.
CVQProjectsModel::CVQProjectsModel(std::unique_ptr<CVQProjectsList> list, QObject* parent)
    : QAbstractItemModel(parent), m_list(std::move(list)) {}

CVQProjectsModel::~CVQProjectsModel() = default;

CVQProjectNode* CVQProjectsModel::Node(const QModelIndex& index) const {
    // Each index's internal pointer is the node itself, set by createIndex in index() and
    // IndexOf().
    return index.isValid() ? static_cast<CVQProjectNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CVQProjectsModel::IndexOf(const CVQProjectNode* node) const {
    if (!node)
        return {};
    // The column is always 0, and the row is the node's position among its parent's children.
    return createIndex(node->Row(), 0, const_cast<CVQProjectNode*>(node));
}

CVQProjectNode& CVQProjectsModel::AddFolder(CVQProjectNode& parent, const std::string& name) {
    // New nodes are announced at the end of the parent's rows. For example, a parent with 3
    // children announces row 3.
    const int row = static_cast<int>(parent.children.size());
    beginInsertRows(IndexOf(&parent), row, row);
    CVQProjectNode& node = m_list->AddFolder(parent, name);
    endInsertRows();
    return node;
}

CVQProjectNode& CVQProjectsModel::AddProject(CVQProjectNode& parent, const std::string& name,
                                             const std::string& file) {
    const int row = static_cast<int>(parent.children.size());
    beginInsertRows(IndexOf(&parent), row, row);
    CVQProjectNode& node = m_list->AddProject(parent, name, file);
    endInsertRows();
    return node;
}

void CVQProjectsModel::Remove(CVQProjectNode& node) {
    // The root is the fixed top row and is never removed.
    if (node.IsRoot())
        return;
    const int row = node.Row();
    beginRemoveRows(IndexOf(node.parent), row, row);
    // Detach hands back ownership, as its use in Move shows. Discarding the result here frees the
    // node when the statement ends.
    m_list->Detach(node);
    endRemoveRows();
}

// The same file can sit under several entries, so every matching entry is removed, and the count
// is returned.
int CVQProjectsModel::RemoveProjects(const std::string& file) {
    int removed = 0;
    for (CVQProjectNode* node : m_list->Projects()) {
        if (node->file == file) {
            Remove(*node);
            ++removed;
        }
    }
    return removed;
}

bool CVQProjectsModel::Move(CVQProjectNode& node, CVQProjectNode& target) {
    if (!m_editable || !CVQProjectsList::CanMove(node, target))
        return false;
    // The current entry is read before the node leaves and is set again after it is reinserted.
    CVQProjectNode* current = m_list->Current();
    // A project target means "just before this entry, in its folder". A folder or root target
    // means "as its first child".
    CVQProjectNode& parent = target.IsProject() ? *target.parent : target;
    const int row = node.Row();
    // The move is done as a removal followed by an insertion, and each one is announced to the
    // views separately.
    beginRemoveRows(IndexOf(node.parent), row, row);
    std::unique_ptr<CVQProjectNode> owned = m_list->Detach(node);
    endRemoveRows();
    // The target's row after the node left; a folder or the root takes it first.
    const int at = target.IsProject() ? target.Row() : 0;
    beginInsertRows(IndexOf(&parent), at, at);
    // For example, a node at row 1 and a target at row 3 of the same parent: after the detach the
    // target sits at row 2, so the node goes in at row 2, just before it.
    m_list->Insert(parent, static_cast<std::size_t>(at), std::move(owned));
    endInsertRows();
    m_list->SetCurrent(current);
    return true;
}

CVQProjectNode& CVQProjectsModel::ProjectOpened(const std::string& file, const std::string& title,
                                                CVQProjectNode* selected) {
    // An entry already listed for this file takes the document's title. Otherwise a new entry goes
    // under the parent that InsertionParent picks for the selection.
    CVQProjectNode* node = m_list->FindProject(file);
    if (node)
        SetName(*node, title);
    else
        node = &AddProject(m_list->InsertionParent(selected), title, file);
    SetCurrent(node);
    return *node;
}

// Both the old and the new current rows are refreshed, because the bold font moves from one to the
// other. Changed skips a null node on either side.
void CVQProjectsModel::SetCurrent(CVQProjectNode* node) {
    CVQProjectNode* old = m_list->Current();
    m_list->SetCurrent(node);
    Changed(old);
    Changed(node);
}

void CVQProjectsModel::SetStatus(CVQProjectNode& node, int status) {
    // Each setter changes the node directly and then calls Changed, which redraws the row and,
    // through dataChanged, schedules the panel's save.
    node.status = status;
    Changed(&node);
}

void CVQProjectsModel::SetName(CVQProjectNode& node, const std::string& name) {
    node.name = name;
    Changed(&node);
}

void CVQProjectsModel::SetFile(CVQProjectNode& node, const std::string& file) {
    node.file = file;
    Changed(&node);
}

// Called from the tree's expanded and collapsed signals.
void CVQProjectsModel::SetExpanded(const QModelIndex& index, bool expanded) {
    if (CVQProjectNode* node = Node(index)) {
        node->expanded = expanded;
        Changed(node);
    }
}

void CVQProjectsModel::Changed(const CVQProjectNode* node) {
    if (!node)
        return;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

// The top level has exactly one row, the root. Below it, each row maps straight to a child
// position. Any other column, or a negative row, gives an invalid index.
QModelIndex CVQProjectsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, &m_list->Root()) : QModelIndex();
    const CVQProjectNode* node = Node(parent);
    if (static_cast<std::size_t>(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex CVQProjectsModel::parent(const QModelIndex& index) const {
    const CVQProjectNode* node = Node(index);
    // The root has no parent node, so it reports the invisible top as its parent.
    return node && node->parent ? IndexOf(node->parent) : QModelIndex();
}

int CVQProjectsModel::rowCount(const QModelIndex& parent) const {
    // The invisible top holds only the root row.
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(Node(parent)->children.size());
}

int CVQProjectsModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CVQProjectsModel::data(const QModelIndex& index, int role) const {
    const CVQProjectNode* node = Node(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Display and edit use the same name, so the editor opens with the current text.
        return QString::fromStdString(node->name);
    case Qt::DecorationRole:
        return CVQProjectIcons::Icon(node->Image());
    case Qt::ToolTipRole:
        return QString::fromStdString(node->file);
    case Qt::FontRole: {
        // Only the current project's row gets a bold font. Other rows return nothing and keep the
        // view's font.
        if (node != m_list->Current())
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

bool CVQProjectsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    CVQProjectNode* node = Node(index);
    // Only the root and folders are renamed in place; a project's title is its own.
    if (role != Qt::EditRole || !node || node->IsProject() || !m_editable)
        return false;
    QString name = value.toString();
    // Line breaks become spaces so a name stays on one line. For example, "a\nb" becomes "a b".
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    SetName(*node, name.toStdString());
    return true;
}

// The invalid index stands for the space outside all rows. It accepts drops only while the model
// is editable, and the tree checks this flag to refuse every drop.
Qt::ItemFlags CVQProjectsModel::flags(const QModelIndex& index) const {
    const CVQProjectNode* node = Node(index);
    if (!node)
        return m_editable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_editable)
        return flags;
    flags |= Qt::ItemIsDropEnabled;
    // The root and folders can be renamed, and every row except the root can be dragged.
    if (!node->IsProject())
        flags |= Qt::ItemIsEditable;
    if (!node->IsRoot())
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

Qt::DropActions CVQProjectsModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

QStringList CVQProjectsModel::mimeTypes() const {
    return {QString::fromLatin1(kInternalFormat), QString::fromLatin1(vq::kProjectsClipFormat)};
}

// The projects of the dragged entries for another program, and the entry itself for this one.
QMimeData* CVQProjectsModel::mimeData(const QModelIndexList& indexes) const {
    auto* data = new QMimeData;
    std::vector<CVQClipProject> projects;
    // Only project entries go into the shared format; folders are left out of it.
    for (const QModelIndex& index : indexes) {
        const CVQProjectNode* node = Node(index);
        if (node && node->IsProject())
            projects.push_back({node->name, node->file});
    }
    const std::string block = vq::EncodeClipProjects(projects);
    data->setData(QString::fromLatin1(vq::kProjectsClipFormat),
                  QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    QStringList path;
    // Only the first index's path is written. The walk stops at the root, whose row is not
    // included, so a child at row 1 of the root's row-2 folder gives "2/1".
    if (!indexes.isEmpty()) {
        for (const CVQProjectNode* n = Node(indexes.front()); n && n->parent; n = n->parent)
            path.prepend(QString::number(n->Row()));
    }
    data->setData(QString::fromLatin1(kInternalFormat), path.join(QLatin1Char('/')).toUtf8());
    return data;
}
