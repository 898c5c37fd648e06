// The Contents pane.
#include "desktop/shell/contents/contents_panel.h"

#include "core/content/parser.h"
#include "core/engine/download_engine.h"
#include "core/project/doc.h"
#include "core/project/file_classifier.h"
#include "core/project/tree_queries.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_pictures.h"
#include "desktop/shell/contents/find_dlg.h"
#include "desktop/shell/contents/node_properties_dlg.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The extension of an address's last path segment, without its query.
std::string_view ExtensionOf(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = address.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? address : address.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

} // namespace

// The model and the tree are created with this panel as their Qt parent, so they are deleted with
// it. The constructor sets up the view, wires the model's signals and the frame's notifications,
// starts the settings poll and fills the tree once.
CVQContentsPanel::CVQContentsPanel(CVQFrame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_model(new CVQContentsModel(this)),
      m_tree(new QTreeView(this)) {
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true); // rows are measured once: a long list scrolls at once
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double-click is taken by OpenSelected below, so expanding on double-click is switched off
    // to keep it to one action.
    m_tree->setExpandsOnDoubleClick(false);
    vq::NameControl(m_tree, vq::UiText(IDS_PANE_CONTENTS));
    BuildToolBar();
    BuildContextMenu();

    connect(m_tree, &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
    // The filter sees the tree's key presses before the tree does, so Enter and Delete can be
    // taken over.
    m_tree->installEventFilter(this);

    connect(m_model, &CVQContentsModel::Placed, this, [this](const QModelIndex& index) {
        // An item the model reports as placed is expanded only when the view's update setting is
        // 1; other values leave it collapsed.
        if (m_model->View().update == 1)
            m_tree->expand(index);
    });
    // Every fill opens the root, also one the model makes by itself for a new tree (a started
    // download, a reloaded project), unless the tree is updated only when the user asks.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // m_rebuilding is true only while Rebuild runs the model's fill, so a reset from the
        // panel's own fill always opens the defaults, whatever the update setting.
        if (m_rebuilding || m_model->View().update != 0)
            ExpandDefaults();
    });
    // Drops from the model go through MoveNode, so drag and drop gets the same checks as Paste:
    // the structure view only, and no running download.
    connect(m_model, &CVQContentsModel::MoveRequested, this,
            [this](std::uint32_t node, std::uint32_t target) { MoveNode(node, target); });
    // Each batch of drained changes refreshes the cached totals and is then applied to the model.
    // A project change rebuilds everything.
    frame.OnDrained(this, [this](const CVQChanges& changes) { OnDrained(changes); });
    frame.OnProjectChanged(this, [this] { Rebuild(); });
    // The view settings may change in the project settings: the view follows within a second.
    auto* settingsCheck = new QTimer(this);
    connect(settingsCheck, &QTimer::timeout, this, [this] {
        CVQDoc* doc = m_frame.Host().Doc();
        // The check compares the view built from the current settings with the one saved at the
        // last Rebuild. A cleared view is skipped, so "Delete Tree" stays empty until the user
        // updates.
        if (doc && !m_model->IsCleared() &&
            !(CVQTreeView::FromSettings(*doc->Settings()) == m_lastView))
            Rebuild();
    });
    settingsCheck->start(1000);
    // The first fill; with no project open this only clears the model.
    Rebuild();
}

CVQContentsPanel::~CVQContentsPanel() = default;

