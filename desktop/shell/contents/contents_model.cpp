// The contents tree as a Qt model: items by node id, read from the tree as snapshots.
#include "desktop/shell/contents/contents_model.h"

#include "core/project/doc.h"
#include "core/project/file_types.h"
#include "core/project/tree_queries.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/contents/contents_pictures.h"
#include "desktop/shell/ui_text.h"

#include <QFileInfo>
#include <QMimeData>
#include <algorithm>

namespace {

// The drag format carries a dragged node's id as decimal text; only the structure view offers
// drags and accepts drops of it.
constexpr const char* kNodeMime = "application/x-velloquin-node";

// Only these four schemes are removed, in any case; any other address is returned whole.
QString AddressWithoutScheme(const QString& address) {
    for (const char* scheme : {"http://", "https://", "ftp://", "file://"}) {
        if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return address.mid(static_cast<int>(qstrlen(scheme)));
    }
    return address;
}

} // namespace

// Settings use 0 as off, so each flag becomes a bool; a groups value of 0 means every group and a
// negative maximum is taken as 0.
CVQTreeView CVQTreeView::FromSettings(const CVQPrjSettings& settings) {
    CVQTreeView view;
    view.structure = settings.trStruct != 0;
    view.groups = settings.trHtml == 0 ? vq::kGroupAll : settings.trHtml;
    view.onlyDownloaded = settings.trOnlyD != 0;
    view.limit = settings.trLimitF != 0;
    view.maxItems = std::max(settings.trMaxF, 0);
    // Update mode 3 acts as 2; any other value is kept as it is.
    view.update = settings.trUpdate == 3 ? 2 : settings.trUpdate;
    return view;
}

// What an item shows of its node.
struct CVQContentsModel::CVQShown {
    std::uint32_t id = 0; // 0: a site-map folder
    QString text;
    std::uint16_t group = 0;
    std::uint16_t selection = 0;
    std::int16_t reason = 0;
    std::uint8_t kind = 0;
    std::uint8_t status = 0;
    std::uint8_t depth = 0;
    bool hasChildren = false; // the node has children, read or not
};

// A node as read from the tree.
struct CVQContentsModel::CVQEntry : CVQShown {
    std::uint32_t parentId = 0;
    QString address;
};

struct CVQContentsModel::CVQItem : CVQShown {
    int row = 0;
    CVQItem* parent = nullptr;
    std::vector<std::unique_ptr<CVQItem>> children;
    // Stays true unless MakeItem finds a structure-view node with children whose rows have not
    // been read.
    bool fetched = true; // structure view: the children were read
};

CVQContentsModel::CVQContentsModel(QObject* parent) : QAbstractItemModel(parent) {}

CVQContentsModel::~CVQContentsModel() = default;

// --- Building -------------------------------------------------------------------------------

void CVQContentsModel::Clear() {
    // Clear runs its own reset bracket and Rebuild opens a second one afterwards, so attached
    // views see an empty model in between.
    beginResetModel();
    m_doc = nullptr;
    m_root.reset();
    m_items.clear();
    m_folders.clear();
    m_itemCount = 0;
    m_admitted.clear();
    m_useAdmitted = false;
    m_taken = 0;
    endResetModel();
}

void CVQContentsModel::Rebuild(CVQDoc* doc, const CVQTreeView& view) {
    Clear();
    // Without a document the model stays cleared, and Apply, Moved and IndexOf then return early.
    if (!doc)
        return;
    beginResetModel();
    m_doc = doc;
    m_view = view;
    if (m_view.structure)
        BuildStructure();
    else
        BuildMap();
    endResetModel();
}

// The root always shows; another node shows only when its group bits meet the chosen groups
// (unless all are chosen), and the downloaded-only filter applies only to the site map.
bool CVQContentsModel::Shows(const CVQNodeSnapshot& node) const {
    if (node.kind == kNodeRoot)
        return true;
    if (m_view.groups != vq::kGroupAll && (node.group & m_view.groups) == 0)
        return false;
    return m_view.structure || !m_view.onlyDownloaded || node.status == kStatusDownloaded;
}

