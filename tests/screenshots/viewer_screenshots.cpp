// Draws the viewer's main states as PNG files: viewer_screenshots OUTPUT_FOLDER DEVICE_FOLDER
// (run under a display, as scripts/screenshots does).
#include "tests/screenshots/screen_grab.h"
#include "viewer/addr_bar.h"
#include "viewer/browser_window.h"
#include "viewer/main_window.h"
#include "viewer/projects_window.h"
#include "viewer/soft_key_bar.h"
#include "viewer/viewer_app.h"
#include "viewer/web_html_control.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>

namespace {

bool WaitForPage(CVQMainWindow* window) {
    CVQBrowserWindow* browser = window->Browser();
    const bool loaded = SettleUntil(
        [browser] { return !browser->IsLoading() && !browser->CurrentAddress().isEmpty(); }, 15000);
    Settle(500);
    return loaded;
}

// Opens the menu from its soft key, grabs it, closes it.
bool GrabMenu(CVQMainWindow* window, const QString& folder, const QString& name) {
    QTest::mouseClick(window->SoftKeys()->RightKey(), Qt::LeftButton);
    Settle(300);
    const bool grabbed = GrabWindow(window, folder, name);
    window->Menu()->hide();
    Settle(100);
    return grabbed;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: viewer_screenshots OUTPUT_FOLDER DEVICE_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir config;
    const std::string registry =
        config.filePath(QStringLiteral("VelloquinViewer.conf")).toStdString();
    std::ofstream(registry) << "[Options]\nDeviceRoot=" << argv[2] << "\n";

    CVQViewerApp viewer(registry, CVQWebHtmlControl::Factory());
    viewer.Start(QString());
    CVQMainWindow* window = viewer.MainWindow();
    window->move(0, 0);
    Settle(2500); // the welcome page with its logo
    bool ok = GrabWindow(window, out, QStringLiteral("viewer-welcome"));

    window->Execute(VQViewerCommand::Continue);
    ok = GrabWindow(window, out, QStringLiteral("viewer-projects")) && ok;
    ok = GrabMenu(window, out, QStringLiteral("viewer-projects-menu")) && ok;

    window->Execute(VQViewerCommand::OpenProject);
    ok = GrabWindow(window, out, QStringLiteral("viewer-contents")) && ok;

    window->Execute(VQViewerCommand::Browse);
    ok = WaitForPage(window) && ok;
    ok = GrabWindow(window, out, QStringLiteral("viewer-browser")) && ok;
    ok = GrabMenu(window, out, QStringLiteral("viewer-browser-menu")) && ok;

    window->Execute(VQViewerCommand::AddressBar);
    window->Execute(VQViewerCommand::TextLarger);
    window->Execute(VQViewerCommand::HidePictures);
    ok = WaitForPage(window) && ok;
    ok = GrabWindow(window, out, QStringLiteral("viewer-browser-no-pictures")) && ok;

    window->Execute(VQViewerCommand::About);
    ok = GrabWindow(window, out, QStringLiteral("viewer-about")) && ok;
    return ok ? 0 : 1;
}