// Enter opens the selected node, the Delete key deletes.
bool CVQContentsPanel::eventFilter(QObject* object, QEvent* event) {
    // Only key presses on the tree are handled. Returning true uses up the key, so the tree does
    // not also act on it. Everything else goes to the base filter.
    if (object == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelected();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

void CVQContentsPanel::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    vq::NameOverflowButton(bar);
    // Each toolbar action stores its string id as data and is kept in m_viewActions, so ViewAction
    // can find it by id later.
    auto add = [this, bar](int textId, const QIcon& icon, auto slot) {
        QAction* action = bar->addAction(icon, vq::UiText(textId), this, slot);
        action->setData(textId);
        m_viewActions.push_back(action);
        return action;
    };
    add(IDS_TREE_SHOW_STRUCTURE, QIcon::fromTheme(QStringLiteral("view-list-tree")),
        [this] { ShowStructure(true); });
    add(IDS_TREE_SHOW_MAP, QIcon::fromTheme(QStringLiteral("network-server")),
        [this] { ShowStructure(false); });
    bar->addSeparator();
    add(IDS_TREE_EXPAND, QIcon::fromTheme(QStringLiteral("list-add")), [this] { ExpandAll(); });
    add(IDS_TREE_COLLAPSE, QIcon::fromTheme(QStringLiteral("list-remove")),
        [this] { CollapseAll(); });
    add(IDS_TREE_ROOT, CVQContentsPictures::Icon(0), [this] { GoToRoot(); });
    // This action comes from the frame's shared command set. It is not added through add, so
    // ViewAction never returns it.
    bar->addAction(m_frame.Commands().Action(VQCommand::kNodeProperties));
    bar->addSeparator();
    add(IDS_TREE_UPDATE, QIcon::fromTheme(QStringLiteral("view-refresh")), [this] { Rebuild(); });
    add(IDS_TREE_DELETE, QIcon::fromTheme(QStringLiteral("edit-clear")), [this] { ClearTree(); });
    vq::ReachByTab(bar, m_tree);
    // The toolbar sits above the tree, with no margins or spacing.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_tree);
}

QAction* CVQContentsPanel::ViewAction(int textId) const {
    // A linear search by the id stored in each action's data; nullptr when no action was added
    // with that id.
    for (QAction* action : m_viewActions)
        if (action->data().toInt() == textId)
            return action;
    return nullptr;
}

void CVQContentsPanel::BuildContextMenu() {
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        CVQCommandSet& c = m_frame.Commands();
        QMenu menu(this);
        using C = VQCommand;
        // The menu is built anew on each request. kCount serves in this list only as a separator
        // marker, never as a command.
        for (C command :
             {C::kStart, C::kDownloadBranch, C::kConvertBranch, C::kBrowseFiles, C::kCount,
              C::kAddUrlFilter, C::kSelectForDownload, C::kFind, C::kCount, C::kAddFolder,
              C::kAddLink, C::kDeleteNode, C::kCount, C::kNodeProperties}) {
            if (command == C::kCount)
                menu.addSeparator();
            else
                menu.addAction(c.Action(command));
        }
        // exec blocks until the menu closes. The point is mapped from the viewport, because a
        // scroll area reports its context-menu position in viewport coordinates.
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });
}

// --- Filling the view -----------------------------------------------------------------------

void CVQContentsPanel::Rebuild() {
    CVQDoc* doc = m_frame.Host().Doc();
    // Without a project the view is emptied and TreeReady is not emitted.
    if (!doc) {
        m_model->Clear();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The settings used are saved so the one-second poll can tell when they change.
    m_lastView = CVQTreeView::FromSettings(*doc->Settings());
    m_rebuilding = true;
    m_model->Rebuild(doc, m_lastView);
    m_rebuilding = false;
    QApplication::restoreOverrideCursor();
    // Emitted after every successful fill, including updates the user asks for, not only when a
    // project opens.
    emit TreeReady();
}

void CVQContentsPanel::ClearTree() {
    m_model->Clear();
}

// The root open; in the structure view the start pages open too, in the site map a single
// server.
void CVQContentsPanel::ExpandDefaults() {
    const QModelIndex root = m_model->RootIndex();
    // RootIndex is invalid when the model is empty, and then nothing is opened.
    if (!root.isValid())
        return;
    m_tree->expand(root);
    if (m_model->canFetchMore(root)) // the start pages are read now, to be opened too
        m_model->fetchMore(root);
    const int children = m_model->rowCount(root);
    // In the structure view every child of the root is opened. In the site map a child is opened
    // only when the root has exactly one child; with two or more, all stay closed.
    if (m_model->View().structure) {
        for (int row = 0; row < children; ++row)
            m_tree->expand(m_model->index(row, 0, root));
    } else if (children == 1) {
        m_tree->expand(m_model->index(0, 0, root));
    }
    m_tree->setCurrentIndex(root);
}

void CVQContentsPanel::ShowStructure(bool structure) {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc)
        return;
    // The setting is written, and the project marked modified, only when the stored flag differs.
    // The rebuild runs either way, so pressing the button of the current view also refreshes it.
    if ((doc->Settings()->trStruct != 0) != structure) {
        doc->EditSettings([structure](CVQPrjSettings& s) { s.trStruct = structure ? 1 : 0; });
        doc->SetModified();
    }
    Rebuild();
}

