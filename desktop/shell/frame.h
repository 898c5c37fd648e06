// What the desktop program's features use of the main window and of the program around it: the
// open project, the commands, the panes and tabs, the status line and the program options. A
// feature takes a CVQFrame, so that it needs neither the window's class nor the application's,
// and the window can include every feature without a circle. The main window implements it.
#pragma once

#include "core/project/program_options.h"
#include "desktop/model/command_table.h"
#include "desktop/shell/project_host.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class CVQBrowserView;
class CVQCommandSet;
class CVQRibbonBar;
class CVQSchedule;
class QDockWidget;
class QPrinter;
class QTabWidget;
class QToolBar;
class QUrl;
struct CVQChanges;
struct CVQScheduledRun;

class CVQFrame {
public:
    enum class VQPane { kProjects, kContents, kLog };
    enum class VQTab { kBrowser, kDownloadInfo };

    // The window itself: the parent of dialogs, and its docks and bars for the look's commands.
    virtual QMainWindow& Window() = 0;
    virtual const QMainWindow& Window() const = 0;
    virtual CVQProjectHost& Host() = 0;
    virtual CVQCommandSet& Commands() = 0;
    virtual CVQBrowserView* Browser() const = 0;
    virtual QDockWidget* Pane(VQPane pane) const = 0;
    virtual QTabWidget* MainView() const = 0;
    virtual CVQRibbonBar* Ribbon() const = 0;
    virtual QToolBar* MainToolBar() const = 0;
    // The main toolbar's commands in their order, VQCommand::kCount for a separator (the order
    // of a skin's toolbar pictures, whether the toolbar or the ribbon shows them).
    static const std::vector<VQCommand>& MainToolBarCommands();
    // The printer of every print; "Page Setup" sets it up for the prints that follow.
    virtual QPrinter& Printer() = 0;
    // Puts a view in the place of a pane's or a tab's stand-in (the window owns it then).
    virtual void SetPaneWidget(VQPane pane, QWidget* widget) = 0;
    virtual void SetTabWidget(VQTab tab, QWidget* widget) = 0;
    // The status line's text until the next one, or for timeoutMs; an empty text clears it.
    virtual void ShowStatus(const QString& text, int timeoutMs = 0) = 0;

    virtual bool OpenProject(const QString& path) = 0;
    virtual void ShowPage(const QUrl& url) = 0;
    // "Convert Links", or with a page node's id "Convert this Branch links".
    virtual void ConvertLinks(std::uint32_t branchId = 0) = 0;
    // Takes the project's change set now, instead of at the next tick.
    virtual void DrainChanges() = 0;
    // Calls handler on the window's thread with what the project's notices changed, or after a
    // project was opened, created or closed, for as long as receiver lives.
    virtual void OnDrained(QObject* receiver, std::function<void(const CVQChanges&)> handler) = 0;
    virtual void OnProjectChanged(QObject* receiver, std::function<void()> handler) = 0;

    // The program's options; ApplyOptions takes a changed copy and acts on what changed.
    virtual CVQProgramOptions& Options() = 0;
    virtual void ApplyOptions(const CVQProgramOptions& changed) = 0;
    virtual QStringList RecentProjects() const = 0;
    virtual void AddToRecentProjects(const QString& path) = 0;
    // The schedule, and the scheduled run in progress (set when the schedule opens a project).
    virtual CVQSchedule& Schedule() = 0;
    virtual CVQScheduledRun& ScheduledRun() = 0;

protected:
    ~CVQFrame() = default;
};