namespace {

QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CVQContentsModel::CVQEntry CVQContentsModel::EntryOf(const CVQNodeSnapshot& node) const {
    CVQEntry entry;
    entry.id = node.id;
    entry.parentId = node.parentId;
    entry.text = Text(node.title);
    if (!m_view.structure && node.kind != kNodeRoot) {
        entry.address = Text(node.address);
        entry.text = vq::SiteMapPlace(entry.address).last;
        if (entry.text.isEmpty())
            entry.text = QFileInfo(Text(node.localPath)).fileName();
        if (entry.text.isEmpty())
            entry.text = vq::UiText(IDS_TREE_DEFAULT_PAGE);
    }
    entry.group = static_cast<std::uint16_t>(node.group);
    entry.selection = node.selection;
    entry.reason = static_cast<std::int16_t>(node.reason);
    entry.kind = static_cast<std::uint8_t>(node.kind);
    entry.status = static_cast<std::uint8_t>(node.status);
    // Depth is clamped to 255 so that it fits the byte field.
    entry.depth = static_cast<std::uint8_t>(std::min(node.depth, 255));
    entry.hasChildren = node.hasChildren;
    return entry;
}

std::unique_ptr<CVQContentsModel::CVQItem> CVQContentsModel::MakeItem(const CVQEntry& entry,
                                                                      CVQItem* parent) {
    auto item = std::make_unique<CVQItem>();
    static_cast<CVQShown&>(*item) = entry;
    item->parent = parent;
    // Outside the structure view, or with no children, nothing is left to read later; otherwise
    // the rows are read at the first fetchMore.
    item->fetched = !m_view.structure || !entry.hasChildren;
    // Site-map folders have id 0 and stay out of m_items, which maps node ids only, but
    // m_itemCount counts them.
    if (item->id)
        m_items[item->id] = item.get();
    ++m_itemCount;
    return item;
}

// The root's item and the tree's generation; false without a root.
bool CVQContentsModel::TakeRoot() {
    const CVQTreeQueries tree(*m_doc);
    // Apply compares this generation with a change set's to tell when the tree was replaced.
    m_generation = tree.Generation();
    const std::optional<CVQNodeSnapshot> root = tree.Node(tree.RootId());
    if (root)
        m_root = MakeItem(EntryOf(*root), nullptr);
    return root.has_value();
}

// With a limit, the walk in pre-order decides which nodes the view takes; the rows are still
// read only when their branch opens.
void CVQContentsModel::BuildStructure() {
    if (!TakeRoot())
        return;
    // m_taken starts at 1 for the root; without a usable limit nothing is marked and every child
    // is taken when its branch is read.
    m_useAdmitted = m_view.limit && m_view.maxItems > 0;
    m_taken = 1;
    if (!m_useAdmitted)
        return;
    const CVQTreeQueries tree(*m_doc);
    m_admitted.assign(tree.IdLimit(), false);
    m_admitted[m_root->id] = true;
    const auto max = static_cast<std::size_t>(m_view.maxItems);
    // The walk counts no root; with maxItems 2 it admits two shown nodes (m_taken goes 1, 2, 3)
    // and stops at the third. A hidden node returns kPast, so its descendants are never admitted.
    tree.Walk(m_root->id, false, [&](const CVQNodeSnapshot& n) {
        if (n.kind == kNodeRoot)
            return VQWalkStep::kInto;
        if (m_taken > max)
            return VQWalkStep::kStop;
        if (!Shows(n))
            return VQWalkStep::kPast;
        Admit(n.id);
        return VQWalkStep::kInto;
    });
}

bool CVQContentsModel::Admitted(std::uint32_t id) const {
    // Without the limit every id counts; with it, an id beyond the vector (a node added after the
    // walk) counts as not admitted.
    return !m_useAdmitted || (id < m_admitted.size() && m_admitted[id]);
}

void CVQContentsModel::Admit(std::uint32_t id) {
    if (!m_useAdmitted)
        return;
    if (id >= m_admitted.size())
        m_admitted.resize(std::max<std::size_t>(id + 1, m_admitted.size() * 2), false);
    m_admitted[id] = true;
    ++m_taken;
}

// A node notice places no item while the view holds more than its maximum (0 included).
bool CVQContentsModel::NoticeMayInsert() const {
    if (!m_view.limit)
        return true;
    // m_taken counts the root, so maxItems 2 lets a notice insert while m_taken is at most 2;
    // after that insert the view holds two nodes besides the root. A limit with maxItems 0 refuses
    // all notice inserts.
    return m_view.maxItems > 0 && m_taken <= static_cast<std::size_t>(m_view.maxItems);
}

std::vector<CVQContentsModel::CVQEntry> CVQContentsModel::ReadChildren(std::uint32_t id,
                                                                       bool firstRead) {
    std::vector<CVQEntry> entries;
    for (const CVQNodeSnapshot& c : CVQTreeQueries(*m_doc).Children(id)) {
        if (!Shows(c))
            continue;
        // A branch read for the first time shows what the fill took (without a limit: all);
        // a node the fill did not see came later and is taken as a notice takes one, so that
        // a branch that grew before it was first opened (a new project's first download) shows
        // its new nodes.
        const bool taken = m_items.contains(c.id) || (m_useAdmitted ? Admitted(c.id) : firstRead);
        // A child not taken yet is added only while NoticeMayInsert allows and then counts toward
        // m_taken; a refused child is left out of this read.
        if (!taken) {
            if (!NoticeMayInsert())
                continue;
            Admit(c.id);
        }
        entries.push_back(EntryOf(c));
    }
    return entries;
}

void CVQContentsModel::FetchChildren(CVQItem* item) {
    if (item->fetched)
        return;
    // Marked before reading, so a branch whose children are all hidden is also never read again.
    item->fetched = true;
    std::vector<CVQEntry> entries = ReadChildren(item->id, true);
    if (entries.empty())
        return;
    // The branch held no rows, so all entries go in as one block from row 0 to n - 1.
    beginInsertRows(IndexOfItem(item), 0, static_cast<int>(entries.size()) - 1);
    item->children.reserve(entries.size());
    for (const CVQEntry& entry : entries) {
        item->children.push_back(MakeItem(entry, item));
        item->children.back()->row = static_cast<int>(item->children.size()) - 1;
    }
    endInsertRows();
}

// The children of a read branch after nodes were added or moved: new nodes take their place
// after their previous sibling, items whose node left go.
void CVQContentsModel::Resync(CVQItem* item) {
    // Entries are walked against the current rows in order: a matching id advances, anything else
    // is inserted at the current row. Rows with no entry are pushed behind and removed at the end;
    // e.g. rows [A, X, B] and entries [A, B] give [A, B, X], then X goes.
    const std::vector<CVQEntry> entries = ReadChildren(item->id, false);
    const QModelIndex parentIndex = IndexOfItem(item);
    std::size_t at = 0;
    for (const CVQEntry& entry : entries) {
        if (at < item->children.size() && item->children[at]->id == entry.id) {
            ++at;
            continue;
        }
        // An item of this node further down (a node moved): it goes and comes back here.
        if (auto found = m_items.find(entry.id);
            found != m_items.end() && found->second->parent == item)
            RemoveItem(found->second);
        const int row = static_cast<int>(at);
        beginInsertRows(parentIndex, row, row);
        item->children.insert(item->children.begin() + row, MakeItem(entry, item));
        Renumber(item, at);
        endInsertRows();
        // Placed is sent for each row made here, moved nodes included.
        emit Placed(index(row, 0, parentIndex));
        ++at;
    }
    // What remains past the last placed row has no node in this branch any more.
    while (item->children.size() > at)
        RemoveItem(item->children.back().get());
}

// --- Site map -------------------------------------------------------------------------------

void CVQContentsModel::BuildMap() {
    std::vector<CVQEntry> entries;
    if (!TakeRoot())
        return;
    // A limit with maxItems 0 places no cap on building the map, though later notices insert
    // nothing.
    const std::size_t max = m_view.limit && m_view.maxItems > 0
                                ? static_cast<std::size_t>(m_view.maxItems)
                                : static_cast<std::size_t>(-1);
    // Unlike the structure build, a hidden node is still entered, so its shown descendants are
    // placed and only shown nodes count toward the cap.
    CVQTreeQueries(*m_doc).Walk(m_root->id, true, [&](const CVQNodeSnapshot& n) {
        if (n.kind == kNodeRoot)
            return VQWalkStep::kInto;
        if (entries.size() >= max)
            return VQWalkStep::kStop;
        if (Shows(n))
            entries.push_back(EntryOf(n));
        return VQWalkStep::kInto;
    });
    // The root counts in m_taken, as it does in the structure view.
    m_taken = entries.size() + 1;
    for (const CVQEntry& entry : entries)
        PlaceInMap(entry, false);
}

vq::CVQMapPlace vq::SiteMapPlace(const QString& address) {
    CVQMapPlace place;
    const QString rest = AddressWithoutScheme(address);
    qsizetype start = 0;
    while (true) {
        qsizetype slash = rest.indexOf(QLatin1Char('/'), start);
        // "//" inside the address: the part goes on to the next "/".
        while (slash >= 0 && slash > start && slash + 1 < rest.size() &&
               rest[slash + 1] == QLatin1Char('/'))
            slash = rest.indexOf(QLatin1Char('/'), slash + 2);
        if (slash < 0) {
            place.last = rest.mid(start);
            return place;
        }
        place.folders.push_back(rest.mid(start, slash - start));
        start = slash + 1;
    }
}

CVQContentsModel::CVQItem* CVQContentsModel::MapFolder(const QString& address, bool notify) {
    const vq::CVQMapPlace place = vq::SiteMapPlace(address);
    CVQItem* at = m_root.get();
    QString prefix;
    for (const QString& part : place.folders) {
        // Folders are keyed by the lower-cased prefix up to this part, so "A.com/" and "a.com/"
        // share one folder, which keeps the text of the address that made it.
        prefix += part.toLower() + QLatin1Char('/');
        if (auto found = m_folders.find(prefix); found != m_folders.end()) {
            at = found->second;
            continue;
        }
        auto folder = std::make_unique<CVQItem>();
        folder->parent = at;
        folder->text = part;
        ++m_itemCount;
        CVQItem* raw = folder.get();
        InsertSorted(at, std::move(folder), notify);
        m_folders[prefix] = raw;
        at = raw;
    }
    return at;
}

void CVQContentsModel::PlaceInMap(const CVQEntry& entry, bool notify) {
    CVQItem* folder = MapFolder(entry.address, notify);
    InsertSorted(folder, MakeItem(entry, folder), notify);
}

// Folders before nodes; within each kind by text, ignoring case.
void CVQContentsModel::InsertSorted(CVQItem* parent, std::unique_ptr<CVQItem> item, bool notify) {
    // The new item goes before the first child that should follow it: for a folder, the first node
    // or the first later-sorting folder; for a node, the first later-sorting node. Equal texts go
    // after the ones already there.
    const bool isFolder = item->id == 0;
    auto& kids = parent->children;
    auto at = std::find_if(kids.begin(), kids.end(), [&](const std::unique_ptr<CVQItem>& k) {
        const bool kFolder = k->id == 0;
        if (kFolder != isFolder)
            return !kFolder; // past the folders
        return k->text.compare(item->text, Qt::CaseInsensitive) > 0;
    });
    const int row = static_cast<int>(at - kids.begin());
    item->parent = parent;
    if (notify)
        beginInsertRows(IndexOfItem(parent), row, row);
    kids.insert(kids.begin() + row, std::move(item));
    // Rows from the insertion point onward moved down by one.
    Renumber(parent, static_cast<std::size_t>(row));
    if (notify) {
        endInsertRows();
        // Only notice placements announce themselves; building places with notify off, inside the
        // reset bracket.
        emit Placed(index(row, 0, IndexOfItem(parent)));
    }
}

// Folders left empty go, up to one that still holds something.
void CVQContentsModel::PruneFolders(CVQItem* folder) {
    // The root and node items stop the climb, so only empty site-map folders are removed.
    while (folder && folder != m_root.get() && folder->id == 0 && folder->children.empty()) {
        CVQItem* up = folder->parent;
        // m_folders has no reverse lookup, so the folder's key is found by a search for its
        // pointer.
        for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
            if (it->second == folder) {
                m_folders.erase(it);
                break;
            }
        }
        RemoveItem(folder);
        folder = up;
    }
}