void CVQContentsPanel::ExpandAll() {
    m_tree->expandAll();
    // The current item stays in view after everything opens.
    if (m_tree->currentIndex().isValid())
        m_tree->scrollTo(m_tree->currentIndex());
}

void CVQContentsPanel::CollapseAll() {
    m_tree->collapseAll();
    // After a collapse only the root row is shown, so the current item moves to the root.
    GoToRoot();
}

void CVQContentsPanel::GoToRoot() {
    const QModelIndex root = m_model->RootIndex();
    m_tree->setCurrentIndex(root);
    m_tree->scrollTo(root);
}

void CVQContentsPanel::OnDrained(const CVQChanges& changes) {
    // Totals come only with some batches; the last known ones are kept for the properties dialog
    // during a download.
    if (changes.totals)
        m_lastTotals = *changes.totals;
    m_model->Apply(changes);
}

// --- Selection ------------------------------------------------------------------------------

std::vector<std::uint32_t> CVQContentsPanel::SelectedNodes() const {
    std::vector<std::uint32_t> ids;
    QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    // selectedRows does not follow screen order, so the rows are sorted by their top edge on
    // screen. Rows with node id 0 are then dropped.
    std::sort(rows.begin(), rows.end(), [this](const QModelIndex& a, const QModelIndex& b) {
        return m_tree->visualRect(a).top() < m_tree->visualRect(b).top();
    });
    for (const QModelIndex& index : rows)
        if (const std::uint32_t id = m_model->NodeId(index))
            ids.push_back(id);
    return ids;
}

std::vector<std::string> CVQContentsPanel::SelectedAddresses() const {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc)
        return {};
    return CVQTreeQueries(*doc).Addresses(SelectedNodes());
}

std::uint32_t CVQContentsPanel::SingleNode() const {
    const std::vector<std::uint32_t> ids = SelectedNodes();
    // 0 when no node or more than one is selected, so the single-node commands do nothing then.
    return ids.size() == 1 ? ids.front() : 0;
}

bool CVQContentsPanel::SelectNode(std::uint32_t id) {
    const QModelIndex index = m_model->IndexOf(id);
    // False when the model has no item for the node.
    if (!index.isValid())
        return false;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    return true;
}

bool CVQContentsPanel::SelectAddress(const std::string& address) {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc || address.empty())
        return false;
    const std::uint32_t id = CVQTreeQueries(*doc).FindAddress(address);
    // FindAddress returns 0 when no node matches. The short-circuit keeps SelectNode from being
    // called with 0.
    return id && SelectNode(id);
}

bool CVQContentsPanel::RunsUnpaused() const {
    // A running but paused download counts as not running here.
    return m_frame.Host().DownloadRuns() && !m_frame.Host().DownloadPaused();
}

// The commands that change the tree wait for a pause of a running download.
bool CVQContentsPanel::TreeMayChange() {
    // Without an open project this fails silently. During an unpaused download it shows a status
    // message for five seconds.
    if (!m_frame.Host().IsOpen())
        return false;
    if (RunsUnpaused()) {
        m_frame.ShowStatus(vq::UiText(IDS_TREE_NOT_WHILE_RUNNING), 5000);
        return false;
    }
    return true;
}

// --- Commands -------------------------------------------------------------------------------

void CVQContentsPanel::DownloadBranch() {
    CVQDoc* doc = m_frame.Host().Doc();
    const std::uint32_t id = SingleNode();
    // Refused while any download runs, paused or not. Only a page node starts a branch download;
    // on success the main view switches to the download info tab.
    if (!doc || !id || m_frame.Host().DownloadRuns())
        return;
    const std::optional<CVQNodeSnapshot> node = CVQTreeQueries(*doc).Node(id);
    if (!node || node->kind != kNodePage)
        return;
    CVQStartRequest request;
    request.branchId = id;
    if (m_frame.Host().StartDownload(request))
        m_frame.MainView()->setCurrentIndex(static_cast<int>(CVQFrame::VQTab::kDownloadInfo));
}

void CVQContentsPanel::ConvertBranch() {
    const std::uint32_t id = SingleNode();
    // The node's kind is not checked here; any single node is passed on.
    if (id)
        m_frame.ConvertLinks(id);
}

