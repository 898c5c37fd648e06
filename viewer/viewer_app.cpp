/*
 * Owns the viewer's long-lived state and runs start-up. Start reads the options from the registry,
 * finds the device folder, and creates the main window with its first view. It then sizes and
 * shows the window and opens any file named on the command line. WriteOptions saves the options
 * and flushes the registry.
 */
#include "viewer/viewer_app.h"

#include "platform/user_dirs.h"
#include "viewer/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace {

// The layout is made for a 480 x 800 portrait screen; smaller screens get the whole screen.
constexpr QSize kPortraitScreen(480, 800);

} // namespace

CVQViewerApp::CVQViewerApp(const std::string& registryPath, CVQHtmlControlFactory factory)
    : m_registry(registryPath), m_platform(CVQViewerPlatform::FromOptions(m_registry)),
      m_factory(std::move(factory)) {}

CVQViewerApp::~CVQViewerApp() = default;

std::string CVQViewerApp::DefaultRegistryPath() {
    return vq::ConfigHome() + "/Kestrova/VelloquinViewer.conf";
}

void CVQViewerApp::Start(const QString& commandLine) {
    // The options must be read before the device is looked up, because the device root comes from
    // them.
    m_options.Read(m_registry);
    m_device = CVQDeviceFolder::Find(m_options.deviceRoot);
    m_window = std::make_unique<CVQMainWindow>(*this);
    m_window->ShowFirstView();
    ShowMainWindow();
    // The file opens only after the window and its first view are shown.
    if (!commandLine.isEmpty())
        m_window->OpenContentsFile(commandLine);
}

void CVQViewerApp::ShowMainWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // When there is no primary screen, the size counts as exactly 480 x 800, and the window is
    // maximized.
    const QSize available = screen ? screen->availableSize() : kPortraitScreen;
    // Example: 480 x 854 maximizes, because the width is not larger. 1920 x 1080 gets a 480 x 800
    // window.
    if (available.width() <= kPortraitScreen.width() ||
        available.height() <= kPortraitScreen.height()) {
        m_window->showMaximized();
        return;
    }
    m_window->resize(kPortraitScreen);
    m_window->show();
}

void CVQViewerApp::WriteOptions() {
    m_options.Write(m_registry);
    // Flush writes the registry to its file.
    m_registry.Flush();
}

QString ViewerCommandLine(const QStringList& arguments) {
    // Example: "viewer", "\"My", "Book.vqx\"" becomes "My Book.vqx". The size check leaves a lone
    // quote character as it is.
    QString line = arguments.mid(1).join(u' ').trimmed();
    if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"'))
        line = line.mid(1, line.size() - 2);
    return line;
}
