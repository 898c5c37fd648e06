/*
 * Runs the viewer inside a temporary folder that holds the device root, the registry file and a
 * trash. The constructor stores DeviceRoot in the registry before any start. Start builds a new
 * app over that registry, and Quit writes the options back, so a later Start reads what the
 * earlier run left. MenuLines and Quit need a started viewer.
 */
#include "tests/viewer/viewer_fixture.h"

#include "platform/registry.h"
#include "viewer/main_window.h"
#include "viewer/soft_key_bar.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

CVQViewerFixture::CVQViewerFixture(CVQHtmlControlFactory factory)
    : m_device(m_dir.File("device")),
      m_registry(m_dir.File("config/Kestrova/VelloquinViewer.conf")),
      m_factory(std::move(factory)) {
    std::filesystem::create_directories(m_device + "/My Documents");
    SetOption("DeviceRoot", m_device);
    // Deleted projects go to a trash of the test's own.
    ::setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1);
}

CVQViewerFixture::~CVQViewerFixture() {
    ::unsetenv("XDG_DATA_HOME");
}

// Each call opens, writes and flushes, so the value is on disk before the viewer reads it.
void CVQViewerFixture::SetOption(const std::string& name, const std::string& value) {
    CVQRegistry registry(m_registry);
    registry.WriteString("Options", name, value);
    registry.Flush();
}

CVQMainWindow* CVQViewerFixture::Start(const QString& commandLine) {
    // The earlier app is destroyed before the next one is built, so only one exists at a time.
    m_app.reset();
    m_app = std::make_unique<CVQViewerApp>(m_registry, m_factory);
    m_app->Start(commandLine);
    // Accelerators reach the active window only.
    m_app->MainWindow()->activateWindow();
    (void)QTest::qWaitForWindowActive(m_app->MainWindow());
    return m_app->MainWindow();
}

void CVQViewerFixture::Quit() {
    m_app->MainWindow()->close();
    m_app->WriteOptions();
}

QStringList CVQViewerFixture::MenuLines() {
    CVQMainWindow* window = m_app->MainWindow();
    // The menu opens through the right soft key, the way a user opens it.
    QTest::mouseClick(window->SoftKeys()->RightKey(), Qt::LeftButton);
    QStringList lines;
    for (QAction* action : window->Menu()->actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        QString line = action->text();
        if (action->menu())
            line += QStringLiteral(" >");
        if (!action->isEnabled())
            line += QStringLiteral(" (grey)");
        if (action->isChecked())
            line += QStringLiteral(" [x]");
        lines << line;
    }
    // The menu is hidden again so that the next call opens it afresh.
    window->Menu()->hide();
    return lines;
}
