// The Projects pane.
#include "desktop/shell/panes/projects_panel.h"

#include "core/project/doc.h"
#include "core/resources/string_table.h"
#include "desktop/model/project_deletion.h"
#include "desktop/model/projects_clipboard.h"
#include "desktop/model/projects_list_file.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/project_properties_dlg.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_model.h"
#include "desktop/shell/ui_text.h"
#include "platform/trash.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Each change restarts the single-shot timer. A burst of changes, such as a move's removal and
// insertion, therefore leads to one save 300 ms after the last change.
constexpr int kSaveDelayMs = 300;

QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Asks a Yes/No question. preset is the default button, so passing No makes Enter answer No.
bool AskYes(QWidget* parent, int textId, QMessageBox::StandardButton preset = QMessageBox::Yes) {
    return vq::MessageBox(parent, vq::UiText(textId), QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No, preset) == QMessageBox::Yes;
}

// The title an entry shows for an open project: its own, else its file's name.
std::string TitleOf(const CVQDoc& doc) {
    const std::string title = doc.Settings()->title;
    if (!title.empty())
        return title;
    // completeBaseName drops only the last suffix. For example, "site.v2.vqp" gives "site.v2".
    return QFileInfo(Qs(doc.PathName())).completeBaseName().toStdString();
}

} // namespace

// Creates the panel in the frame's window and places it in the Projects pane. The edit commands
// are bound with the tree as their focus widget, while Delete Project is bound outright.
CVQProjectsPanel* CVQProjectsPanel::Install(CVQFrame& frame) {
    auto* panel = new CVQProjectsPanel(frame, vq::ProjectsListPath());
    frame.SetPaneWidget(CVQFrame::VQPane::kProjects, panel);
    CVQCommandSet& c = frame.Commands();
    QWidget* tree = panel->Tree();
    c.SetFocusHandler(VQCommand::kCut, tree, [panel] { panel->Cut(); });
    c.SetFocusHandler(VQCommand::kCopy, tree, [panel] { panel->Copy(); });
    c.SetFocusHandler(VQCommand::kPaste, tree, [panel] { panel->Paste(); });
    c.SetFocusHandler(VQCommand::kAddFolder, tree, [panel] { panel->AddFolder(); });
    c.SetFocusHandler(VQCommand::kDeleteNode, tree, [panel] { panel->DeleteSelected(); });
    c.SetFocusHandler(VQCommand::kNodeProperties, tree, [panel] { panel->ShowProperties(); });
    // The window's "Delete Project": the open project.
    c.SetHandler(VQCommand::kDeleteProject, [panel, &frame] {
        const CVQDoc* doc = frame.Host().Doc();
        // With no open project, the empty path makes DeleteProject fall back to the selected
        // entry.
        panel->DeleteProject(doc ? doc->PathName() : std::string());
    });
    return panel;
}

