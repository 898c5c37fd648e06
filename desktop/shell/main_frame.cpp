// The main window.
#include "desktop/shell/main_frame.h"

#include "core/engine/conversion.h"
#include "core/engine/download_engine.h"
#include "core/engine/error_page.h"
#include "core/engine/page_recorder.h"
#include "core/export/export_job.h"
#include "core/net/dial_up.h"
#include "core/project/doc.h"
#include "core/project/download_lock_hold.h"
#include "core/project/text_format.h"
#include "core/project/tree_queries.h"
#include "core/resources/data_folder.h"
#include "core/resources/string_table.h"
#include "desktop/model/speed_step.h"
#include "desktop/shell/accessible_names.h"
#include "desktop/shell/app_services.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/dialogs/convert_scope_dlg.h"
#include "desktop/shell/dialogs/countdown_dlg.h"
#include "desktop/shell/dialogs/go_to_dlg.h"
#include "desktop/shell/export/export_commands.h"
#include "desktop/shell/help_launcher.h"
#include "desktop/shell/help_window.h"
#include "desktop/shell/language/language_menu.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/panes/log_edit.h"
#include "desktop/shell/panes/log_panel.h"
#include "desktop/shell/panes/placeholder_pane.h"
#include "desktop/shell/print/print_commands.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/settings/settings_commands.h"
#include "desktop/shell/settings/template_files.h"
#include "desktop/shell/skin/theme_commands.h"
#include "desktop/shell/tray_icon.h"
#include "desktop/shell/ui_text.h"
#include "desktop/shell/version/version_check.h"
#include "desktop/shell/window_front.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// Three parallel tables, one entry per pane in the order projects, contents, log. PaneIndex uses a
// VQPane's value directly as the index into m_panes, so this order must also be the order of
// VQPane and of the contents array in CreatePanes.
constexpr int kPaneTitles[] = {IDS_PANE_PROJECTS, IDS_PANE_CONTENTS, IDS_PANE_LOG};
// QMainWindow::saveState and restoreState match dock widgets by object name, so changing one of
// these names makes a stored layout no longer place that pane.
constexpr const char* kPaneNames[] = {"ProjectsPane", "ContentsPane", "LogPane"};
constexpr VQCommand kPaneCommands[] = {VQCommand::kPaneProjects, VQCommand::kPaneContents,
                                       VQCommand::kPaneLog};

// Converts a pane to its slot in m_panes and in the tables above, with no range check. A value of
// 3 or more would index past the three docks.
std::size_t PaneIndex(CVQMainFrame::VQPane pane) {
    return static_cast<std::size_t>(pane);
}

// Plain decimal with no digit grouping, as the contents placeholder shows a node count.
QString Number(std::uint64_t value) {
    return QString::number(value);
}

// Converts the browser control's load error into the engine's error kinds for NavigationErrorPage.
// Any kind not listed here, including one added later to VQLoadError, gets the page for Other.
VQNavigationError NavigationError(CVQBrowserControl::VQLoadError error) {
    switch (error) {
    case CVQBrowserControl::VQLoadError::kHttpNotFound:
        return VQNavigationError::HttpNotFound;
    case CVQBrowserControl::VQLoadError::kCannotConnect:
        return VQNavigationError::CannotConnect;
    case CVQBrowserControl::VQLoadError::kResourceNotFound:
        return VQNavigationError::ResourceNotFound;
    default:
        return VQNavigationError::Other;
    }
}

// The progress of "Convert Links" in a modal window with Cancel.
class CVQDialogProgress : public CVQConversionProgress {
public:
    // The range 0 to 100 matches the percent the conversion passes to KeepGoing. Window modality
    // blocks only the main window. With a 300 ms minimum duration, a pass that finishes sooner
    // never shows the dialog.
    explicit CVQDialogProgress(QWidget* parent)
        : m_dialog(QString::fromStdString(VQText(IDS_ENGINE_CONVERTING)),
                   vq::UiText(IDS_BUTTON_CANCEL), 0, 100, parent) {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(300);
    }
    // The conversion runs on this thread, so processing events here is what lets the dialog paint
    // and register a click on Cancel. Once Cancel is clicked this returns false on every later
    // call, and the pass takes that as a request to stop.
    bool KeepGoing(int percent) override {
        m_dialog.setValue(percent);
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    // Lives exactly as long as the progress object; ConvertLinks keeps that object on its stack
    // for the length of the pass.
    QProgressDialog m_dialog;
};

} // namespace

