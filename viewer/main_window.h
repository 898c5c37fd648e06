// The viewer's main window: one of the four views at a time above the soft-key bar, and the
// commands of the soft keys, menus and accelerators.
#pragma once

#include "viewer/viewer_commands.h"

#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <optional>

class CVQAboutDlg;
class CVQBrowserWindow;
class CVQContentsWindow;
class CVQProjectsWindow;
class CVQSoftKeyBar;
class CVQViewerApp;
class CVQWelcomeWindow;
class QAction;
class QMenu;
class QStackedWidget;

class CVQMainWindow : public QWidget {
    Q_OBJECT

public:
    explicit CVQMainWindow(CVQViewerApp& app);

    // The welcome view on the first start (ShowWelcome then becomes 0), the projects view after.
    void ShowFirstView();
    // Opens a contents file and shows its tree in the contents view; shows the open-failure
    // message and stays in the current view when it does not open.
    bool OpenContentsFile(const QString& path);

    void Execute(VQViewerCommand command);
    void SetView(VQViewerView view);
    std::optional<VQViewerView> CurrentView() const { return m_view; }

    QAction* Action(VQViewerCommand command) const { return m_actions.value(command); }
    QMenu* Menu() const { return m_menu; }
    CVQSoftKeyBar* SoftKeys() const { return m_softKeys; }
    CVQWelcomeWindow* Welcome() const { return m_welcome; }
    CVQProjectsWindow* Projects() const { return m_projects; }
    CVQContentsWindow* Contents() const { return m_contents; }
    CVQBrowserWindow* Browser() const { return m_browser; }
    CVQAboutDlg* About() const;

private:
    void CreateActions();
    void LoadViewCommands(VQViewerView view);
    void FillMenu(QMenu* menu, const std::vector<CVQMenuItem>& items);
    void UpdateMenuState();
    QWidget* ViewWidget(VQViewerView view) const;

    void RebuildProjectsList();
    void OpenSelectedProject();
    void FindProject();
    void CloseProject();
    void DeleteProject();
    void OpenRecord(int record);
    void NavigateTo(const QString& address);
    void OnAddressEntered(const QString& address);
    std::optional<QString> ErrorPage(const QString& address) const;
    void ShowAbout();
    void ShowHelp();

    CVQViewerApp& m_app;
    QStackedWidget* m_stack;
    CVQSoftKeyBar* m_softKeys;
    QMenu* m_menu;
    QMenu* m_textSizeMenu;
    CVQWelcomeWindow* m_welcome;
    CVQProjectsWindow* m_projects;
    CVQContentsWindow* m_contents;
    CVQBrowserWindow* m_browser;
    QPointer<CVQAboutDlg> m_about;
    QHash<VQViewerCommand, QAction*> m_actions;
    QTemporaryDir m_errorPages; // the offline error pages of this run, removed with the window
    std::optional<VQViewerView> m_view;
};
