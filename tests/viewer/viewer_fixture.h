// A viewer started on a device folder of its own, with the HTML control of the caller's choice.
#pragma once

#include "tests/support/temp_dir.h"
#include "viewer/html_control.h"
#include "viewer/viewer_app.h"

#include <QStringList>
#include <memory>
#include <string>

class CVQMainWindow;

class CVQViewerFixture {
public:
    explicit CVQViewerFixture(CVQHtmlControlFactory factory);
    ~CVQViewerFixture();

    // A registry value written before the viewer starts.
    void SetOption(const std::string& name, const std::string& value);
    // Starts the viewer (again, after an earlier run wrote its options back).
    CVQMainWindow* Start(const QString& commandLine = {});
    // Quits the running viewer as its main does: the window closes, the options are written.
    void Quit();

    // The menu as the user sees it after tapping "Menu": one line per item, "-" for a
    // separator, "(grey)" and "[x]" for the state, "Text Size >" for the submenu.
    QStringList MenuLines();

    CVQViewerApp& App() { return *m_app; }
    const std::string& Device() const { return m_device; }
    std::string Documents() const { return m_device + "/My Documents"; }
    const std::string& Registry() const { return m_registry; }
    // The desktop's trash of this viewer's runs.
    std::string Trash() const { return m_dir.File("data/Trash"); }

private:
    CVQTempDir m_dir;
    std::string m_device;
    std::string m_registry;
    CVQHtmlControlFactory m_factory;
    std::unique_ptr<CVQViewerApp> m_app;
};
