/*
 * Shows one of four views at a time in a stack above a soft-key bar, and sends every command to
 * Execute, whether it comes from a menu action, the left soft key, an accelerator or a view's
 * signal. SetView swaps the visible view and reloads the left key and the menu from that view's
 * command table. UpdateMenuState recomputes each action's enabled and checked state every time the
 * menu opens. Project commands open, close or delete the app's shared project, then refill the
 * contents tree and clear the browser history.
 */
#include "viewer/main_window.h"

#include "platform/device_folder.h"
#include "viewer/about_dlg.h"
#include "viewer/browser_address.h"
#include "viewer/browser_history.h"
#include "viewer/browser_window.h"
#include "viewer/contents_window.h"
#include "viewer/message_box.h"
#include "viewer/project_search.h"
#include "viewer/projects_model.h"
#include "viewer/projects_window.h"
#include "viewer/soft_key_bar.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_platform.h"
#include "viewer/viewer_project.h"
#include "viewer/viewer_text.h"
#include "viewer/welcome_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Converts a viewer text id to a QString, reading the text as UTF-8.
QString Text(int id) {
    return QString::fromUtf8(VQViewerText(id));
}

// The wait cursor while a project is read, closed or deleted.
class WaitCursor {
public:
    // The constructor pushes the override cursor and the destructor pops it, so the wait cursor
    // lasts exactly as long as the enclosing scope; copying is barred so one push is never popped
    // twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Each command listed here gets one QAction in CreateActions, and m_actions holds actions for
// these commands only, so Action and FillMenu find nothing for a command left out.
constexpr VQViewerCommand kAllCommands[] = {
    VQViewerCommand::Continue,      VQViewerCommand::Projects,    VQViewerCommand::Contents,
    VQViewerCommand::OpenProject,   VQViewerCommand::FindProject, VQViewerCommand::CloseProject,
    VQViewerCommand::DeleteProject, VQViewerCommand::Browse,      VQViewerCommand::ExpandTree,
    VQViewerCommand::CollapseTree,  VQViewerCommand::ShowRoot,    VQViewerCommand::Back,
    VQViewerCommand::Refresh,       VQViewerCommand::Stop,        VQViewerCommand::HidePictures,
    VQViewerCommand::FitToScreen,   VQViewerCommand::AddressBar,  VQViewerCommand::TextLargest,
    VQViewerCommand::TextLarger,    VQViewerCommand::TextMedium,  VQViewerCommand::TextSmaller,
    VQViewerCommand::TextSmallest,  VQViewerCommand::ClearType,   VQViewerCommand::About,
    VQViewerCommand::Quit,          VQViewerCommand::Help,
};

// Switches are the commands shown with a check mark: the four toggles, plus any command for which
// TextSizeOf gives 0 or more, which Execute also treats as a text size.
bool IsSwitch(VQViewerCommand command) {
    return command == VQViewerCommand::HidePictures || command == VQViewerCommand::FitToScreen ||
           command == VQViewerCommand::AddressBar || command == VQViewerCommand::ClearType ||
           TextSizeOf(command) >= 0;
}

} // namespace