// m_host is given *m_front. For that to be a constructed object, m_front must be declared before
// m_host in the class, because members are initialized in declaration order whatever order this
// list shows.
CVQMainFrame::CVQMainFrame(CVQAppServices& app)
    : m_app(app), m_commands(new CVQCommandSet(this)),
      m_front(std::make_unique<CVQWindowFront>(*this, app)),
      m_host(app.Options(), app.Ras(), *m_front, this), m_printer(std::make_unique<QPrinter>()) {
    // Uses the program's own themed icon when the theme has one, and a generic browser icon
    // otherwise.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("velloquin"),
                                   QIcon::fromTheme(QStringLiteral("applications-internet"))));
    // The dropped files are handled in dragEnterEvent and dropEvent.
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    // Order matters: CreateMainView makes m_tabs and m_browser, and CreateStatusBar makes
    // m_totals. Both are used by the handlers and signal lambdas installed below, and SetHandlers
    // runs before UseRibbon builds the menus and ribbon from the same actions.
    CreateMainView();
    CreatePanes();
    CreateStatusBar();
    SetHandlers();
    vq::InstallSettingsCommands(*this);
    vq::InstallVersionCheck(*this);
    CVQLanguageMenu::Install(*this);
    // At this point there is no toolbar yet. UseRibbon's early return needs either the ribbon or
    // an existing toolbar, so a false setting still builds the menu bar and main toolbar here.
    UseRibbon(app.Options().useRibbonUi);
    // When the platform has no system tray, this leaves m_tray null, and every later tray step is
    // skipped.
    SetTrayIcon(app.Options().useTray);

    // Every path the host's observer reports is added to the application's list of recent
    // projects.
    m_host.Observer().SetRecentFileHandler([this](const std::string& path) {
        m_app.AddToRecentProjects(QString::fromStdString(path));
    });
    // Runs whenever the host opens, creates or closes a project.
    connect(&m_host, &CVQProjectHost::ProjectChanged, this, [this] {
        UpdateCommands();
        UpdateTitle();
        ShowProjectLog();
        // The last run's words and figures belong to the project that made them.
        statusBar()->showMessage(vq::UiText(IDS_STATUS_READY));
        // Clearing the label also stops changeEvent from writing the old totals back after a
        // language change.
        m_totals->clear();
        RestartAutoSave();
        emit ProjectChanged();
    });
    // Pause, Stop and the start commands are enabled or disabled again with every change of run
    // state.
    connect(&m_host, &CVQProjectHost::RunChanged, this, &CVQMainFrame::UpdateCommands);
    // During closeEvent the run ends as part of closing the window. The application is not told of
    // it then.
    connect(&m_host, &CVQProjectHost::DownloadEnded, this, [this] {
        if (!m_closing)
            m_app.DownloadEnded();
    });
    // Polls on a timer. Changes the observer collects are applied to the window first, and then
    // the host gets its tick.
    connect(&m_drainTimer, &QTimer::timeout, this, [this] {
        DrainChanges();
        m_host.Tick();
    });
    m_drainTimer.start(kDrainIntervalMs);
    // Created but not started; only RestartAutoSave starts it, once a project is open.
    connect(&m_autoSaveTimer, &QTimer::timeout, this, [this] { m_host.AutoSave(); });
    // The destructor sets an empty handler, so no help request reaches a window that has been
    // destroyed.
    vq::SetHelpHandler([this](std::string_view topic) { ShowHelpTopic(topic); });
    vq::InstallContentsViews(*this);
    vq::InstallPrintCommands(*this);
    // The first pass runs with no project open: project commands are disabled and the title is the
    // program's name.
    UpdateCommands();
    UpdateTitle();
}

CVQMainFrame::~CVQMainFrame() {
    vq::SetHelpHandler({});
}

// --- The window's parts ---------------------------------------------------------------------

void CVQMainFrame::CreateMainView() {
    // Document mode draws the tabs without a frame around the page.
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    vq::NameControl(m_tabs, vq::UiText(IDS_MAIN_VIEW));
    m_browser = new CVQBrowserView(*m_commands, m_app.BrowserFactory(), m_tabs);
    m_browser->SetHistory(vq::ToQStringList(m_app.Options().browserUrlList));
    m_browser->SetRemembersHistory(m_app.Options().remBrowserUrl);
    // The error travels through ErrorPage as an int and is cast back to VQLoadError there.
    m_browser->SetErrorPageHook([this](const QUrl& url, CVQBrowserControl::VQLoadError error) {
        return ErrorPage(url, static_cast<int>(error));
    });
    // Each page that finishes loading goes to RecordPage, which records it only while recording is
    // on.
    connect(m_browser, &CVQBrowserView::PageLoaded, this, &CVQMainFrame::RecordPage);
    connect(m_browser, &CVQBrowserView::LinkHovered, this, &CVQMainFrame::ShowLinkAddress);
    // The browser is tab 0 and the download information is tab 1. SetTabWidget, StartDownload and
    // SetBrowserMaximized cast VQTab to this index, so the order of VQTab must match.
    m_tabs->addTab(m_browser, vq::UiText(IDS_TAB_BROWSER));
    m_downloadInfoStandIn =
        new CVQPlaceholderPane(vq::UiText(IDS_DOWNLOAD_INFO_PLACEHOLDER), m_tabs);
    m_tabs->addTab(m_downloadInfoStandIn, vq::UiText(IDS_TAB_DOWNLOAD_INFO));
    setCentralWidget(m_tabs);
}

void CVQMainFrame::CreatePanes() {
    m_logPanel = new CVQLogPanel(this);
    m_contentsStandIn = new CVQPlaceholderPane(vq::UiText(IDS_PANE_NO_PROJECT), this);
    QWidget* contents[] = {new CVQPlaceholderPane(vq::UiText(IDS_PROJECTS_PLACEHOLDER), this),
                           m_contentsStandIn, m_logPanel};
    // The bound 3 is the size of the three tables and of the contents array.
    for (std::size_t i = 0; i < 3; ++i) {
        auto* dock = new QDockWidget(vq::UiText(kPaneTitles[i]), this);
        dock->setObjectName(QString::fromLatin1(kPaneNames[i]));
        dock->setWidget(contents[i]);
        addDockWidget(Qt::LeftDockWidgetArea, dock);
        m_panes[i] = dock;
        QAction* action = m_commands->Action(kPaneCommands[i]);
        // All three panes start shown, so their commands start checked.
        action->setChecked(true);
        // The check follows isHidden rather than the signal's visible flag. A tabbed pane behind
        // another one is reported not visible but is not hidden, so its command stays checked.
        connect(dock, &QDockWidget::visibilityChanged, action,
                [action, dock] { action->setChecked(!dock->isHidden()); });
        // The action holds its new check state by the time the handler runs, so the dock simply
        // takes that state.
        m_commands->SetHandler(kPaneCommands[i],
                               [dock, action] { dock->setVisible(action->isChecked()); });
    }
    // The three start tabbed together on the left, a third of the window wide.
    tabifyDockWidget(m_panes[0], m_panes[1]);
    tabifyDockWidget(m_panes[1], m_panes[2]);
    // Of the three tabbed panes, the contents pane comes up in front.
    m_panes[1]->raise();
}

void CVQMainFrame::CreateStatusBar() {
    // As a permanent widget on the right, the totals label is never covered by showMessage texts.
    m_totals = new QLabel(this);
    statusBar()->addPermanentWidget(m_totals);
    statusBar()->showMessage(vq::UiText(IDS_STATUS_READY));
}

QDockWidget* CVQMainFrame::Pane(VQPane pane) const {
    return m_panes[PaneIndex(pane)];
}

// An empty text clears the message. A timeout of 0 keeps the message until another one replaces
// it.
void CVQMainFrame::ShowStatus(const QString& text, int timeoutMs) {
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text, timeoutMs);
}