CVQProjectsPanel::CVQProjectsPanel(CVQFrame& frame, const std::string& listPath)
    : QWidget(&frame.Window()), m_frame(frame), m_listPath(listPath),
      m_model(
          new CVQProjectsModel(std::make_unique<CVQProjectsList>(VQText(IDS_PROJECTS_ROOT)), this)),
      m_tree(nullptr), m_toolBar(new QToolBar(vq::UiText(IDS_PROJECTS_TOOLBAR), this)) {
    // The list is loaded before the tree is created, so the tree's first rows already come from
    // the file.
    vq::LoadProjectsList(m_listPath, m_model->List());
    m_tree = new CVQProjectTree(*m_model, this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_toolBar->setIconSize(QSize(16, 16));
    vq::NameOverflowButton(m_toolBar);
    vq::NameControl(m_tree, vq::UiText(IDS_PANE_PROJECTS));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_tree);
    CreateActions();
    // This runs before the model's signals are connected to ListChanged, so restoring the
    // expansion does not schedule a save.
    m_tree->ApplyExpansion();

    connect(m_tree, &QWidget::customContextMenuRequested, this, &CVQProjectsPanel::ShowContextMenu);
    // Enter and double-click both go through LoadSelected, which opens a project or toggles a
    // folder.
    connect(m_tree, &CVQProjectTree::Activated, this, [this] { LoadSelected(); });
    connect(m_tree, &CVQProjectTree::DeleteRequested, this, &CVQProjectsPanel::DeleteSelected);
    connect(m_tree, &CVQProjectTree::ProjectsDropped, this,
            [this](const std::vector<CVQClipProject>& projects, CVQProjectNode* target) {
                // Each dropped project becomes a new entry under the parent that InsertionParent
                // picks for the target. Unlike a paste, this copies no files.
                for (const CVQClipProject& p : projects)
                    m_model->AddProject(m_model->List().InsertionParent(target), p.name, p.file);
            });
    // The actions follow the current row, so the project-only actions enable and disable as the
    // row changes.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CVQProjectsPanel::UpdateActions);
    // The list is written soon after each change, so that a crash loses nothing.
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &CVQProjectsPanel::SaveList);
    // Inserts, removals and data changes all restart the timer. Renames, status, expansion and
    // current-project changes count too, because they pass through dataChanged.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CVQProjectsPanel::ListChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CVQProjectsPanel::ListChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CVQProjectsPanel::ListChanged);

    // Keeps the current entry in step with the window's project.
    m_frame.OnProjectChanged(this, [this] { ProjectChanged(); });
    connect(&m_frame.Host(), &CVQProjectHost::RunChanged, this, &CVQProjectsPanel::RunChanged);
    // A project saved under a new name gets its entry.
    for (VQCommand saved : {VQCommand::kSave, VQCommand::kSaveAs})
        connect(m_frame.Commands().Action(saved), &QAction::triggered, this,
                &CVQProjectsPanel::ProjectChanged);
    // Marks the project that is already open when the pane is built.
    ProjectChanged();
}

CVQProjectsPanel::~CVQProjectsPanel() {
    // The list is written at once on destruction, because a pending timer save would not run after
    // this point.
    SaveList();
}

bool CVQProjectsPanel::SaveList() const {
    return vq::SaveProjectsList(m_listPath, m_model->List());
}

void CVQProjectsPanel::ListChanged() {
    m_saveTimer.start(kSaveDelayMs);
}

// --- Actions --------------------------------------------------------------------------------