// The welcome and browser views share the app's options, platform and HTML control factory; the
// contents view reads the app's project.
CVQMainWindow::CVQMainWindow(CVQViewerApp& app)
    : m_app(app), m_stack(new QStackedWidget(this)), m_softKeys(new CVQSoftKeyBar(this)),
      m_menu(new QMenu(this)), m_textSizeMenu(new QMenu(Text(IDS_MENU_TEXT_SIZE), this)) {
    setObjectName(Text(IDS_VIEWER_WINDOW_CLASS));
    setWindowTitle(Text(IDS_VIEWER_TITLE));

    m_welcome = new CVQWelcomeWindow(app.Options(), app.Platform(), app.ControlFactory(), m_stack);
    m_projects = new CVQProjectsWindow(m_stack);
    m_contents = new CVQContentsWindow(app.Project(), m_stack);
    m_browser = new CVQBrowserWindow(app.Options(), app.History(), app.Platform(),
                                     app.ControlFactory(), m_stack);
    // The stack holds the views in the order welcome, projects, contents, browser, but views are
    // always picked by widget through ViewWidget, never by position.
    for (QWidget* view : {static_cast<QWidget*>(m_welcome), static_cast<QWidget*>(m_projects),
                          static_cast<QWidget*>(m_contents), static_cast<QWidget*>(m_browser)})
        m_stack->addWidget(view);

    // The stack takes all spare height (stretch 1), and the soft-key bar sits below it with no
    // margin or gap.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_softKeys);

    // The actions must exist before any menu is filled, because FillMenu looks them up in
    // m_actions.
    CreateActions();
    // The menu bar starts with "Open" and "Menu"; every view then puts its own keys there.
    m_softKeys->SetLeftKey(Text(IDS_KEY_OPEN));
    m_softKeys->SetRightKey(Text(IDS_KEY_MENU), m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &CVQMainWindow::UpdateMenuState);
    // The left key runs the current view's left-key command; before the first SetView, m_view is
    // empty and a press does nothing.
    connect(m_softKeys, &CVQSoftKeyBar::LeftKeyPressed, this, [this] {
        if (m_view)
            Execute(ViewCommands(*m_view).leftKey);
    });

    connect(m_welcome, &CVQWelcomeWindow::ContinuePressed, this,
            [this] { Execute(VQViewerCommand::Continue); });
    connect(m_projects, &CVQProjectsWindow::OpenRequested, this,
            &CVQMainWindow::OpenSelectedProject);
    // The contents view passes the chosen item's record, and OpenRecord turns that record into a
    // browser address.
    connect(m_contents, &CVQContentsWindow::OpenRequested, this, &CVQMainWindow::OpenRecord);
    connect(m_browser, &CVQBrowserWindow::AddressEntered, this, &CVQMainWindow::OnAddressEntered);
    // The browser calls this hook with an address and gets back ErrorPage's answer, which is empty
    // for any address that is not a local file.
    m_browser->SetErrorPageHook([this](const QString& address) { return ErrorPage(address); });
}

// Each action triggers Execute with its own command and is stored under that command in m_actions.
void CVQMainWindow::CreateActions() {
    for (const VQViewerCommand command : kAllCommands) {
        auto* action = new QAction(Text(CommandTextId(command)), this);
        action->setCheckable(IsSwitch(command));
        connect(action, &QAction::triggered, this, [this, command] { Execute(command); });
        m_actions.insert(command, action);
    }
    // The accelerators work in every view, with or without the menu open.
    m_actions[VQViewerCommand::About]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_actions[VQViewerCommand::Quit]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_actions[VQViewerCommand::Help]->setShortcut(QKeySequence::HelpContents);
    // With window context, these shortcuts fire only while this window is active; adding the
    // actions to the window itself registers the shortcuts even while no menu holds them.
    for (const VQViewerCommand command :
         {VQViewerCommand::About, VQViewerCommand::Quit, VQViewerCommand::Help}) {
        m_actions[command]->setShortcutContext(Qt::WindowShortcut);
        addAction(m_actions[command]);
    }
}

// Items are added in order: a separator, an item with a submenu, or the command's action. Any
// submenu item is built into the single m_textSizeMenu, which is cleared first so that reloading a
// view's menu does not add its entries twice.
void CVQMainWindow::FillMenu(QMenu* menu, const std::vector<CVQMenuItem>& items) {
    for (const CVQMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (!item.submenu.empty()) {
            m_textSizeMenu->clear();
            FillMenu(m_textSizeMenu, item.submenu);
            menu->addMenu(m_textSizeMenu);
        } else {
            menu->addAction(m_actions.value(item.command));
        }
    }
}

// Runs on every view change. The left key gets the view's text, or an empty label when
// leftKeyTextId is 0. Clearing m_menu only removes the actions from the menu; they stay owned by
// this window.
void CVQMainWindow::LoadViewCommands(VQViewerView view) {
    const CVQViewCommands& commands = ViewCommands(view);
    m_softKeys->SetLeftKey(commands.leftKeyTextId ? Text(commands.leftKeyTextId) : QString());
    m_menu->clear();
    FillMenu(m_menu, commands.menu);
}