// The receiver is the connection's context, so the handler is disconnected when the receiver is
// destroyed.
void CVQMainFrame::OnDrained(QObject* receiver, std::function<void(const CVQChanges&)> handler) {
    connect(this, &CVQMainFrame::Drained, receiver, std::move(handler));
}

void CVQMainFrame::OnProjectChanged(QObject* receiver, std::function<void()> handler) {
    connect(this, &CVQMainFrame::ProjectChanged, receiver, std::move(handler));
}

// --- What the features reach of the application --------------------------------------------

CVQProgramOptions& CVQMainFrame::Options() {
    // Returns a reference into the application's options. Writes through it, such as lastDir and
    // maximizedBrowser, change the stored options without going through ApplyOptions.
    return m_app.Options();
}

void CVQMainFrame::ApplyOptions(const CVQProgramOptions& changed) {
    m_app.ApplyOptions(changed);
}

QStringList CVQMainFrame::RecentProjects() const {
    return m_app.RecentProjects();
}

void CVQMainFrame::AddToRecentProjects(const QString& path) {
    m_app.AddToRecentProjects(path);
}

CVQSchedule& CVQMainFrame::Schedule() {
    return m_app.Schedule();
}

CVQScheduledRun& CVQMainFrame::ScheduledRun() {
    return m_app.ScheduledRun();
}

void CVQMainFrame::SetPaneWidget(VQPane pane, QWidget* widget) {
    QDockWidget* dock = Pane(pane);
    QWidget* old = dock->widget();
    dock->setWidget(widget);
    if (old == m_contentsStandIn)
        m_contentsStandIn = nullptr;
    if (old == m_logPanel)
        m_logPanel = nullptr;
    delete old;
}

// removeTab does not delete the page. The new widget goes into the same index with the old title,
// so the VQTab indices stay valid, and the old page is deleted afterwards. A null m_browser makes
// ShowPage, PrintPage and the recording step do nothing.
void CVQMainFrame::SetTabWidget(VQTab tab, QWidget* widget) {
    const int index = static_cast<int>(tab);
    QWidget* old = m_tabs->widget(index);
    const QString title = m_tabs->tabText(index);
    m_tabs->removeTab(index);
    m_tabs->insertTab(index, widget, title);
    if (old == m_downloadInfoStandIn)
        m_downloadInfoStandIn = nullptr;
    if (old == m_browser)
        m_browser = nullptr;
    delete old;
}

// --- Command surfaces -----------------------------------------------------------------------

QMenuBar* CVQMainFrame::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    // VQCommand::kCount is not a command here: it marks a separator. So one list gives both the
    // items and the separators of a menu.
    auto add = [this](QMenu* menu, std::initializer_list<VQCommand> commands) {
        for (VQCommand command : commands) {
            if (command == VQCommand::kCount)
                menu->addSeparator();
            else
                menu->addAction(m_commands->Action(command));
        }
    };
    constexpr VQCommand sep = VQCommand::kCount;
    QMenu* file = bar->addMenu(vq::UiText(IDS_MENU_FILE));
    add(file,
        {VQCommand::kNew, VQCommand::kOpen, VQCommand::kClose, VQCommand::kSave, VQCommand::kSaveAs,
         sep, VQCommand::kDeleteProject, VQCommand::kExport, VQCommand::kCopyToPhone, sep});
    QMenu* print = file->addMenu(vq::UiText(IDS_MENU_PRINT));
    add(print, {VQCommand::kPrintSite, VQCommand::kPrintPage, VQCommand::kPrintFolder,
                VQCommand::kPrintTree, sep, VQCommand::kPageSetup});
    QMenu* recent = file->addMenu(vq::UiText(IDS_MENU_RECENT));
    // The submenu is rebuilt each time it opens, so it always shows the current list. Each item
    // captures its own copy of the path.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (const QString& path : m_app.RecentProjects())
            recent->addAction(path, this, [this, path] { OpenProject(path); });
    });
    add(file, {sep, VQCommand::kExit});
    add(bar->addMenu(vq::UiText(IDS_MENU_EDIT)),
        {VQCommand::kCut, VQCommand::kCopy, VQCommand::kPaste, sep, VQCommand::kFind, sep,
         VQCommand::kAddFolder, VQCommand::kAddLink, VQCommand::kDeleteNode,
         VQCommand::kNodeProperties});
    QMenu* project = bar->addMenu(vq::UiText(IDS_MENU_PROJECT));
    add(project, {VQCommand::kStart});
    add(project->addMenu(vq::UiText(IDS_MENU_START_TYPES)),
        {VQCommand::kStartNew, VQCommand::kContinue, VQCommand::kSelectedOnly,
         VQCommand::kFailedOnly, VQCommand::kIncompleteOnly});
    add(project,
        {VQCommand::kPause, VQCommand::kStop, VQCommand::kPreview, sep, VQCommand::kDownloadBranch,
         VQCommand::kConvertBranch, VQCommand::kSelectForDownload, VQCommand::kAddUrlFilter, sep,
         VQCommand::kSettings, VQCommand::kConvert, VQCommand::kReport, VQCommand::kBrowseFiles,
         sep, VQCommand::kSchedule, VQCommand::kOptions});
    QMenu* view = bar->addMenu(vq::UiText(IDS_MENU_VIEW));
    add(view,
        {VQCommand::kShowContents, VQCommand::kPaneProjects, VQCommand::kPaneContents,
         VQCommand::kPaneLog, sep, VQCommand::kMaximizeBrowser, sep, VQCommand::kLanguage, sep});
    // The theme submenu is built by the theme commands rather than from this list.
    view->addMenu(vq::ThemeMenu(*m_commands, view)); // with "Use Ribbon interface"
    add(bar->addMenu(vq::UiText(IDS_MENU_BROWSER)),
        {VQCommand::kGoTo, VQCommand::kBack, VQCommand::kForward, VQCommand::kStopBrowsing,
         VQCommand::kRefresh, VQCommand::kHome, sep, VQCommand::kFontSize, VQCommand::kWorkOffline,
         VQCommand::kFindInContents, VQCommand::kRecord});
    add(bar->addMenu(vq::UiText(IDS_MENU_HELP)),
        {VQCommand::kHelpTopics, VQCommand::kTip, sep, VQCommand::kSupport, VQCommand::kWebSite,
         VQCommand::kCheckVersion, sep, VQCommand::kAbout});
    // F10 opens the first menu, as the ribbon's F10 leads to its application button; it goes with
    // the menu bar when the ribbon takes its place.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar);
    // Opens the File menu as the active menu, the way a press of Alt would highlight it.
    connect(f10, &QShortcut::activated, bar,
            [bar, file] { bar->setActiveAction(file->menuAction()); });
    return bar;
}