void CVQProjectsPanel::CreateActions() {
    // make builds an action with a themed icon, or no icon when icon is null, and connects its
    // trigger. slot may be a member function pointer or a lambda.
    auto make = [this](int textId, const char* icon, auto slot) {
        auto* action = new QAction(vq::UiText(textId), this);
        if (icon)
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_load = make(IDS_PROJECTS_TB_LOAD, "document-open", &CVQProjectsPanel::LoadSelected);
    m_removeFromTree =
        make(IDS_PROJECTS_TB_REMOVE, "list-remove", &CVQProjectsPanel::RemoveFromTree);
    m_addFolder = make(IDS_PROJECTS_MENU_FOLDER, "folder-new", &CVQProjectsPanel::AddFolder);
    // DeleteProject takes a file, so it is reached through a lambda that calls it with no
    // arguments.
    m_deleteProject =
        make(IDS_PROJECTS_MENU_PROJECT_FILE, "edit-delete", [this] { DeleteProject(); });
    // This shares its text id with m_addFolder. Which meaning applies shows from the submenu it
    // sits in, Delete rather than New.
    m_deleteFolder = make(IDS_PROJECTS_MENU_FOLDER, nullptr, &CVQProjectsPanel::DeleteFolder);
    m_cut = make(IDS_PROJECTS_MENU_CUT, "edit-cut", &CVQProjectsPanel::Cut);
    m_paste = make(IDS_PROJECTS_MENU_PASTE, "edit-paste", &CVQProjectsPanel::Paste);
    // Only load, remove, browse and properties go on the toolbar. The other actions appear only in
    // the context menu.
    m_toolBar->addAction(m_load);
    m_toolBar->addAction(m_removeFromTree);
    m_toolBar->addSeparator();
    m_toolBar->addAction(
        make(IDS_PROJECTS_MENU_BROWSE, "folder-open", &CVQProjectsPanel::BrowseSelected));
    m_toolBar->addSeparator();
    m_toolBar->addAction(
        make(IDS_PROJECTS_TB_PROPERTIES, "document-properties", &CVQProjectsPanel::ShowProperties));
    vq::ReachByTab(m_toolBar, m_tree);
    UpdateActions();
}

// While a download runs, every editing action is disabled and the model becomes read-only at the
// same time. Drag and rename then follow the same rule as the buttons.
void CVQProjectsPanel::UpdateActions() {
    const bool runs = m_frame.Host().DownloadRuns();
    const CVQProjectNode* selected = m_tree->Selected();
    const bool project = selected && selected->IsProject();
    m_model->SetEditable(!runs);
    m_load->setEnabled(project && !runs);
    // Remove also works with no project selected when a project is open, because RemoveFromTree
    // then takes the open project.
    m_removeFromTree->setEnabled((project || m_frame.Host().IsOpen()) && !runs);
    m_deleteProject->setEnabled(project && !runs);
    // Deleting a folder needs a real folder selected, never the root.
    m_deleteFolder->setEnabled(selected && selected->IsFolder() && !selected->IsRoot() && !runs);
    m_addFolder->setEnabled(!runs);
    m_cut->setEnabled(project && !runs);
    m_paste->setEnabled(!runs);
}

void CVQProjectsPanel::ShowContextMenu(const QPoint& position) {
    // The enabled states are refreshed first, since the run state may have changed since the last
    // update.
    UpdateActions();
    const CVQProjectNode* selected = m_tree->Selected();
    QMenu menu(this);
    // The window's commands under the pane's own labels, enabled as the window's are.
    auto forward = [this](QMenu* into, int textId, VQCommand command) {
        QAction* action = into->addAction(vq::UiText(textId), this,
                                          [this, command] { m_frame.Commands().Trigger(command); });
        // The window action's enabled state is copied once, when the menu is built.
        action->setEnabled(m_frame.Commands().Action(command)->isEnabled());
    };
    QMenu* add = menu.addMenu(vq::UiText(IDS_PROJECTS_MENU_NEW));
    forward(add, IDS_PROJECTS_MENU_PROJECT, VQCommand::kNew);
    add->addAction(m_addFolder);
    forward(&menu, IDS_PROJECTS_MENU_OPEN, VQCommand::kOpen);
    QMenu* remove = menu.addMenu(vq::UiText(IDS_PROJECTS_MENU_DELETE));
    // This is a separate action with the menu's own label, and it takes its enabled state from
    // m_removeFromTree.
    QAction* fromTree = remove->addAction(vq::UiText(IDS_PROJECTS_MENU_FROM_TREE), this,
                                          &CVQProjectsPanel::RemoveFromTree);
    fromTree->setEnabled(m_removeFromTree->isEnabled());
    remove->addAction(m_deleteProject);
    remove->addSeparator();
    remove->addAction(m_deleteFolder);
    menu.addSeparator();
    QAction* browse = menu.addAction(vq::UiText(IDS_PROJECTS_MENU_BROWSE), this,
                                     &CVQProjectsPanel::BrowseSelected);
    // Browse and copy both need a selected project entry.
    browse->setEnabled(selected && selected->IsProject());
    menu.addSeparator();
    menu.addAction(m_cut);
    QAction* copy =
        menu.addAction(vq::UiText(IDS_PROJECTS_MENU_COPY), this, &CVQProjectsPanel::Copy);
    copy->setEnabled(selected && selected->IsProject());
    menu.addAction(m_paste);
    menu.addSeparator();
    forward(&menu, IDS_PROJECTS_MENU_START, VQCommand::kStart);
    forward(&menu, IDS_PROJECTS_MENU_PAUSE, VQCommand::kPause);
    forward(&menu, IDS_PROJECTS_MENU_STOP, VQCommand::kStop);
    menu.addSeparator();
    forward(&menu, IDS_PROJECTS_MENU_SCHEDULE, VQCommand::kSchedule);
    menu.addSeparator();
    forward(&menu, IDS_PROJECTS_MENU_SETTINGS, VQCommand::kSettings);
    QAction* properties = menu.addAction(vq::UiText(IDS_PROJECTS_MENU_PROPERTIES), this,
                                         &CVQProjectsPanel::ShowProperties);
    // Properties are offered for any node, including the root and folders.
    properties->setEnabled(selected != nullptr);
    // The position from customContextMenuRequested is in viewport coordinates, so the viewport
    // maps it to the screen.
    menu.exec(m_tree->viewport()->mapToGlobal(position));
}

// --- The tree's commands --------------------------------------------------------------------

std::string CVQProjectsPanel::SelectedFile() const {
    const CVQProjectNode* selected = m_tree->Selected();
    // Returns empty for a folder, the root or no selection, and every caller treats empty as
    // nothing to act on.
    return selected && selected->IsProject() ? selected->file : std::string();
}

void CVQProjectsPanel::AddFolder() {
    if (m_frame.Host().DownloadRuns())
        return;
    // The new folder goes where InsertionParent places it for the selection. Its parent is opened
    // and the name editor starts at once.
    CVQProjectNode& parent = m_model->List().InsertionParent(m_tree->Selected());
    CVQProjectNode& folder = m_model->AddFolder(parent, VQText(IDS_PROJECTS_NEW_FOLDER));
    m_tree->setExpanded(m_model->IndexOf(&parent), true);
    m_tree->Select(&folder);
    m_tree->edit(m_model->IndexOf(&folder));
}

void CVQProjectsPanel::RemoveFromTree() {
    CVQProjectHost& host = m_frame.Host();
    if (host.DownloadRuns())
        return;
    // The selected entry's file wins. With no project selected, the open project is removed
    // instead.
    std::string file = SelectedFile();
    const std::string open = host.Doc() ? host.Doc()->PathName() : std::string();
    if (file.empty())
        file = open;
    if (file.empty())
        return;
    // Every entry with that file is removed, not only the selected one.
    m_model->RemoveProjects(file);
    // The project leaves the window with its entry, saved as it goes.
    if (file == open) {
        host.Doc()->SetSaveWithoutQuestion();
        host.Close();
    }
}

void CVQProjectsPanel::DeleteSelected() {
    // The Delete key routes by kind, and the root is never deleted.
    const CVQProjectNode* selected = m_tree->Selected();
    if (!selected || selected->IsRoot())
        return;
    if (selected->IsProject())
        DeleteProject();
    else
        DeleteFolder();
}

void CVQProjectsPanel::DeleteProject(std::string file) {
    CVQProjectHost& host = m_frame.Host();
    // With no file given, the selected entry's file is used.
    if (file.empty())
        file = SelectedFile();
    if (file.empty() || host.DownloadRuns())
        return;
    // The question names what goes, and Enter keeps it.
    const QString question = vq::UiText(IDS_PROJECTS_ASK_DELETE) + QStringLiteral("\n\n") +
                             vq::UiFormat(IDS_PROJECTS_DELETE_WHICH, Qs(file));
    if (vq::MessageBox(this, question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) != QMessageBox::Yes)
        return;
    // The deletion needs the project open to gather its own files, so a closed file is opened
    // first. If it cannot be opened, only its entries are removed.
    const bool isOpen = host.Doc() && host.Doc()->PathName() == file;
    if (!isOpen && !host.Open(file)) {
        m_model->RemoveProjects(file);
        return;
    }
    // A second question, preset to No, sets withFiles. PrepareProjectDeletion uses it to choose
    // which files it returns.
    const bool withFiles = AskYes(this, IDS_PROJECTS_ASK_DELETE_FILES, QMessageBox::No);
    const std::vector<std::string> own = vq::PrepareProjectDeletion(*host.Doc(), withFiles);
    // The files are gathered before the close because that needs the open document. If the close
    // is refused, nothing is trashed and the entries stay.
    if (!host.Close())
        return;
    // To the desktop's trash, from where a file manager puts them back.
    vq::TrashProjectFiles(own, CVQTrash());
    // The entries go only after the files are handed to the trash.
    m_model->RemoveProjects(file);
}

void CVQProjectsPanel::DeleteFolder() {
    CVQProjectNode* folder = m_tree->Selected();
    if (!folder || !folder->IsFolder() || folder->IsRoot() || m_frame.Host().DownloadRuns())
        return;
    if (!AskYes(this, IDS_PROJECTS_ASK_DELETE_FOLDER))
        return;
    // The parent and row are kept before Remove frees the folder.
    CVQProjectNode* parent = folder->parent;
    const std::size_t row = static_cast<std::size_t>(folder->Row());
    m_model->Remove(*folder);
    // The next sibling takes the selection, or the parent when the folder was last. For example,
    // removing row 2 of 3 children leaves 2, so row 2 is past the end and the parent is selected.
    m_tree->Select(row < parent->children.size() ? parent->children[row].get() : parent);
}

void CVQProjectsPanel::Copy() {
    const CVQProjectNode* selected = m_tree->Selected();
    if (!selected || !selected->IsProject())
        return;
    // Writes a one-entry block in the same shared format that mimeData writes for drags.
    const std::string block = vq::EncodeClipProjects({{selected->name, selected->file}});
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(vq::kProjectsClipFormat),
                  QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
}

void CVQProjectsPanel::Cut() {
    CVQProjectNode* selected = m_tree->Selected();
    if (!selected || !selected->IsProject() || m_frame.Host().DownloadRuns())
        return;
    // A cut copies first and then removes only this entry. Remove touches only the list, so the
    // project file stays.
    Copy();
    m_model->Remove(*selected);
}

void CVQProjectsPanel::Paste() {
    if (m_frame.Host().DownloadRuns())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Non-blank text wins over copied projects, so a clipboard that holds both is read as
    // addresses.
    if (data->hasText() && !data->text().trimmed().isEmpty()) {
        PasteAddresses(data->text());
        return;
    }
    const QByteArray block = data->data(QString::fromLatin1(vq::kProjectsClipFormat));
    PasteProjectCopies(vq::DecodeClipProjects(
        std::string_view(block.constData(), static_cast<std::size_t>(block.size()))));
}

// Addresses in the clipboard: a new project that starts from them, in place of the open one.
void CVQProjectsPanel::PasteAddresses(const QString& text) {
    // Nothing happens if no address is found or a new project cannot be created.
    const std::vector<std::string> addresses = vq::PastedAddresses(text.toStdString());
    if (addresses.empty() || !m_frame.Host().New())
        return;
    m_frame.Host().Doc()->EditSettings([&addresses](CVQPrjSettings& s) {
        s.startUrl = addresses;
        // singleUrl is 1 only for exactly one address; two addresses, for example, give 0.
        s.singleUrl = addresses.size() == 1 ? 1 : 0;
    });
    m_frame.Host().Doc()->SetModified();
    m_frame.Commands().Trigger(VQCommand::kSave);
}

// Projects of the clipboard: a copy of each project file beside it ("site_2.vqp"), opened, with
// "_2" after its title.
void CVQProjectsPanel::PasteProjectCopies(const std::vector<CVQClipProject>& projects) {
    for (const CVQClipProject& project : projects) {
        int n = 0;
        // n receives the number used in the copy's name, such as 2 for "site_2.vqp". An empty
        // result means no copy was made.
        const std::string target = vq::PasteProjectCopy(project.file, n);
        if (target.empty()) {
            vq::MessageBox(this, vq::UiFormat(IDS_PROJECTS_PASTE_FAILED, Qs(project.file)),
                           QMessageBox::Critical);
            // A failed copy is reported and skipped, and the remaining projects are still pasted.
            continue;
        }
        // If the copy cannot be opened, the renaming is skipped and the copied file stays on disk.
        if (!m_frame.OpenProject(Qs(target)))
            continue;
        CVQDoc& doc = *m_frame.Host().Doc();
        const std::string title = TitleOf(doc) + "_" + std::to_string(n);
        doc.EditSettings([&title](CVQPrjSettings& s) { s.title = title; });
        // The document is saved so the new title is written, and ProjectChanged then gives its
        // entry that title.
        m_frame.Host().Save();
        ProjectChanged();
    }
}

// Returns true when the selected project is open, whether it already was or is opened now. Returns
// false with no project entry selected, during a download, or when the open fails.
bool CVQProjectsPanel::OpenSelected() {
    const std::string file = SelectedFile();
    if (file.empty() || m_frame.Host().DownloadRuns())
        return false;
    const CVQDoc* doc = m_frame.Host().Doc();
    if (doc && doc->PathName() == file)
        return true;
    return m_frame.OpenProject(Qs(file));
}

void CVQProjectsPanel::LoadSelected() {
    CVQProjectNode* selected = m_tree->Selected();
    if (!selected)
        return;
    // A folder, or an entry whose project cannot be opened, opens or closes instead.
    if (!OpenSelected()) {
        const QModelIndex index = m_model->IndexOf(selected);
        m_tree->setExpanded(index, !m_tree->isExpanded(index));
    }
}

void CVQProjectsPanel::BrowseSelected() {
    // Browsing runs when the selected project is or becomes open, or when no project entry is
    // selected. It is skipped when a selected project cannot be opened or a download blocks the
    // open.
    if (OpenSelected() || SelectedFile().empty())
        m_frame.Commands().Trigger(VQCommand::kBrowseFiles);
}

void CVQProjectsPanel::ShowProperties() {
    CVQProjectNode* node = m_tree->Selected();
    if (!node)
        return;
    CVQProjectPropertiesDlg dialog(Qs(node->name), Qs(node->file), node->IsProject(), this);
    dialog.exec();
    // Changes from the dialog are dropped if a download started while it was open.
    if (!dialog.Changed() || m_frame.Host().DownloadRuns())
        return;
    m_model->SetName(*node, dialog.Title().toStdString());
    // Only project entries have a file to change.
    if (node->IsProject())
        m_model->SetFile(*node, dialog.File().toStdString());
}

// --- Notices of the window ------------------------------------------------------------------

void CVQProjectsPanel::ProjectChanged() {
    const CVQDoc* doc = m_frame.Host().Doc();
    // With no document, or one with no file path, no entry is current.
    if (!doc || doc->PathName().empty()) {
        m_model->SetCurrent(nullptr);
        UpdateActions();
        return;
    }
    CVQProjectNode& node =
        m_model->ProjectOpened(doc->PathName(), TitleOf(*doc), m_tree->Selected());
    // The entry's folder is opened so the selected entry is visible.
    m_tree->setExpanded(m_model->IndexOf(node.parent), true);
    m_tree->Select(&node);
    UpdateActions();
}

// A paused download shows on its entry; a resumed one shows running again.
void CVQProjectsPanel::RunChanged() {
    UpdateActions();
    CVQProjectNode* current = m_model->List().Current();
    if (!current)
        return;
    const CVQProjectHost& host = m_frame.Host();
    // A paused download sets status 4. On resuming, only an entry still at 4 goes back to 1, so
    // other statuses are left alone.
    if (host.DownloadPaused())
        m_model->SetStatus(*current, 4);
    else if (current->status == 4 && host.DownloadRuns())
        m_model->SetStatus(*current, 1);
}