void CVQContentsPanel::ToggleSelection() {
    CVQDoc* doc = m_frame.Host().Doc();
    // Blocked only while a download runs unpaused. ToggleSelection returns the ids whose state
    // changed, and only those rows are refreshed.
    if (!doc || RunsUnpaused())
        return;
    const std::vector<std::uint32_t> toggled =
        CVQTreeQueries(*doc).ToggleSelection(SelectedNodes());
    for (std::uint32_t id : toggled)
        m_model->Refresh(id);
}

void CVQContentsPanel::DeleteSelected() {
    CVQDoc* doc = m_frame.Host().Doc();
    if (!doc || !TreeMayChange())
        return;
    CVQTreeQueries tree(*doc);
    std::vector<std::uint32_t> ids = SelectedNodes();
    std::erase(ids, tree.RootId()); // the root is never deleted
    // The question is chosen from the selection: several nodes give the links text, one page node
    // the folder text, one other node the link text.
    bool page = false;
    if (ids.size() == 1)
        if (const std::optional<CVQNodeSnapshot> node = tree.Node(ids.front()))
            page = node->kind == kNodePage;
    if (ids.empty())
        return;
    const int question = ids.size() > 1 ? IDS_TREE_DELETE_LINKS
                         : page         ? IDS_TREE_DELETE_FOLDER
                                        : IDS_TREE_DELETE_LINK;
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    if (vq::MessageBox(this, vq::UiText(question), QMessageBox::Question, yesNo) !=
        QMessageBox::Yes)
        return;
    // The answer to this second question becomes the files flag of each DeleteBranch call.
    const bool files = vq::MessageBox(this, vq::UiText(IDS_TREE_DELETE_FILES),
                                      QMessageBox::Question, yesNo) == QMessageBox::Yes;
    // The item to select afterwards: the next sibling, else the previous one, else the parent.
    const QModelIndex last = m_model->IndexOf(ids.back());
    QModelIndex next = last.sibling(last.row() + 1, 0);
    if (!next.isValid())
        next = m_model->IndexOf(ids.front()).sibling(m_model->IndexOf(ids.front()).row() - 1, 0);
    if (!next.isValid())
        next = last.parent();
    const std::uint32_t nextId = m_model->NodeId(next);
    for (std::uint32_t id : ids)
        tree.DeleteBranch(id, files, true); // false when an ancestor was deleted first
    doc->SetModified();
    m_frame.DrainChanges();
    // Falls back to the root when the next item had no node id or can no longer be selected.
    if (!nextId || !SelectNode(nextId))
        GoToRoot();
}

void CVQContentsPanel::ShowProperties() {
    CVQDoc* doc = m_frame.Host().Doc();
    const std::vector<std::uint32_t> ids = SelectedNodes();
    if (!doc || ids.empty())
        return;
    std::optional<CVQDownloadTotals> running;
    // Totals are passed only while a download runs; otherwise the dialog gets none.
    if (m_frame.Host().DownloadRuns())
        running = m_lastTotals;
    CVQNodePropertiesDlg dialog(*doc, ids, running, this);
    if (dialog.ChangeBox())
        dialog.ChangeBox()->setEnabled(!m_frame.Host().DownloadRuns());
    dialog.exec();
    if (dialog.Store())
        m_model->Refresh(ids.front());
}