// Built once and shared. kCount again marks a separator, as in BuildMenuBar.
const std::vector<VQCommand>& CVQFrame::MainToolBarCommands() {
    using C = VQCommand;
    constexpr C sep = C::kCount;
    static const std::vector<C> commands{
        C::kExit,      sep,          C::kNew,     C::kOpen,     C::kClose, C::kSave,
        C::kPrintPage, sep,          C::kStart,   C::kPause,    C::kStop,  C::kPreview,
        sep,           C::kSettings, C::kOptions, C::kSchedule, sep,       C::kShowContents};
    return commands;
}

void CVQMainFrame::BuildMainToolBar() {
    m_mainToolBar = new QToolBar(vq::UiText(IDS_TOOLBAR_MAIN), this);
    // The object name lets saveState and restoreState place the toolbar again.
    m_mainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    vq::NameOverflowButton(m_mainToolBar);
    // The toolbar uses the same QAction objects as the menus, so their checks and enabled states
    // always agree.
    for (VQCommand command : MainToolBarCommands()) {
        if (command == VQCommand::kCount)
            m_mainToolBar->addSeparator();
        else
            m_mainToolBar->addAction(m_commands->Action(command));
    }
    addToolBar(Qt::TopToolBarArea, m_mainToolBar);
}

void CVQMainFrame::UseRibbon(bool ribbon) {
    // The check is set even when nothing else changes, so the command always shows the setting.
    m_commands->Action(VQCommand::kUseRibbon)->setChecked(ribbon);
    if (ribbon == UsesRibbon() && (ribbon || m_mainToolBar))
        return;
    if (ribbon) {
        if (m_mainToolBar) {
            removeToolBar(m_mainToolBar);
            delete m_mainToolBar;
            m_mainToolBar = nullptr;
        }
        // The ribbon works from the same command set, and it reads the host for the project's
        // state.
        m_ribbon = new CVQRibbonBar(*m_commands, m_host, *this, this);
        setMenuWidget(m_ribbon); // the menu bar goes
        return;
    }
    // The pointer is dropped before setMenuWidget replaces the ribbon, and the main window deletes
    // the ribbon then, so nothing uses it afterwards.
    m_ribbon = nullptr;
    setMenuWidget(BuildMenuBar()); // the ribbon goes
    BuildMainToolBar();
    // A toolbar built while the browser is maximized starts hidden, as SetBrowserMaximized would
    // have left it.
    m_mainToolBar->setVisible(!m_browserMaximized);
}

// The width the command area asks for: the ribbon's own need, or else the toolbar's size hint, or
// else 0 when neither exists.
int CVQMainFrame::CommandsWidth() const {
    if (m_ribbon)
        return m_ribbon->NeededWidth();
    return m_mainToolBar ? m_mainToolBar->sizeHint().width() : 0;
}

void CVQMainFrame::SetTrayIcon(bool on) {
    // Nothing changes when the request matches the current state: m_tray is non-null exactly while
    // the icon exists.
    if (on == (m_tray != nullptr))
        return;
    if (!on) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    // When no tray is available, m_tray stays null and a later call tries again.
    if (!CVQTrayIcon::Available())
        return;
    m_tray = new CVQTrayIcon(*m_commands, this);
}

void CVQMainFrame::UpdateCommands() {
    // Commands are enabled from two facts: whether a project is open and whether a download runs.
    const bool runs = m_host.DownloadRuns();
    m_commands->Update(m_host.IsOpen(), runs);
    m_commands->Action(VQCommand::kPause)->setChecked(m_host.DownloadPaused());
    // The tray shows a running state only while a download runs and is not paused.
    if (m_tray)
        m_tray->SetRunning(runs && !m_host.DownloadPaused());
    if (m_ribbon)
        m_ribbon->ProjectChanged();
}

// The name is the file's base name without its last suffix. For example, "sites/news.old.proj"
// gives "news.old". A project with no path yet is shown as Untitled.
void CVQMainFrame::UpdateTitle() {
    QString name = vq::UiText(IDS_UNTITLED);
    if (CVQDoc* doc = m_host.Doc(); doc && !doc->PathName().empty())
        name = QFileInfo(QString::fromStdString(doc->PathName())).completeBaseName();
    setWindowTitle(m_host.IsOpen() ? vq::UiFormat(IDS_TITLE_FORMAT, name)
                                   : vq::UiText(IDS_PROGRAM_NAME));
    if (m_contentsStandIn && !m_host.IsOpen())
        m_contentsStandIn->SetText(vq::UiText(IDS_PANE_NO_PROJECT));
}

// --- Commands -------------------------------------------------------------------------------

void CVQMainFrame::SetHandlers() {
    // Any command that has no handler reports that it is not available, for 5 seconds.
    connect(m_commands, &CVQCommandSet::Unhandled, this,
            [this] { statusBar()->showMessage(vq::UiText(IDS_NOT_AVAILABLE), 5000); });
    SetProjectHandlers();
    SetDownloadHandlers();
    SetViewHandlers();
    vq::SetExportHandlers(*this);
}

void CVQMainFrame::SetProjectHandlers() {
    CVQCommandSet& c = *m_commands;
    c.SetHandler(VQCommand::kNew, [this] { NewProject(); });
    c.SetHandler(VQCommand::kOpen, [this] { OpenProjectDialog(); });
    c.SetHandler(VQCommand::kClose, [this] { CloseProject(); });
    // UpdateTitle reads the document's path name, so it runs after the save.
    c.SetHandler(VQCommand::kSave, [this] {
        m_host.Save();
        UpdateTitle();
    });
    c.SetHandler(VQCommand::kSaveAs, [this] { SaveProjectAs(); });
    // close() goes through closeEvent, which can refuse to close the window.
    c.SetHandler(VQCommand::kExit, [this] { close(); });
    c.SetHandler(VQCommand::kOptions, [this] { m_app.ShowOptionsDialog(); });
    c.SetHandler(VQCommand::kBrowseFiles, [this] { BrowseFiles(); });
    c.SetHandler(VQCommand::kReport, [this] { ShowReport(); });
    c.SetHandler(VQCommand::kConvert, [this] { ConvertLinks(); });
}