// After a branch was removed the items of its nodes are spread over the map: every item whose
// node is gone goes.
void CVQContentsModel::SweepRemoved() {
    // Instead of following removed ids, the tree is asked which of the shown ids are gone.
    std::vector<std::uint32_t> shown;
    shown.reserve(m_items.size());
    for (const auto& [id, item] : m_items)
        shown.push_back(id);
    const std::vector<std::uint32_t> gone = CVQTreeQueries(*m_doc).Gone(shown);
    for (std::uint32_t id : gone) {
        auto found = m_items.find(id);
        if (found == m_items.end())
            continue;
        // The parent is read first because RemoveItem destroys the item.
        CVQItem* folder = found->second->parent;
        RemoveItem(found->second);
        PruneFolders(folder);
    }
}

// --- Changes --------------------------------------------------------------------------------

void CVQContentsModel::Forget(CVQItem* item) {
    // Drops the map entries and count of the whole subtree, so no pointer to a freed item remains
    // in m_items.
    for (auto& child : item->children)
        Forget(child.get());
    if (item->id)
        m_items.erase(item->id);
    --m_itemCount;
}

void CVQContentsModel::RemoveItem(CVQItem* item) {
    CVQItem* parent = item->parent;
    // Only the root has no parent; removing it empties the whole model.
    if (!parent) {
        Clear();
        return;
    }
    const int row = item->row;
    beginRemoveRows(IndexOfItem(parent), row, row);
    // Forget must run before the erase, which destroys the subtree.
    Forget(item);
    parent->children.erase(parent->children.begin() + row);
    Renumber(parent, static_cast<std::size_t>(row));
    endRemoveRows();
}