// Runs each time the menu is about to open, so the states reflect the project, view, history size
// and browser loading state at that moment; MenuState decides each command from these facts and
// the options.
void CVQMainWindow::UpdateMenuState() {
    CVQMenuFacts facts;
    facts.projectLoaded = m_app.Project().IsLoaded();
    facts.browserShowing = m_view == VQViewerView::Browser;
    facts.followsLoadingState = m_app.Platform().FollowsLoadingState();
    facts.historySize = m_app.History().Size();
    facts.loading = m_browser->IsLoading();
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const CVQMenuState state = MenuState(it.key(), facts, m_app.Options());
        it.value()->setEnabled(state.enabled);
        // Only switch actions carry a check mark, so the checked state is not set on the others.
        if (it.value()->isCheckable())
            it.value()->setChecked(state.checked);
    }
    // The submenu of text sizes is greyed with its items.
    m_textSizeMenu->setEnabled(facts.browserShowing);
}

// The Browser case falls through to the final return, as any other value would, so every view maps
// to a widget.
QWidget* CVQMainWindow::ViewWidget(VQViewerView view) const {
    switch (view) {
    case VQViewerView::Welcome:
        return m_welcome;
    case VQViewerView::Projects:
        return m_projects;
    case VQViewerView::Contents:
        return m_contents;
    case VQViewerView::Browser:
        break;
    }
    return m_browser;
}

// Returns at once when the view is unchanged, so the menu and left key are not rebuilt and focus
// does not move; otherwise the commands are loaded before the widget is shown, and m_view is set
// last.
void CVQMainWindow::SetView(VQViewerView view) {
    if (m_view == view)
        return;
    LoadViewCommands(view);
    m_stack->setCurrentWidget(ViewWidget(view));
    ViewWidget(view)->setFocus();
    m_view = view;
}

// On the first start the welcome view is shown and showWelcome is cleared in the shared options;
// once those options are written at exit, the next start goes straight to the rebuilt projects
// list.
void CVQMainWindow::ShowFirstView() {
    CVQViewerOptions& options = m_app.Options();
    if (options.showWelcome) {
        SetView(VQViewerView::Welcome);
        m_welcome->ShowPage();
        options.showWelcome = false;
        return;
    }
    RebuildProjectsList();
    SetView(VQViewerView::Projects);
}

// Text-size commands are handled before the switch by passing the size from TextSizeOf to the
// browser; a command the switch does not name does nothing.
void CVQMainWindow::Execute(VQViewerCommand command) {
    if (const int size = TextSizeOf(command); size >= 0) {
        m_browser->SetTextSize(size);
        return;
    }
    switch (command) {
    case VQViewerCommand::Continue:
        RebuildProjectsList();
        SetView(VQViewerView::Projects);
        break;
    case VQViewerCommand::Projects:
        SetView(VQViewerView::Projects);
        break;
    case VQViewerCommand::Contents:
        SetView(VQViewerView::Contents);
        break;
    case VQViewerCommand::OpenProject:
        OpenSelectedProject();
        break;
    case VQViewerCommand::FindProject:
        FindProject();
        break;
    case VQViewerCommand::CloseProject:
        CloseProject();
        break;
    case VQViewerCommand::DeleteProject:
        DeleteProject();
        break;
    case VQViewerCommand::Browse:
        // Browse opens record 0 the same way a tree item is opened.
        OpenRecord(0);
        break;
    case VQViewerCommand::ExpandTree:
        m_contents->ExpandTree();
        break;
    case VQViewerCommand::CollapseTree:
        m_contents->CollapseTree();
        break;
    case VQViewerCommand::ShowRoot:
        m_contents->ShowRoot();
        break;
    case VQViewerCommand::Back:
        m_browser->Back();
        break;
    case VQViewerCommand::Refresh:
        m_browser->Refresh();
        break;
    case VQViewerCommand::Stop:
        m_browser->Stop();
        break;
    case VQViewerCommand::HidePictures:
        m_browser->ToggleHidePictures();
        break;
    case VQViewerCommand::FitToScreen:
        m_browser->ToggleFitToScreen();
        break;
    case VQViewerCommand::AddressBar:
        m_browser->ToggleAddressBar();
        break;
    case VQViewerCommand::ClearType:
        m_browser->ToggleClearType();
        break;
    case VQViewerCommand::About:
        ShowAbout();
        break;
    case VQViewerCommand::Quit:
        close();
        break;
    case VQViewerCommand::Help:
        ShowHelp();
        break;
    default:
        break;
    }
}

