// The main window: the command surfaces (a ribbon, or menus and toolbars), the docking panes
// "Projects", "Contents" and "Log File", the tabbed main view "Browser" / "Download Info", the
// status bar and the tray icon. It routes the commands to the open project and shows what the
// project's change set gathered, a few times a second.
//
// The panes and tabs that other views fill later start as plain stand-ins: a view takes its
// place with SetPaneWidget / SetTabWidget, connects to Drained for the project's changes, and
// sets the handlers of its commands on Commands().
#pragma once

#include "core/project/change_set.h"
#include "desktop/model/command_table.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/project_host.h"
#include "desktop/shell/window_front.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class CVQAppServices;
class CVQBrowserView;
class CVQCommandSet;
class CVQLogPanel;
class CVQPlaceholderPane;
class CVQRibbonBar;
class CVQTrayIcon;
class QDockWidget;
class QPrinter;
class QLabel;
class QProgressBar;
class QTabWidget;
class QToolBar;

class CVQMainFrame : public QMainWindow, public CVQFrame, public CVQFrontWindow {
    Q_OBJECT

public:
    // How often the project's change set is taken while the window is shown.
    static constexpr int kDrainIntervalMs = 125;

    explicit CVQMainFrame(CVQAppServices& app);
    ~CVQMainFrame() override;

    QMainWindow& Window() override { return *this; }
    const QMainWindow& Window() const override { return *this; }
    CVQCommandSet& Commands() override { return *m_commands; }
    CVQAppServices& App() { return m_app; }
    CVQProjectHost& Host() override { return m_host; }
    CVQWindowObserver& Observer() override { return m_host.Observer(); }
    CVQBrowserView* Browser() const override { return m_browser; }
    CVQLogPanel* LogPanel() const { return m_logPanel; }
    QDockWidget* Pane(VQPane pane) const override;
    QTabWidget* MainView() const override { return m_tabs; }
    CVQRibbonBar* Ribbon() const override { return m_ribbon; }
    QToolBar* MainToolBar() const override { return m_mainToolBar; }
    CVQTrayIcon* Tray() const { return m_tray; }
    QPrinter& Printer() override { return *m_printer; }

    void SetPaneWidget(VQPane pane, QWidget* widget) override;
    void SetTabWidget(VQTab tab, QWidget* widget) override;
    void ShowStatus(const QString& text, int timeoutMs = 0) override;
    void OnDrained(QObject* receiver, std::function<void(const CVQChanges&)> handler) override;
    void OnProjectChanged(QObject* receiver, std::function<void()> handler) override;

    CVQProgramOptions& Options() override;
    void ApplyOptions(const CVQProgramOptions& changed) override;
    QStringList RecentProjects() const override;
    void AddToRecentProjects(const QString& path) override;
    CVQSchedule& Schedule() override;
    CVQScheduledRun& ScheduledRun() override;

    // The command surface: the ribbon, or the classic menus and toolbar.
    void UseRibbon(bool ribbon);
    bool UsesRibbon() const { return m_ribbon != nullptr; }
    // The least width at which the ribbon or the toolbar shows every caption in full.
    int CommandsWidth() const;
    void SetTrayIcon(bool on);
    void SetBrowserMaximized(bool maximized);
    // The auto-save timer after a project was opened or the options changed.
    void RestartAutoSave();

    // The commands that act on a project, callable as the command line and tests do.
    bool OpenProject(const QString& path) override;
    void ShowPage(const QUrl& url) override;
    // "Convert Links", or with a page node's id "Convert this Branch links": the scope asked,
    // then the pass behind a modal progress window that may cancel it.
    void ConvertLinks(std::uint32_t branchId = 0) override;
    void ShowHelpTopic(std::string_view topic);
    // Takes the project's change set now (the timer does it kDrainIntervalMs apart).
    void DrainChanges() override;
    // The window's placement into the options ("Desktop" section), before they are saved.
    void RecordWindowState() override;
    QByteArray LayoutState() const;
    // The layout kept from the last run; without one the panes take a third of the window.
    void RestoreLayout(const QByteArray& state);

signals:
    // What the project's notices changed since the last look, taken on the window's thread.
    void Drained(const CVQChanges& changes);
    // A project was opened, created or closed.
    void ProjectChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreatePanes();
    void CreateMainView();
    void CreateStatusBar();
    QMenuBar* BuildMenuBar();
    void BuildMainToolBar();
    void SetHandlers();
    void SetProjectHandlers();
    void SetDownloadHandlers();
    void SetViewHandlers();
    void UpdateCommands();
    void UpdateTitle();
    void ApplyChanges(const CVQChanges& changes);
    // The download's end, once the window showed its last notice: the project saved, its lock
    // let go, and the follow-up of the command line, the schedule or the options unless the
    // window closes.
    void TakeRunEnd();
    void ShowProjectLog();
    void ShowLinkAddress(const QUrl& url);
    void ShowTotals(const CVQDownloadTotals& totals);

    void NewProject();
    void OpenProjectDialog();
    void SaveProjectAs();
    void CloseProject();
    void StartDownload(int type, bool preview = false);
    void BrowseFiles();
    void ShowReport();
    void ToggleRecording(bool on);
    void RecordPage(const QUrl& url);
    void GoTo();
    void PrintPage();
    std::optional<QUrl> ErrorPage(const QUrl& url, int error);

    CVQAppServices& m_app;
    CVQCommandSet* m_commands;
    // The window's side of the open project's downloads; it outlives the project.
    std::unique_ptr<CVQWindowFront> m_front;
    CVQProjectHost m_host;
    CVQBrowserView* m_browser = nullptr;
    CVQLogPanel* m_logPanel = nullptr;
    CVQPlaceholderPane* m_contentsStandIn = nullptr;
    CVQPlaceholderPane* m_downloadInfoStandIn = nullptr;
    QDockWidget* m_panes[3] = {};
    QTabWidget* m_tabs = nullptr;
    CVQRibbonBar* m_ribbon = nullptr;
    QToolBar* m_mainToolBar = nullptr;
    CVQTrayIcon* m_tray = nullptr;
    QLabel* m_totals = nullptr;
    QTimer m_drainTimer;
    QTimer m_autoSaveTimer;
    bool m_recording = false;
    bool m_closing = false;
    bool m_browserMaximized = false;
    std::vector<QDockWidget*> m_hiddenByMaximize;
    CVQDownloadTotals m_lastTotals;
    QString m_statusBeforeLink; // the status text a hovered link's address covers
    QString m_linkShown;
    std::unique_ptr<QPrinter> m_printer; // "Page Setup" applies to the prints that follow
};