void CVQContentsModel::Renumber(CVQItem* parent, std::size_t from) {
    for (std::size_t i = from; i < parent->children.size(); ++i)
        parent->children[i]->row = static_cast<int>(i);
}

void CVQContentsModel::Apply(const CVQChanges& changes) {
    if (!m_doc || !m_root)
        return;
    // A reload or another generation means the ids may no longer fit the rows, so the model is
    // rebuilt; generation 0 without a reload changes nothing.
    if (changes.reloaded || changes.generation != m_generation) {
        if (changes.reloaded || changes.generation != 0)
            Rebuild(m_doc, m_view);
        return;
    }
    // Items of removed nodes always go: an item never stands for a node that is gone.
    if (!changes.removed.empty()) {
        // Removing an item drops its subtree too, so later ids in the same branch are simply not
        // found.
        if (m_view.structure) {
            for (std::uint32_t id : changes.removed)
                if (auto found = m_items.find(id); found != m_items.end())
                    RemoveItem(found->second);
        } else {
            SweepRemoved();
        }
    }
    // With updates off, removals are still applied but nothing is added or refreshed; m_root is
    // checked again because removing the root clears the model.
    if (m_view.update == 0 || !m_root)
        return;
    std::vector<CVQEntry> known;
    std::vector<CVQEntry> fresh;
    std::vector<std::uint32_t> parents(changes.grown.begin(), changes.grown.end());
    std::vector<std::uint32_t> changed;
    changed.reserve(changes.changed.size());
    for (const auto& [id, values] : changes.changed)
        changed.push_back(id);
    // Changed nodes split into known ones with an item, whose values are refreshed, and fresh ones
    // without an item that would show.
    for (const CVQNodeSnapshot& node : CVQTreeQueries(*m_doc).Nodes(changed)) {
        CVQEntry entry = EntryOf(node);
        if (m_items.contains(node.id))
            known.push_back(std::move(entry));
        else if (Shows(node))
            fresh.push_back(std::move(entry));
    }
    for (const CVQEntry& entry : known) {
        CVQItem* item = m_items[entry.id];
        // A node that gained its first children while its rows are read is resynced below.
        const bool grew = entry.hasChildren && !item->hasChildren;
        static_cast<CVQShown&>(*item) = entry;
        const QModelIndex at = IndexOfItem(item);
        emit dataChanged(at, at);
        if (grew && m_view.structure && item->fetched)
            parents.push_back(item->id);
        else if (grew && m_view.structure && item->children.empty())
            item->fetched = false;
    }
    // Parents are sorted and deduplicated so each branch is resynced once; an unread branch only
    // gets its expander, and its rows are read when it opens.
    if (m_view.structure) {
        for (const CVQEntry& entry : fresh)
            parents.push_back(entry.parentId);
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (std::uint32_t id : parents) {
            auto found = m_items.find(id);
            if (found == m_items.end())
                continue;
            CVQItem* item = found->second;
            if (item->fetched)
                Resync(item);
            else if (!item->hasChildren) {
                item->hasChildren = true;
                const QModelIndex at = IndexOfItem(item);
                emit dataChanged(at, at);
            }
        }
        return;
    }
    // Fresh nodes are placed in change-set order until the limit is reached.
    for (const CVQEntry& entry : fresh) {
        if (!NoticeMayInsert())
            break;
        ++m_taken;
        PlaceInMap(entry, true);
    }
}