void CVQMainFrame::SetDownloadHandlers() {
    CVQCommandSet& c = *m_commands;
    c.SetHandler(VQCommand::kStart, [this] { StartDownload(0); });
    c.SetHandler(VQCommand::kStartNew, [this] { StartDownload(kDownloadNew); });
    c.SetHandler(VQCommand::kContinue, [this] { StartDownload(kDownloadContinue); });
    c.SetHandler(VQCommand::kSelectedOnly, [this] { StartDownload(kDownloadSelected); });
    c.SetHandler(VQCommand::kFailedOnly, [this] { StartDownload(kDownloadFailed); });
    c.SetHandler(VQCommand::kIncompleteOnly, [this] { StartDownload(kDownloadIncomplete); });
    c.SetHandler(VQCommand::kPreview, [this] { StartDownload(0, true); });
    c.SetHandler(VQCommand::kStop, [this] { m_host.StopDownload(); });
    QAction* pause = c.Action(VQCommand::kPause);
    // The action has toggled its check before the handler runs, so the check is the requested
    // pause state.
    c.SetHandler(VQCommand::kPause, [this, pause] { m_host.PauseDownload(pause->isChecked()); });
}

void CVQMainFrame::SetViewHandlers() {
    CVQCommandSet& c = *m_commands;
    QAction* ribbon = c.Action(VQCommand::kUseRibbon);
    c.SetHandler(VQCommand::kUseRibbon, [this, ribbon] {
        // Works on a copy of the options, so the whole changed set goes to ApplyOptions at once.
        CVQProgramOptions options = m_app.Options();
        options.useRibbonUi = ribbon->isChecked();
        m_app.ApplyOptions(options);
    });
    QAction* maximize = c.Action(VQCommand::kMaximizeBrowser);
    c.SetHandler(VQCommand::kMaximizeBrowser,
                 [this, maximize] { SetBrowserMaximized(maximize->isChecked()); });
    QAction* contents = c.Action(VQCommand::kShowContents);
    contents->setChecked(true);
    // All three panes follow this one check together. Each pane's own command then follows through
    // visibilityChanged.
    c.SetHandler(VQCommand::kShowContents, [this, contents] {
        for (QDockWidget* dock : m_panes)
            dock->setVisible(contents->isChecked());
    });
    QAction* record = c.Action(VQCommand::kRecord);
    c.SetHandler(VQCommand::kRecord, [this, record] { ToggleRecording(record->isChecked()); });
    c.SetHandler(VQCommand::kGoTo, [this] { GoTo(); });
    c.SetHandler(VQCommand::kTip, [this] { m_app.ShowTipOfTheDay(); });
    c.SetHandler(VQCommand::kPrintPage, [this] { PrintPage(); });
    // Page Setup and Print Page share m_printer, so the page settings chosen here carry over to
    // printing.
    c.SetHandler(VQCommand::kPageSetup, [this] { QPageSetupDialog(m_printer.get(), this).exec(); });
    c.SetHandler(VQCommand::kHelpTopics, [this] { ShowHelpTopic(vq::kHelpContents); });
    // showNormal also brings back a window that changeEvent hid when it was minimized to the tray.
    c.SetHandler(VQCommand::kTrayOpen, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    c.SetHandler(VQCommand::kAbout, [this] {
        vq::MessageBox(this, vq::UiFormat(IDS_ABOUT_TEXT, QStringLiteral("5.0")),
                       QMessageBox::Information);
    });
}

void CVQMainFrame::SetBrowserMaximized(bool maximized) {
    m_browserMaximized = maximized;
    // Written into the options, so the setting is stored with the other options.
    m_app.Options().maximizedBrowser = maximized;
    QAction* action = m_commands->Action(VQCommand::kMaximizeBrowser);
    action->setChecked(maximized);
    action->setText(vq::UiText(maximized ? IDS_CMD_RESTORE_BROWSER : IDS_CMD_MAXIMIZE_BROWSER));
    // Restoring shows the panes that maximizing hid, and no other.
    if (maximized) {
        m_hiddenByMaximize.clear();
        // For example, with the log pane hidden and the other two shown, the list holds projects
        // and contents. Restoring later shows those two and leaves the log pane hidden.
        for (QDockWidget* dock : m_panes) {
            if (!dock->isHidden())
                m_hiddenByMaximize.push_back(dock);
            dock->hide();
        }
    } else {
        for (QDockWidget* dock : m_hiddenByMaximize)
            dock->show();
        m_hiddenByMaximize.clear();
    }
    if (m_ribbon)
        m_ribbon->SetMinimized(maximized);
    if (m_mainToolBar)
        m_mainToolBar->setVisible(!maximized);
    // Maximizing always brings the browser tab to the front.
    if (maximized)
        m_tabs->setCurrentIndex(static_cast<int>(VQTab::kBrowser));
}

void CVQMainFrame::NewProject() {
    // Nothing happens when the host does not create a project. Otherwise the project's settings
    // come up at once.
    if (!m_host.New())
        return;
    m_commands->Trigger(VQCommand::kSettings);
}

void CVQMainFrame::OpenProjectDialog() {
    // Passed as the selected filter, so the project filter is preselected and the dialog writes
    // back the user's choice.
    QString filter = vq::UiText(IDS_FILTER_PROJECT);
    const QString path = QFileDialog::getOpenFileName(
        this, vq::UiText(IDS_OPEN_PROJECT_TITLE), QString::fromStdString(m_app.Options().lastDir),
        filter + QStringLiteral(";;") + vq::UiText(IDS_FILTER_TEMPLATE), &filter);
    if (path.isEmpty())
        return;
    // The folder the user picked becomes the starting folder for the next dialog.
    m_app.Options().lastDir = QFileInfo(path).absolutePath().toStdString();
    OpenProject(path);
}

bool CVQMainFrame::OpenProject(const QString& path) {
    // The title is composed again after a failed open as well, from whatever project the host has
    // at that point.
    if (!m_host.Open(path.toStdString())) {
        UpdateTitle();
        return false;
    }
    // A template became a new project without a file yet: nothing to reopen from the list.
    if (vq::IsTemplatePath(path))
        vq::RememberTemplate(m_app.Options(), path);
    else
        m_app.AddToRecentProjects(path);
    // With the option on, the copy's first page opens in the browser after every successful open.
    if (m_app.Options().showFirstPage)
        BrowseFiles();
    return true;
}

void CVQMainFrame::SaveProjectAs() {
    CVQDoc* doc = m_host.Doc();
    if (!doc)
        return;
    // The dialog starts at the project's own file, or at the last folder used when the project has
    // no file yet.
    QString start = QString::fromStdString(doc->PathName());
    if (start.isEmpty())
        start = QString::fromStdString(m_app.Options().lastDir);
    QString filter = vq::UiText(IDS_FILTER_PROJECT);
    const QString path = QFileDialog::getSaveFileName(
        this, vq::UiText(IDS_SAVE_PROJECT_TITLE), start,
        filter + QStringLiteral(";;") + vq::UiText(IDS_FILTER_TEMPLATE), &filter);
    if (path.isEmpty())
        return;
    m_app.Options().lastDir = QFileInfo(path).absolutePath().toStdString();
    // Either choosing the template filter or giving a template path saves only the settings as a
    // template. The project keeps its file, and its title and the recent list stay as they are.
    if (filter == vq::UiText(IDS_FILTER_TEMPLATE) || vq::IsTemplatePath(path)) {
        vq::SaveTemplate(this, *doc->Settings(), path, m_app.Options());
        return;
    }
    // Only a successful save under the new name is added to the recent projects.
    if (m_host.SaveAs(path.toStdString()))
        m_app.AddToRecentProjects(path);
    UpdateTitle();
}

void CVQMainFrame::CloseProject() {
    m_host.Close();
    UpdateTitle();
}

void CVQMainFrame::StartDownload(int type, bool preview) {
    CVQStartRequest request;
    request.type = type;
    request.preview = preview;
    // The ribbon's step holds for the run: full speed from the first worker's start on, the
    // level again after the start has set it to 10.
    CVQDoc* doc = m_host.Doc();
    // The speed level is applied only with a project open and a ribbon, since the ribbon holds the
    // level.
    if (doc && m_ribbon)
        vq::SetSpeedStep(doc->Run(), m_ribbon->SpeedLevel());
    if (!m_host.StartDownload(request))
        return;
    if (doc && m_ribbon)
        vq::SetSpeedStep(doc->Run(), m_ribbon->SpeedLevel());
    // The download information tab comes forward only when the run has actually started.
    m_tabs->setCurrentIndex(static_cast<int>(VQTab::kDownloadInfo));
}

// The first page of the copy: the stored file of the first start address.
void CVQMainFrame::BrowseFiles() {
    CVQDoc* doc = m_host.Doc();
    if (!doc)
        return;
    const auto settings = doc->Settings();
    std::string path;
    // Only the first start address is looked up. With no start address, no node, or no stored
    // file, the status bar reports that there is no first page, for 5 seconds.
    if (!settings->startUrl.empty()) {
        const CVQTreeQueries tree(*doc);
        if (const auto node = tree.Node(tree.FindAddress(settings->startUrl.front())))
            path = node->localPath;
    }
    if (path.empty() || !QFileInfo::exists(QString::fromStdString(path))) {
        statusBar()->showMessage(vq::UiText(IDS_NO_FIRST_PAGE), 5000);
        return;
    }
    ShowPage(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void CVQMainFrame::ConvertLinks(std::uint32_t branchId) {
    CVQDoc* doc = m_host.Doc();
    CVQConversion* conversion = m_host.Conversion();
    // Conversion needs an open project and a conversion, and never runs alongside a download.
    if (!doc || !conversion || m_host.DownloadRuns())
        return;
    CVQConvertScopeDlg ask(doc->Run().conversionScope, this);
    // The download check is repeated after the dialog, because a run may have started while the
    // dialog was open.
    if (ask.exec() != QDialog::Accepted || m_host.DownloadRuns())
        return;
    // A download started meanwhile by another program would rewrite the same pages.
    CVQDownloadLockHold hold(*doc);
    if (!hold.Held()) {
        vq::MessageBox(this, QString::fromStdString(hold.Refusal()), QMessageBox::Critical);
        return;
    }
    // A branchId of 0 skips the check and passes 0 on to the pass. A non-zero id must still name a
    // page node.
    if (branchId) {
        const std::optional<CVQNodeSnapshot> branch = CVQTreeQueries(*doc).Node(branchId);
        if (!branch || branch->kind != kNodePage)
            return; // deleted while the dialog was open
    }
    CVQDialogProgress progress(this);
    // The scope chosen in the dialog is passed to the pass, and progress lets Cancel stop it.
    conversion->Pass().ConvertBranchCommand(*doc, ask.Chosen(), branchId, &progress);
    // The nodes lost their conversion marks: a cancelled pass is saved too.
    if (!doc->PathName().empty())
        doc->Save();
}

void CVQMainFrame::ShowReport() {
    CVQDoc* doc = m_host.Doc();
    const QString path = doc ? QString::fromStdString(doc->ReportPath()) : QString();
    // Without a project, a report path, or the report file itself, the status bar reports the lack
    // of a report, for 5 seconds.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        statusBar()->showMessage(vq::UiText(IDS_NO_REPORT), 5000);
        return;
    }
    ShowPage(QUrl::fromLocalFile(path));
}

void CVQMainFrame::ShowPage(const QUrl& url) {
    // Does nothing once SetTabWidget has replaced the browser tab.
    if (!m_browser)
        return;
    m_tabs->setCurrentWidget(m_browser);
    m_browser->Navigate(url);
}

void CVQMainFrame::ShowHelpTopic(std::string_view topic) {
    // The page path is the help folder plus the topic's page, and the topic's anchor becomes the
    // URL fragment.
    const QString page = QString::fromStdString(vq::HelpFolder()) + QLatin1Char('/') +
                         QString::fromUtf8(vq::HelpTopicPage(topic));
    if (!QFileInfo::exists(page)) {
        vq::MessageBox(this, vq::UiFormat(IDS_HELP_MISSING, page), QMessageBox::Critical);
        return;
    }
    QUrl url = QUrl::fromLocalFile(page);
    url.setFragment(QString::fromUtf8(vq::HelpTopicAnchor(topic)));
    // A modal dialog blocks this window: the help comes up in front of the dialog instead.
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        CVQHelpWindow::ShowOver(dialog, url, m_app.BrowserFactory());
        return;
    }
    ShowPage(url);
}

void CVQMainFrame::GoTo() {
    CVQGoToDlg dialog(this);
    // fromUserInput gives a scheme to an address typed without one. An empty address leaves the
    // browser where it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.Address().isEmpty())
        ShowPage(QUrl::fromUserInput(dialog.Address()));
}

// "Print Page": the page shown, through the printer dialog.
void CVQMainFrame::PrintPage() {
    CVQBrowserControl* control = m_browser ? m_browser->Control() : nullptr;
    // Nothing is printed while the browser shows no valid page.
    if (!control || !control->Url().isValid())
        return;
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printing finishes later. Only a failure is reported, in the status bar for 5 seconds.
    control->Print(m_printer.get(), [this](bool ok) {
        if (!ok)
            statusBar()->showMessage(vq::UiText(IDS_PRINT_FAILED), 5000);
    });
}

// A hovered link's address shows in the status bar; leaving the link brings the status back.
void CVQMainFrame::ShowLinkAddress(const QUrl& url) {
    // For example, with "Ready" showing: hovering link A saves "Ready" and shows A. Moving
    // straight to link B keeps "Ready" saved, since m_linkShown is not empty. Leaving B finds B
    // still showing and puts "Ready" back.
    if (url.isEmpty()) {
        // A status that came meanwhile (the download's) stays.
        if (!m_linkShown.isEmpty() && statusBar()->currentMessage() == m_linkShown)
            statusBar()->showMessage(m_statusBeforeLink);
        m_linkShown.clear();
        return;
    }
    if (m_linkShown.isEmpty())
        m_statusBeforeLink = statusBar()->currentMessage();
    m_linkShown = url.toDisplayString();
    statusBar()->showMessage(m_linkShown);
}

// --- Recording the pages browsed ------------------------------------------------------------

void CVQMainFrame::ToggleRecording(bool on) {
    QAction* action = m_commands->Action(VQCommand::kRecord);
    // Recording is off while the questions are open, so no page loaded meanwhile is recorded.
    m_recording = false;
    if (!on) {
        action->setChecked(false);
        return;
    }
    const QUrl shown = m_browser ? m_browser->Url() : QUrl();
    const bool fromNetwork = shown.isValid() && !shown.isLocalFile();
    // A network page with no project: the user may open a project or create one. Declining either
    // step leaves no project open, and recording ends unchecked.
    if (fromNetwork && !m_host.IsOpen()) {
        const QString question = vq::UiText(IDS_RECORD_QUESTION) + QStringLiteral("\n\n") +
                                 vq::UiText(IDS_RECORD_NEED_PROJECT);
        if (vq::MessageBox(this, question, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            const auto choice =
                vq::MessageBox(this, vq::UiText(IDS_RECORD_OPEN_OR_NEW), QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (choice == QMessageBox::Yes)
                OpenProjectDialog();
            else if (choice == QMessageBox::No)
                m_host.New();
        }
    } else if (fromNetwork &&
               vq::MessageBox(this, vq::UiText(IDS_RECORD_QUESTION), QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        // A user who declines recording the page shown still gets recording turned on with a
        // project open; only that page is left unrecorded.
        m_recording = m_host.IsOpen();
        action->setChecked(m_recording);
        return;
    }
    // Local or blank pages need no question: recording simply follows whether a project is open.
    m_recording = m_host.IsOpen();
    action->setChecked(m_recording);
    if (m_recording && fromNetwork)
        RecordPage(shown);
}

void CVQMainFrame::RecordPage(const QUrl& url) {
    CVQDoc* doc = m_host.Doc();
    // Pages are not recorded while a download runs, or when they are local files, such as the
    // copy's own pages.
    if (!m_recording || !doc || url.isLocalFile() || m_host.DownloadRuns())
        return;
    const QString scheme = url.scheme();
    // Only http, https and ftp addresses are recorded. Other schemes are skipped.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("ftp"))
        return;
    // The fully encoded form gives the recorder the address as it goes over the network.
    CVQPageRecorder(*doc).Record(url.toString(QUrl::FullyEncoded).toStdString());
}

// --- The running download -------------------------------------------------------------------

void CVQMainFrame::TakeRunEnd() {
    // The host is told whether the window stays open after the run has ended.
    m_host.RunEnded(!m_closing);
}

void CVQMainFrame::DrainChanges() {
    // Take empties the collector, so each change is applied once.
    CVQChanges changes = m_host.Observer().Changes().Take();
    if (changes.Empty())
        return;
    // The window applies the changes first, then the features connected through OnDrained see
    // them, and the end of a run is handled last.
    ApplyChanges(changes);
    emit Drained(changes);
    if (changes.runEnded)
        TakeRunEnd();
}

void CVQMainFrame::ApplyChanges(const CVQChanges& changes) {
    if (m_logPanel) {
        // The log is cleared before this batch's lines are appended, so lines that came after the
        // clear stay.
        if (changes.logCleared)
            m_logPanel->Edit()->SetLogText(QString());
        for (const std::string& line : changes.logLines)
            m_logPanel->Edit()->AppendLine(QString::fromStdString(line));
    }
    if (changes.status)
        statusBar()->showMessage(QString::fromStdString(*changes.status));
    if (changes.totals)
        ShowTotals(*changes.totals);
    if (m_contentsStandIn && m_host.IsOpen() && (changes.reloaded || !changes.changed.empty()))
        m_contentsStandIn->SetText(vq::UiFormat(IDS_CONTENTS_PLACEHOLDER,
                                                Number(CVQTreeQueries(*m_host.Doc()).NodeCount())));
    if (m_tray)
        m_tray->Animate();
}

// The Log File pane shows the log of the project that is open now, read from its file: lines
// of the closed project, and the opened one's lines that are in the file already, are dropped.
void CVQMainFrame::ShowProjectLog() {
    if (!m_logPanel)
        return;
    // Lines already queued for the pane are dropped before the file is read. Those that are
    // already in the file would otherwise appear twice.
    m_host.Observer().Changes().DropLog();
    CVQDoc* doc = m_host.Doc();
    QString text = doc ? QString::fromStdString(doc->Log().LoadForPanel()) : QString();
    // The file's lines end in CR LF; the pane holds one line a block, and the next line a run
    // appends goes right below the last.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Without the trailing newlines removed, an empty block would sit between the file's last line
    // and the first line appended.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_logPanel->Edit()->SetLogText(text);
}

void CVQMainFrame::ShowTotals(const CVQDownloadTotals& totals) {
    // Kept so that changeEvent can compose the figures again in a new language.
    m_lastTotals = totals;
    const std::string text =
        VQFormat(IDS_STATUS_TOTALS, std::to_string(totals.found).c_str(),
                 std::to_string(totals.processed).c_str(),
                 std::to_string(totals.downloaded).c_str(), std::to_string(totals.errors).c_str());
    m_totals->setText(QString::fromStdString(text));
    if (m_downloadInfoStandIn)
        m_downloadInfoStandIn->SetText(QString::fromStdString(VQFormat(
            IDS_DOWNLOAD_INFO_RUNNING, std::to_string(totals.processed).c_str(),
            std::to_string(totals.found).c_str(), std::to_string(totals.downloaded).c_str())));
}

std::optional<QUrl> CVQMainFrame::ErrorPage(const QUrl& url, int error) {
    CVQDoc* doc = m_host.Doc();
    // With no project, the hook returns nothing, and the browser shows its own error.
    if (!doc)
        return std::nullopt;
    // Local pages are looked up by file path, and other pages by their URL text.
    const std::string browsed =
        url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString();
    const auto page = vq::NavigationErrorPage(
        *doc, browsed, NavigationError(static_cast<CVQBrowserControl::VQLoadError>(error)));
    if (!page)
        return std::nullopt;
    return QUrl::fromLocalFile(QString::fromStdString(*page));
}

void CVQMainFrame::RestartAutoSave() {
    const CVQProgramOptions& options = m_app.Options();
    // autoSaveTime turns auto save on or off, and autoSaveValue gives the minutes. A value of 0 is
    // raised to 1 minute, so 0 gives 60000 ms and 5 gives 300000 ms.
    if (!m_host.IsOpen() || !options.autoSaveTime) {
        m_autoSaveTimer.stop();
        return;
    }
    m_autoSaveTimer.start(std::max(options.autoSaveValue, 1) * 60 * 1000);
}

// --- Window state, closing, dropping --------------------------------------------------------

void CVQMainFrame::RecordWindowState() {
    CVQWindowState& state = m_app.Options().window;
    // A maximized or minimized window still has its normal geometry recorded, so that size comes
    // back when the window is restored.
    state.showState = isMaximized()   ? CVQWindowState::kShowMaximized
                      : isMinimized() ? CVQWindowState::kShowMinimized
                                      : CVQWindowState::kShowNormal;
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    state.left = normal.left();
    state.top = normal.top();
    // QRect's right() is left plus width minus 1. For example, left 100 with width 800 gives 899,
    // which is stored as 900.
    state.right = normal.right() + 1;
    state.bottom = normal.bottom() + 1;
    state.splitPos = Pane(VQPane::kContents)->width();
    state.showContents = !Pane(VQPane::kContents)->isHidden();
    // With the ribbon in use there is no toolbar, and the toolbar is recorded as shown.
    state.showToolBar = m_mainToolBar ? !m_mainToolBar->isHidden() : 1;
    state.showStatusBar = !statusBar()->isHidden();
    if (m_browser)
        m_app.Options().browserUrlList = vq::ToStdStrings(m_browser->History());
}

QByteArray CVQMainFrame::LayoutState() const {
    return saveState();
}

void CVQMainFrame::RestoreLayout(const QByteArray& state) {
    // An empty or unusable state falls back to the tabbed panes at a third of the window's width.
    if (state.isEmpty() || !restoreState(state))
        resizeDocks({m_panes[0]}, {width() / 3}, Qt::Horizontal);
    // The pane commands take their checks from the visibility that was restored.
    for (std::size_t i = 0; i < 3; ++i)
        m_commands->Action(kPaneCommands[i])->setChecked(!m_panes[i]->isHidden());
}

void CVQMainFrame::closeEvent(QCloseEvent* event) {
    // Set before the project closes, so the DownloadEnded handler and TakeRunEnd treat the end of
    // a run as part of closing. It is reset when the close is refused.
    m_closing = true;
    // A countdown on show ends as Cancel: nothing it would start follows a closing window.
    for (CVQCountdownDlg* countdown : findChildren<CVQCountdownDlg*>())
        countdown->reject();
    // The host may refuse to close, for example when the user cancels. The window then stays open,
    // and its state is not recorded.
    if (!m_host.Close()) {
        m_closing = false;
        event->ignore();
        return;
    }
    RecordWindowState();
    event->accept();
}

void CVQMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The texts composed here follow a change of language.
    if (event->type() == QEvent::LanguageChange) {
        UpdateTitle();
        // Totals that were cleared when the project changed stay empty.
        if (!m_totals->text().isEmpty())
            ShowTotals(m_lastTotals);
    }
    // In the tray, a minimized window leaves the taskbar: the tray icon brings it back.
    if (event->type() == QEvent::WindowStateChange && m_tray && isMinimized())
        QTimer::singleShot(0, this, &QWidget::hide);
}

// Any drag carrying URLs is accepted; dropEvent decides which one is used.
void CVQMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CVQMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is opened, and only when it is a local file.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    OpenProject(urls.front().toLocalFile());
}
