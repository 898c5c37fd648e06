// The desktop program's application object: the program options, the window state and the
// history lists (through the registry), the recent projects, the command line, the dial-up
// connection and the main window. It runs the start-up sequence, decides what follows the end
// of a download, and writes everything back at exit.
#pragma once

#include "core/project/program_options.h"
#include "core/session/after_download.h"
#include "core/session/command_line.h"
#include "core/session/schedule.h"
#include "desktop/shell/app_services.h"

#include <QObject>
#include <QStringList>
#include <memory>

class CVQMainFrame;
class CVQRas;
class CVQRegistry;
class CVQSkinMan;

class CVQApp : public QObject, public CVQAppServices {
    Q_OBJECT

public:
    static constexpr int kRecentProjects = 4;

    // registry: the options' home (the user's file, or a test's); browser: makes the integrated
    // browser's page view (none: the browser is not available).
    CVQApp(std::unique_ptr<CVQRegistry> registry, CVQBrowserFactory browser);
    ~CVQApp() override;

    // The start-up sequence up to the shown main window, with the command line's arguments
    // (without the program name). False when the window could not be made.
    bool InitInstance(const QStringList& arguments);
    // Writes the options back (nothing when the main window was never made) and removes the
    // temporary error pages.
    void ExitInstance();

    CVQProgramOptions& Options() override { return m_options; }
    const CVQCommandLine& CommandLine() const override { return m_commandLine; }
    CVQRas& Ras() override { return *m_ras; }
    CVQRegistry& Registry() { return *m_registry; }
    CVQMainFrame* MainFrame() const { return m_frame.get(); }
    // The schedule, and the scheduled run in progress (set when the schedule opens a project).
    CVQSchedule& Schedule() override { return m_schedule; }
    CVQScheduledRun& ScheduledRun() override { return m_scheduled; }
    const CVQBrowserFactory& BrowserFactory() const override { return m_browserFactory; }
    // The visual theme or skin file in use.
    CVQSkinMan& SkinMan() { return *m_skinMan; }
    bool SaveOptions() override;

    QStringList RecentProjects() const override { return m_recent; }
    void AddToRecentProjects(const QString& path) override;
    void RemoveFromRecentProjects(const QString& path);

    // The project the window opens first: the command line's, else the last one ("AutoLoad").
    void OpenFirstProject();
    // A download's end was taken in (its follow-up done, or skipped after a stop): the
    // scheduled run it was is over.
    void DownloadEnded() override;
    // "Tip of the day"; its box sets "ShowTips".
    void ShowTipOfTheDay() override;
    // "Program Options": the dialog on a copy of the options, and what changed acted upon.
    void ShowOptionsDialog() override;
    void ApplyOptions(const CVQProgramOptions& changed) override;
    // A countdown over the main window, run in its own event loop; true to go ahead.
    bool RunCountdown(int seconds, const QString& text) override;

private:
    void LoadRecentProjects();
    void SaveRecentProjects();
    void RunFirstRun();
    void EndScheduledRun();
    void ApplyLook();
    void PlaceWindow();

    std::unique_ptr<CVQRegistry> m_registry;
    CVQBrowserFactory m_browserFactory;
    CVQProgramOptions m_options;
    std::unique_ptr<CVQRas> m_ras;
    std::unique_ptr<CVQSkinMan> m_skinMan;
    CVQCommandLine m_commandLine;
    CVQScheduledRun m_scheduled;
    CVQSchedule m_schedule;
    QStringList m_recent;
    std::unique_ptr<CVQMainFrame> m_frame;
    bool m_frameCreated = false;
    bool m_commandLineDone = false;
};