void CVQContentsModel::Refresh(std::uint32_t id) {
    CVQChanges changes;
    changes.generation = m_generation;
    changes.changed[id] = {};
    const CVQTreeView view = m_view;
    // With update raised to at least 2 the change is applied even when updates are off; the change
    // set carries the current generation so Apply does not rebuild.
    m_view.update = std::max(m_view.update, 2); // an edit of the window's own always shows
    Apply(changes);
    m_view = view;
}

void CVQContentsModel::Moved(std::uint32_t id, std::uint32_t newParent) {
    if (!m_doc || !m_root)
        return;
    // The site map places by address, not by parent, so a move rebuilds it.
    if (!m_view.structure) {
        Rebuild(m_doc, m_view);
        return;
    }
    if (auto found = m_items.find(id); found != m_items.end())
        RemoveItem(found->second);
    // The new parent is resynced only when its rows were read; an unread parent reads the node
    // when it opens.
    if (auto found = m_items.find(newParent); found != m_items.end() && found->second->fetched)
        Resync(found->second);
}

// --- Looking up ----------------------------------------------------------------------------

std::uint32_t CVQContentsModel::NodeId(const QModelIndex& index) const {
    const CVQItem* item = ItemOf(index);
    return item ? item->id : 0;
}

QModelIndex CVQContentsModel::RootIndex() const {
    return m_root ? createIndex(0, 0, m_root.get()) : QModelIndex();
}

