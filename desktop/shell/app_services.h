// What the main window and its side of a download ask of the application object: the program
// options and lists it keeps, the schedule, and the dialogs and countdowns it runs. The window
// sees the application through this alone, so that the application may own the window.
#pragma once

#include "desktop/shell/browser/browser_control.h"

#include <QString>
#include <QStringList>

class CVQRas;
class CVQSchedule;
struct CVQCommandLine;
struct CVQProgramOptions;
struct CVQScheduledRun;

class CVQAppServices {
public:
    virtual CVQProgramOptions& Options() = 0;
    // What changed in the options acted upon, as the options dialog does.
    virtual void ApplyOptions(const CVQProgramOptions& changed) = 0;
    virtual bool SaveOptions() = 0;
    virtual const CVQCommandLine& CommandLine() const = 0;
    virtual CVQRas& Ras() = 0;
    virtual CVQSchedule& Schedule() = 0;
    virtual CVQScheduledRun& ScheduledRun() = 0;
    virtual const CVQBrowserFactory& BrowserFactory() const = 0;

    virtual QStringList RecentProjects() const = 0;
    virtual void AddToRecentProjects(const QString& path) = 0;

    // A download's end was taken in: the scheduled run it was is over.
    virtual void DownloadEnded() = 0;
    virtual void ShowTipOfTheDay() = 0;
    virtual void ShowOptionsDialog() = 0;
    // A countdown over the main window; true to go ahead.
    virtual bool RunCountdown(int seconds, const QString& text) = 0;

protected:
    ~CVQAppServices() = default;
};