// Passes the device folder when the app has one and a null pointer otherwise. The first entry is
// selected so that Open has a target; an empty list leaves nothing selected.
void CVQMainWindow::RebuildProjectsList() {
    const std::optional<CVQDeviceFolder>& device = m_app.Device();
    m_projects->Model()->SetEntries(SearchProjects(ProjectVolumes(device ? &*device : nullptr)));
    const QModelIndex first = m_projects->Model()->index(0, 0);
    if (first.isValid())
        m_projects->setCurrentIndex(first);
}

// Does nothing when the projects view has no selected entry.
void CVQMainWindow::OpenSelectedProject() {
    if (const CVQProjectEntry* entry = m_projects->SelectedEntry())
        OpenContentsFile(QString::fromStdString(entry->path));
}

bool CVQMainWindow::OpenContentsFile(const QString& path) {
    bool opened = false;
    {
        // The wait cursor covers only the reading and the tree refill, and it ends before any
        // failure message. The tree is refilled whether or not the open succeeded, but the history
        // is cleared only after a success.
        const WaitCursor wait;
        opened = m_app.Project().Open(path.toStdString());
        m_contents->Fill();
        if (opened)
            m_app.History().Clear();
    }
    // On failure the message names the path and the current view stays; on success the contents
    // view is shown.
    if (!opened) {
        const std::string text = VQViewerFormat(IDS_OPEN_FAILED, path.toStdString());
        VQMessageBox(this, QString::fromStdString(text), QMessageBox::Critical);
        return false;
    }
    SetView(VQViewerView::Contents);
    return true;
}