QModelIndex CVQContentsModel::IndexOf(std::uint32_t id) {
    if (!m_doc || !m_root)
        return {};
    if (auto found = m_items.find(id); found != m_items.end())
        return IndexOfItem(found->second);
    if (!m_view.structure)
        return {};
    // Each branch on the way is read, from the root down; a missing item on the path (hidden or
    // over the limit) gives an invalid index.
    const std::vector<std::uint32_t> path = CVQTreeQueries(*m_doc).PathToRoot(id);
    // From the root down, each branch read as it is reached.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        auto found = m_items.find(*it);
        if (found == m_items.end())
            return {};
        FetchChildren(found->second);
    }
    auto found = m_items.find(id);
    return found == m_items.end() ? QModelIndex() : IndexOfItem(found->second);
}

CVQContentsModel::CVQItem* CVQContentsModel::ItemOf(const QModelIndex& index) const {
    // The index's internal pointer is the item itself, which is why every change to rows goes
    // through the reset, insert or remove brackets.
    return index.isValid() ? static_cast<CVQItem*>(index.internalPointer()) : nullptr;
}

QModelIndex CVQContentsModel::IndexOfItem(const CVQItem* item) const {
    if (!item)
        return {};
    return createIndex(item->row, 0, const_cast<CVQItem*>(item));
}