bool CVQContentsPanel::AddNode(bool folder) {
    CVQDoc* doc = m_frame.Host().Doc();
    const std::uint32_t selected = SingleNode();
    if (!doc || !selected || !TreeMayChange())
        return false;
    const QModelIndex selectedIndex = m_model->IndexOf(selected);
    CVQTreeQueries tree(*doc);
    const std::optional<CVQNodeSnapshot> node = tree.Node(selected);
    if (!node)
        return false;
    CVQNodeInit init;
    init.kind = folder ? kNodePage : kNodeFile;
    // The new node goes inside the selected node when that node is the root, or a page that is
    // open or has no children. Otherwise it goes after the selected node under the same parent. A
    // closed page with children therefore gets a sibling.
    const bool openPage =
        node->kind == kNodePage && (m_tree->isExpanded(selectedIndex) || !node->hasChildren);
    const bool under = node->kind == kNodeRoot || openPage;
    const std::uint32_t parentId = under ? node->id : node->parentId;
    const std::uint32_t afterId = under ? 0 : node->id;
    // The level is 0 under the root or when the selected node has no position; otherwise it is one
    // more than the selected node's level, in both placements.
    init.level = node->kind == kNodeRoot ? 0 : node->level == kNoPosition ? 0 : node->level + 1;
    const std::uint32_t madeId = tree.AddNode(parentId, init, afterId);
    // AddNode returns 0 when no node can be made; the limit warning is shown and nothing else
    // happens.
    if (!madeId) {
        vq::MessageBox(this, vq::UiText(IDS_TREE_NODE_LIMIT), QMessageBox::Warning);
        return false;
    }
    // The dialog opens for the new node alone, in changing mode and with no totals.
    CVQNodePropertiesDlg dialog(*doc, {madeId}, std::nullopt, this);
    dialog.SetChanging(true);
    dialog.exec();
    dialog.Store();

    // A template address ("page{:1-3}.htm") makes one node per address, placed one after the
    // other.
    std::string address = dialog.AddressEdit()->text().trimmed().toStdString();
    std::vector<std::string> more;
    // madeId takes address as it stands after this call. The loop below starts at index 1, so
    // more[0] gets no extra node.
    CVQParser::ExpandAddressTemplate(address, more);
    const auto settings = doc->Settings();
    const CVQFileClassifier classifier(*settings);
    const auto mapper = doc->Mapper();
    // Sets the address and the group found from the extension. The local path is mapped unless
    // keepPath is set and the node already has a path. The first node keeps a path from the
    // dialog; the extra nodes are always mapped.
    auto place = [&](std::uint32_t id, const std::string& nodeAddress, bool keepPath) {
        const int group = classifier.ClassifyExtension(ExtensionOf(nodeAddress)).group;
        tree.SetAddress(id, nodeAddress);
        tree.SetGroup(id, group);
        const std::optional<CVQNodeSnapshot> placed = tree.Node(id);
        const bool emptyPath = placed && placed->localPath.empty();
        if ((!keepPath || emptyPath) && mapper && !nodeAddress.empty())
            tree.SetLocalPath(id, mapper->Map(nodeAddress, false, group == 1).path);
    };
    place(madeId, address, true);
    std::uint32_t previous = madeId;
    // Each extra node is placed after the previous one to keep the template's order. A failed
    // AddNode stops the rest, and the nodes already made stay.
    for (std::size_t i = 1; i < more.size(); ++i) {
        CVQNodeInit copy = init;
        copy.address = more[i];
        const std::uint32_t extra = tree.AddNode(parentId, copy, previous);
        if (!extra)
            break;
        place(extra, more[i], false);
        previous = extra;
    }
    doc->SetModified();
    m_frame.DrainChanges();
    m_model->Refresh(madeId);
    const std::optional<CVQNodeSnapshot> made = tree.Node(madeId);
    m_model->Moved(0, made ? made->parentId
                           : 0); // the window's own nodes show whatever the update mode
    SelectNode(madeId);
    return true;
}

void CVQContentsPanel::OpenSelected() {
    CVQDoc* doc = m_frame.Host().Doc();
    const std::uint32_t id = SingleNode();
    if (!doc || !id)
        return;
    const CVQTreeQueries tree(*doc);
    std::optional<CVQNodeSnapshot> node = tree.Node(id);
    // Opening the root opens its first child; a root without children opens nothing.
    if (node && node->kind == kNodeRoot) { // the root opens its first page
        std::vector<CVQNodeSnapshot> children = tree.Children(id);
        node = children.empty() ? std::nullopt : std::optional(std::move(children.front()));
    }
    if (!node)
        return;
    const QString path = Text(node->localPath);
    const QString address = Text(node->address);
    QUrl url;
    if (!path.isEmpty()) {
        url = QUrl::fromLocalFile(path);
    } else if (!address.isEmpty()) {
        // An address without a stored copy: the browser shows its offline error page.
        const qsizetype scheme = address.indexOf(QLatin1String("://"));
        url = QUrl(scheme < 0 ? address
                              : address.left(scheme + 3) + QLatin1String("localhost/_vqerror/") +
                                    address.mid(scheme + 3));
    } else {
        return;
    }
    // The outside browser is used only when trExtBr is set and the URL is a local file. Error-page
    // URLs always go to the frame's own view.
    if (doc->Settings()->trExtBr && url.isLocalFile())
        QDesktopServices::openUrl(url);
    else
        m_frame.ShowPage(url);
}

// --- Find -----------------------------------------------------------------------------------