void CVQMainWindow::FindProject() {
    const std::optional<CVQDeviceFolder>& device = m_app.Device();
    // The dialog starts in the first project volume, with the device folder passed as in
    // RebuildProjectsList, and uses Qt's own dialog rather than the platform's; a cancelled dialog
    // gives an empty path and nothing opens.
    const QString start =
        QString::fromStdString(ProjectVolumes(device ? &*device : nullptr).front());
    const QString path =
        QFileDialog::getOpenFileName(this, Text(IDS_OPEN_TITLE), start, Text(IDS_OPEN_FILTER),
                                     nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        OpenContentsFile(path);
}

// Does nothing when no project is loaded. Otherwise the close, the tree refill (now empty) and the
// history clear run under the wait cursor, and the view changes only when the contents view was
// showing.
void CVQMainWindow::CloseProject() {
    if (!m_app.Project().IsLoaded())
        return;
    {
        const WaitCursor wait;
        m_app.Project().Close();
        m_contents->Fill();
        m_app.History().Clear();
    }
    if (m_view == VQViewerView::Contents)
        SetView(VQViewerView::Projects);
}

void CVQMainWindow::DeleteProject() {
    if (!m_app.Project().IsLoaded())
        return;
    // The question names what goes, and Enter keeps it.
    const QString question =
        Text(IDS_DELETE_QUESTION) + QStringLiteral("\n\n") +
        QString::fromStdString(VQViewerFormat(IDS_DELETE_WHICH, m_app.Project().Path()));
    // Only an explicit Yes goes on to delete.
    const auto answer = VQMessageBox(this, question, QMessageBox::Question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    {
        const WaitCursor wait;
        m_app.Project().DeleteFiles();
    }
    // CloseProject switches only away from the contents view, so SetView follows to show the
    // projects view whatever was current.
    CloseProject();
    SetView(VQViewerView::Projects);
}

void CVQMainWindow::OpenRecord(int record) {
    std::string file;
    // TargetOf reports what the record leads to, and for File it gives the path in file. A File
    // target opens in the browser as a local file address, Nothing is ignored, and NoFile shows
    // the no-offline-file message.
    switch (m_app.Project().TargetOf(record, file)) {
    case VQNodeTarget::Nothing:
        return;
    case VQNodeTarget::NoFile:
        VQMessageBox(this, Text(IDS_NO_OFFLINE_FILE), QMessageBox::Information);
        return;
    case VQNodeTarget::File:
        NavigateTo(QString::fromStdString(LocalFileAddress(file)));
        return;
    }
}

// The browser view is shown before navigating, so the page loads in the visible view.
void CVQMainWindow::NavigateTo(const QString& address) {
    SetView(VQViewerView::Browser);
    m_browser->Navigate(address);
}

// A device path typed in the address bar ("\My Documents\...") names a file of the device folder.
void CVQMainWindow::OnAddressEntered(const QString& address) {
    const QString devicePrefix = QStringLiteral("file://\\");
    if (!address.startsWith(devicePrefix)) {
        NavigateTo(address);
        return;
    }
    const std::string devicePath = address.mid(devicePrefix.size() - 1).toStdString();
    const std::optional<CVQDeviceFolder>& device = m_app.Device();
    const std::string local =
        device ? device->LocalPath(devicePath) : CVQDeviceFolder("/").LocalPath(devicePath);
    NavigateTo(QString::fromStdString(LocalFileAddress(local)));
}

// The desktop program's offline error page, kept for this run only.
std::optional<QString> CVQMainWindow::ErrorPage(const QString& address) const {
    const QUrl url(address);
    // No page is offered for addresses that are not local files, or when the temporary folder
    // could not be made. Otherwise the project's details of the missing file are written as a page
    // into that folder, and its address is returned fully encoded.
    if (!url.isLocalFile() || !m_errorPages.isValid())
        return std::nullopt;
    const CVQErrorPageInfo info = m_app.Project().MissingFileInfo(url.toLocalFile().toStdString());
    const std::optional<std::string> page =
        CVQErrorPageText::Write(info, m_errorPages.path().toStdString());
    if (!page)
        return std::nullopt;
    return QUrl::fromLocalFile(QString::fromStdString(*page)).toString(QUrl::FullyEncoded);
}

CVQAboutDlg* CVQMainWindow::About() const {
    return m_about;
}

void CVQMainWindow::ShowAbout() {
    // m_about is a QPointer, so it becomes null once the dialog deletes itself on close; while a
    // dialog is open, a second About does nothing.
    if (m_about)
        return;
    m_about = new CVQAboutDlg(m_app.Platform(), this);
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    // open shows the dialog window-modal and returns at once, so Execute does not wait for it.
    m_about->open();
}

// The help page lies in the data folder beside the program folder, installed or in the build.
void CVQMainWindow::ShowHelp() {
    const QString topic = Text(IDS_VIEWER_HELP_FILE);
    // The help text may name a section after '#': the part before it is the file name and the part
    // after it becomes the URL fragment, so help.htm#keys opens help.htm at keys.
    const QString fileName = topic.section(u'#', 0, 0);
    // The page is looked for in a share folder one level above the program's folder;
    // canonicalFilePath resolves the .. before the path becomes a URL.
    const QFileInfo page(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("../share/velloquin/") + fileName));
    if (page.exists()) {
        QUrl url = QUrl::fromLocalFile(page.canonicalFilePath());
        url.setFragment(topic.section(u'#', 1));
        if (QDesktopServices::openUrl(url))
            return;
    }
    // Reached when the file is missing or the desktop cannot open it; the message names the file.
    VQMessageBox(this,
                 QString::fromStdString(VQViewerFormat(IDS_VIEWER_NO_HELP, fileName.toStdString())),
                 QMessageBox::Information);
}