// --- The model's interface ------------------------------------------------------------------

QModelIndex CVQContentsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && m_root ? createIndex(0, 0, m_root.get()) : QModelIndex();
    const CVQItem* item = ItemOf(parent);
    if (static_cast<std::size_t>(row) >= item->children.size())
        return {};
    return createIndex(row, 0, item->children[static_cast<std::size_t>(row)].get());
}

QModelIndex CVQContentsModel::parent(const QModelIndex& child) const {
    const CVQItem* item = ItemOf(child);
    return item ? IndexOfItem(item->parent) : QModelIndex();
}

int CVQContentsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return m_root ? 1 : 0;
    return static_cast<int>(ItemOf(parent)->children.size());
}

int CVQContentsModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CVQContentsModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return m_root != nullptr;
    const CVQItem* item = ItemOf(parent);
    // An unread branch whose node has children shows an expander before its rows exist.
    return !item->children.empty() || (!item->fetched && item->hasChildren);
}

bool CVQContentsModel::canFetchMore(const QModelIndex& parent) const {
    const CVQItem* item = ItemOf(parent);
    return item && !item->fetched;
}

void CVQContentsModel::fetchMore(const QModelIndex& parent) {
    if (CVQItem* item = ItemOf(parent))
        FetchChildren(item);
}

QVariant CVQContentsModel::data(const QModelIndex& index, int role) const {
    const CVQItem* item = ItemOf(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->text;
    case Qt::DecorationRole:
        // Site-map folders and the root take picture 0 and have no tooltip.
        if (item->id == 0 || item->kind == kNodeRoot)
            return CVQContentsPictures::Icon(0);
        return CVQContentsPictures::Icon(CVQContentsPictures::IndexFor(
            item->kind, item->group, item->status, item->selection, item->depth));
    case Qt::ToolTipRole:
        if (item->id == 0 || item->kind == kNodeRoot)
            return {};
        return QString::fromStdString(vq::StatusText(item->status, item->reason));
    default:
        return {};
    }
}

Qt::ItemFlags CVQContentsModel::flags(const QModelIndex& index) const {
    const CVQItem* item = ItemOf(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Drag and drop work only in the structure view: node items accept drops, every node but the
    // root can be dragged, and site-map folders can do neither.
    if (m_view.structure && item->id) {
        flags |= Qt::ItemIsDropEnabled;
        if (item->kind != kNodeRoot)
            flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

Qt::DropActions CVQContentsModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList CVQContentsModel::mimeTypes() const {
    return {QString::fromLatin1(kNodeMime)};
}

QMimeData* CVQContentsModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first selected index is dragged.
    const std::uint32_t id = indexes.isEmpty() ? 0 : NodeId(indexes.front());
    if (!id)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kNodeMime), QByteArray::number(id));
    return data;
}

bool CVQContentsModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                       const QModelIndex& parent) const {
    if (!m_view.structure || !data || !data->hasFormat(QString::fromLatin1(kNodeMime)))
        return false;
    const std::uint32_t target = NodeId(parent);
    // The target must be a node and not the dragged node itself.
    return target && target != data->data(QString::fromLatin1(kNodeMime)).toUInt();
}

bool CVQContentsModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    emit MoveRequested(data->data(QString::fromLatin1(kNodeMime)).toUInt(), NodeId(parent));
    // The panel moves the node and the model follows; the view deletes nothing itself.
    return false;
}
