// The viewer's application object: what lives from start to exit (the device's registry, the
// option record, the platform, the loaded project, the browser history) and the start-up.
#pragma once

#include "platform/device_folder.h"
#include "platform/registry.h"
#include "viewer/browser_history.h"
#include "viewer/html_control.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_platform.h"
#include "viewer/viewer_project.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class CVQMainWindow;

class CVQViewerApp {
public:
    // registryPath: the device registry's file; factory: the HTML control of the views.
    CVQViewerApp(const std::string& registryPath, CVQHtmlControlFactory factory);
    ~CVQViewerApp();
    CVQViewerApp(const CVQViewerApp&) = delete;
    CVQViewerApp& operator=(const CVQViewerApp&) = delete;

    // The device's registry: $XDG_CONFIG_HOME/Kestrova/VelloquinViewer.conf, apart from the
    // desktop program's, whose "Options" section holds values of the same names.
    static std::string DefaultRegistryPath();

    // Reads the options, creates and shows the main window with its first view, then opens the
    // contents file a non-empty command line names.
    void Start(const QString& commandLine);
    // Writes the options back (at exit).
    void WriteOptions();

    CVQMainWindow* MainWindow() const { return m_window.get(); }
    CVQViewerOptions& Options() { return m_options; }
    const CVQViewerPlatform& Platform() const { return m_platform; }
    CVQViewerProject& Project() { return m_project; }
    CVQBrowserHistory& History() { return m_history; }
    const std::optional<CVQDeviceFolder>& Device() const { return m_device; }
    const CVQHtmlControlFactory& ControlFactory() const { return m_factory; }

private:
    void ShowMainWindow();

    CVQRegistry m_registry;
    CVQViewerOptions m_options;
    CVQViewerPlatform m_platform;
    std::optional<CVQDeviceFolder> m_device;
    CVQViewerProject m_project;
    CVQBrowserHistory m_history;
    CVQHtmlControlFactory m_factory;
    std::unique_ptr<CVQMainWindow> m_window;
};

// The command line as one path: the arguments after the program's name, joined by blanks, with
// surrounding quotes removed.
QString ViewerCommandLine(const QStringList& arguments);
