// velloquin-viewer: browses the projects Velloquin Desktop copied to a device.
#include "platform/version_flag.h"
#include "viewer/main_window.h"
#include "viewer/single_instance.h"
#include "viewer/viewer_app.h"
#include "viewer/web_html_control.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The version flag is answered, and the program ends, before any QApplication or window
    // exists.
    if (vq::PrintsVersion(argc, argv, "velloquin-viewer", "5.0"))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velloquin-viewer"));
    QApplication::setApplicationVersion(QStringLiteral("5.0"));
    QApplication::setDesktopFileName(QStringLiteral("velloquin-viewer"));

    CVQSingleInstance instance(CVQSingleInstance::ProgramName());
    // A start that cannot claim the instance ends at once with status 0.
    if (!instance.Claim())
        return 0;

    CVQViewerApp viewer(CVQViewerApp::DefaultRegistryPath(), CVQWebHtmlControl::Factory());
    viewer.Start(ViewerCommandLine(QApplication::arguments()));
    // The main window is the connection's context, so the slot is dropped if the window goes;
    // clearing only the minimized flag keeps a maximized state.
    QObject::connect(&instance, &CVQSingleInstance::ActivationRequested, viewer.MainWindow(),
                     [&viewer] {
                         CVQMainWindow* window = viewer.MainWindow();
                         window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                         window->raise();
                         window->activateWindow();
                     });
    const int result = QApplication::exec();
    // Options are written after the event loop ends, so changes made during the run, such as the
    // cleared welcome flag, are kept.
    viewer.WriteOptions();
    return result;
}
