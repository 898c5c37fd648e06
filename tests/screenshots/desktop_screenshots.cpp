// Draws the desktop program's main states as PNG files:
//   desktop_screenshots OUTPUT_FOLDER PROJECT_FILE SITE_ADDRESS
// PROJECT_FILE is a downloaded copy; SITE_ADDRESS a site served meanwhile, downloaded on screen
// (run under a display, as scripts/screenshots does).
#include "core/project/doc.h"
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "platform/registry.h"
#include "tests/screenshots/desktop_registry.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QDockWidget>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A project of the served site, saved in folder.
QString SiteProject(const QString& folder, const std::string& address) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& settings) {
        settings.startUrl = {address};
        settings.projectDir = folder.toStdString() + "/copy/";
        settings.title = "Lantern Valley Outfitters";
    });
    const std::string path = folder.toStdString() + "/outfitters.vqp";
    return doc.Save(path) ? QString::fromStdString(path) : QString();
}

// The Contents pane raised beside the browser, wide enough for its addresses, every branch open.
void ShowWholeTree(CVQMainFrame& frame) {
    QDockWidget* pane = frame.Pane(CVQMainFrame::VQPane::kContents);
    pane->raise();
    frame.resizeDocks({pane}, {380}, Qt::Horizontal);
    vq::ContentsPanel(frame)->ExpandAll();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: desktop_screenshots OUTPUT_FOLDER PROJECT_FILE SITE_ADDRESS\n");
        return 2;
    }
    UseIconTheme();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString copy = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir work;
    const std::string registryPath = PrepareDesktopRegistry(work.path());

    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    app.InitInstance({});
    CVQMainFrame* frame = app.MainFrame();
    Settle(1500);
    bool ok = GrabWindow(frame, out, QStringLiteral("desktop-empty"));

    ok = frame->OpenProject(copy) && ok;
    ShowWholeTree(*frame);
    Settle(3000);                           // the copy's first page in the browser
    vq::ContentsPanel(*frame)->ExpandAll(); // the branches filled meanwhile
    Settle(500);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-project")) && ok;

    const QString site = SiteProject(work.path(), argv[3]);
    ok = !site.isEmpty() && frame->OpenProject(site) && ok;
    // Slowed down so that it is caught running: the tree grows beside the figures.
    frame->Ribbon()->Categories()->setCurrentIndex(2); // "Download"
    frame->Ribbon()->SpeedSlider()->setValue(2);
    frame->Commands().Trigger(VQCommand::kStartNew);
    frame->Host().Doc()->Run().speedLevel = 3;
    frame->MainView()->setCurrentIndex(static_cast<int>(CVQMainFrame::VQTab::kDownloadInfo));
    ShowWholeTree(*frame);
    Settle(2000);
    vq::ContentsPanel(*frame)->ExpandAll();
    Settle(2000);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-download")) && ok;
    frame->Commands().Trigger(VQCommand::kStop);
    ok = SettleUntil([&] { return !frame->Host().DownloadRuns(); }, 20000) && ok;

    frame->UseRibbon(false);
    ok = frame->OpenProject(copy) && ok;
    frame->MainView()->setCurrentIndex(static_cast<int>(CVQMainFrame::VQTab::kBrowser));
    ShowWholeTree(*frame);
    Settle(3000);
    vq::ContentsPanel(*frame)->ExpandAll();
    Settle(500);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-classic")) && ok;

    CVQOptionsDlg options(app.Options(), app.Ras(), frame);
    options.show();
    Settle(500);
    ok = GrabWindow(&options, out, QStringLiteral("desktop-options")) && ok;
    options.ShowPage(CVQOptionsDlg::VQPage::kAdvanced);
    Settle(300);
    ok = GrabWindow(&options, out, QStringLiteral("desktop-options-advanced")) && ok;
    options.close();

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