CVQFindDlg* CVQContentsPanel::FindDialog() {
    // The dialog is made once. m_find is a QPointer, so it turns null if the dialog is deleted,
    // and a new one is then made.
    if (!m_find) {
        m_find = new CVQFindDlg(m_frame.Options().findList, this);
        connect(m_find, &CVQFindDlg::FindNext, this,
                [this](const CVQFindRequest& request) { FindNext(request); });
    }
    return m_find;
}

void CVQContentsPanel::ShowFind() {
    // Does nothing without an open project.
    if (!m_frame.Host().IsOpen())
        return;
    CVQFindDlg* dialog = FindDialog();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool CVQContentsPanel::FindNext(const CVQFindRequest& request) {
    CVQDoc* doc = m_frame.Host().Doc();
    const QModelIndex current = m_tree->currentIndex();
    if (!doc || !current.isValid())
        return false;
    std::uint32_t start = m_model->NodeId(current);
    if (!start) // a site-map folder: from the root
        start = m_model->NodeId(m_model->RootIndex());
    // FindNode returns 0 when nothing matches from start.
    const std::uint32_t found = vq::FindNode(*doc, start, request);
    if (found && SelectNode(found))
        return true;
    // The file message is used only when the search covers file names alone.
    const bool filesOnly = request.fileNames && !request.titles && !request.addresses;
    // The message is parented to the find dialog, when there is one, so it shows over it.
    vq::MessageBox(m_find ? static_cast<QWidget*>(m_find) : this,
                   vq::UiFormat(filesOnly ? IDS_FIND_NO_FILE : IDS_FIND_NO_STRING, request.text),
                   QMessageBox::Information);
    return false;
}

bool CVQContentsPanel::FindInContents(const QUrl& shown) {
    if (!shown.isValid())
        return false;
    CVQFindRequest request;
    request.titles = false;
    // A local file URL is searched by file name, anything else by address, and titles are not
    // searched.
    request.fileNames = shown.isLocalFile();
    request.addresses = !shown.isLocalFile();
    request.text = shown.isLocalFile() ? shown.toLocalFile() : shown.toString();
    // FindNext starts from the current item, so the root is made current first to search the whole
    // tree.
    GoToRoot();
    return FindNext(request);
}

// --- Moving and the clipboard ---------------------------------------------------------------

bool CVQContentsPanel::MoveNode(std::uint32_t id, std::uint32_t target) {
    CVQDoc* doc = m_frame.Host().Doc();
    // Refused in the site-map view and while any download runs.
    if (!doc || !m_model->View().structure || m_frame.Host().DownloadRuns())
        return false;
    // MoveBranch returns the new parent's id, or 0 when the move is refused.
    const std::uint32_t parentId = CVQTreeQueries(*doc).MoveBranch(id, target);
    if (!parentId)
        return false;
    m_model->Moved(id, parentId);
    // The target stays selected, not the moved node.
    SelectNode(target);
    return true;
}

namespace {

// The text field that has the focus (the address bar), when it is not the tree.
QLineEdit* FocusedEdit() {
    // Returns a focused line edit, or the line edit of a focused combo box. lineEdit is null for a
    // combo that cannot be edited, so then nothing is returned.
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

void CVQContentsPanel::Copy() {
    // While a text field has the focus, the clipboard commands act on its text instead of the
    // tree.
    if (QLineEdit* edit = FocusedEdit()) {
        edit->copy();
        return;
    }
    QStringList addresses;
    for (const std::string& address : SelectedAddresses())
        addresses << Text(address);
    if (addresses.isEmpty())
        return;
    // The addresses are joined one per line, and their count is shown in the status bar for three
    // seconds.
    QApplication::clipboard()->setText(addresses.join(QLatin1Char('\n')));
    m_frame.ShowStatus(vq::UiFormat(IDS_TREE_COPIED, QString::number(addresses.size())), 3000);
}

void CVQContentsPanel::Cut() {
    if (QLineEdit* edit = FocusedEdit()) {
        edit->cut();
        return;
    }
    Copy();
    // Only a single selected node is remembered; with several selected m_cut becomes 0, but the
    // addresses are still copied. Nothing is removed until Paste.
    m_cut = SingleNode();
}

void CVQContentsPanel::Paste() {
    if (QLineEdit* edit = FocusedEdit()) {
        edit->paste();
        return;
    }
    const std::uint32_t target = SingleNode();
    // The remembered node is moved after the one selected node. m_cut is cleared only on success,
    // so a refused paste can be tried again.
    if (m_cut && target && MoveNode(m_cut, target))
        m_cut = 0;
}
