// The open project's contents tree as a Qt model, in one of two views: the site structure (the
// tree's own shape) or the site map (servers, directories and files by address). Items hold node
// ids and the values they show, never node pointers: a node may be gone by the next look.
//
// The structure view is lazy: a branch's rows are read from the tree when the branch opens, so a
// tree of millions of nodes shows its first rows at once. The site map places every node by its
// address when it is built (up to the view's limit). Both follow the project's change set.
#pragma once

#include "core/project/change_set.h"

#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CVQDoc;
struct CVQNodeSnapshot;
struct CVQPrjSettings;

// The project's view settings, as the model reads them when it is built.
struct CVQTreeView {
    bool structure = true;       // VQ_TR_STRUCT
    int groups = 511;            // VQ_TR_HTML: the file-type groups shown (1: pages only)
    bool onlyDownloaded = false; // VQ_TR_ONLYD, site map only
    bool limit = true;           // VQ_TR_LIMIT_F
    int maxItems = 10000;        // VQ_TR_MAX_F
    int update = 2;              // VQ_TR_UPDATE: 0 ignore notices, 1 expand new items, 2 collapse

    static CVQTreeView FromSettings(const CVQPrjSettings& settings);
    bool operator==(const CVQTreeView&) const = default;
};

class CVQContentsModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit CVQContentsModel(QObject* parent = nullptr);
    ~CVQContentsModel() override;

    // Empties the model and builds it from the project's tree (none: stays empty).
    void Rebuild(CVQDoc* doc, const CVQTreeView& view);
    // "Delete Tree" and a closed project: empty, and deaf to node notices until the next
    // rebuild.
    void Clear();
    // What the project's notices changed; a new tree generation rebuilds.
    void Apply(const CVQChanges& changes);
    // Reads a node's texts and values again (after an edit of the window's own).
    void Refresh(std::uint32_t id);
    // A node was moved under newParent (drag and drop): its item goes and comes back there.
    void Moved(std::uint32_t id, std::uint32_t newParent);

    const CVQTreeView& View() const { return m_view; }
    bool IsCleared() const { return m_doc == nullptr; }
    // The node of an item; 0 for a site-map folder or no item.
    std::uint32_t NodeId(const QModelIndex& index) const;
    // The item of a node, reading the branches above it when they are not read yet; invalid
    // when the node is not shown.
    QModelIndex IndexOf(std::uint32_t id);
    QModelIndex RootIndex() const;
    // Items the model holds (rows read so far), the root included.
    std::size_t ItemCount() const { return m_itemCount; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // An item was placed by a node notice (VQ_TR_UPDATE 1 expands it).
    void Placed(const QModelIndex& index);
    // A node was dropped onto another (structure view): the panel moves it.
    void MoveRequested(std::uint32_t node, std::uint32_t target);

private:
    struct CVQShown;
    struct CVQEntry;
    struct CVQItem;

    CVQItem* ItemOf(const QModelIndex& index) const;
    QModelIndex IndexOfItem(const CVQItem* item) const;
    bool Shows(const CVQNodeSnapshot& node) const;
    CVQEntry EntryOf(const CVQNodeSnapshot& node) const;
    std::unique_ptr<CVQItem> MakeItem(const CVQEntry& entry, CVQItem* parent);
    void Forget(CVQItem* item);
    void RemoveItem(CVQItem* item);
    void Renumber(CVQItem* parent, std::size_t from);

    bool TakeRoot();
    // Structure view.
    void BuildStructure();
    std::vector<CVQEntry> ReadChildren(std::uint32_t id, bool firstRead);
    void FetchChildren(CVQItem* item);
    void Resync(CVQItem* item);
    bool Admitted(std::uint32_t id) const;
    void Admit(std::uint32_t id);
    bool NoticeMayInsert() const;

    // Site map view.
    void BuildMap();
    void PlaceInMap(const CVQEntry& entry, bool notify);
    CVQItem* MapFolder(const QString& address, bool notify);
    void InsertSorted(CVQItem* parent, std::unique_ptr<CVQItem> item, bool notify);
    void PruneFolders(CVQItem* folder);
    void SweepRemoved();

    CVQDoc* m_doc = nullptr;
    CVQTreeView m_view;
    std::uint32_t m_generation = 0;
    std::unique_ptr<CVQItem> m_root;
    std::unordered_map<std::uint32_t, CVQItem*> m_items;
    std::unordered_map<QString, CVQItem*> m_folders; // site map: lower-case address prefix
    std::size_t m_itemCount = 0;
    // With a limit: the nodes the view took (indexed by id) and how many.
    bool m_useAdmitted = false;
    std::vector<bool> m_admitted;
    std::size_t m_taken = 0;
};

namespace vq {

// The site map's place of an address: its directory parts (the server first) and its last part.
// The scheme is dropped; a "//" inside the address stays within one part.
struct CVQMapPlace {
    std::vector<QString> folders;
    QString last;
};
CVQMapPlace SiteMapPlace(const QString& address);

} // namespace vq
