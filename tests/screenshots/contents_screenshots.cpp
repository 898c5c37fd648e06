// Draws the Contents pane and the Download Info tab as PNG files:
//   contents_screenshots OUTPUT_FOLDER PROJECT_FILE SITE_ADDRESS
// PROJECT_FILE is a downloaded copy; SITE_ADDRESS a site served meanwhile, downloaded on screen
// (run under a display, as scripts/screenshots does).
#include "core/engine/conversion_pass.h"
#include "core/project/doc.h"
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/contents/contents_panel.h"
#include "desktop/shell/contents/contents_views.h"
#include "desktop/shell/contents/find_dlg.h"
#include "desktop/shell/contents/node_properties_dlg.h"
#include "desktop/shell/dialogs/convert_scope_dlg.h"
#include "desktop/shell/main_frame.h"
#include "platform/registry.h"
#include "tests/screenshots/desktop_registry.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QDockWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>

namespace {

// Builds and saves a new project that downloads address into folder/copy/ with three threads,
// stored as folder/outfitters.vqp. An empty result means the save failed, which main counts as a
// failure.
QString SiteProject(const QString& folder, const std::string& address) {
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.NewProject();
    doc.EditSettings([&](CVQPrjSettings& settings) {
        settings.startUrl = {address};
        settings.projectDir = folder.toStdString() + "/copy/";
        settings.title = "Lantern Valley Outfitters";
        settings.threads = 3;
    });
    const std::string path = folder.toStdString() + "/outfitters.vqp";
    return doc.Save(path) ? QString::fromStdString(path) : QString();
}

// The node of the copy's first page below the root's first page, for the properties.
std::uint32_t SomePage(CVQDoc& doc) {
    // Holds the tree lock while following node links, since the tree can grow while the program
    // runs. Gives 0 when the root has no child or that child has none.
    std::lock_guard lock(doc.TreeLock());
    const CVQDocNode* start = doc.Tree().Root()->firstChild;
    const CVQDocNode* child = start ? start->firstChild.load() : nullptr;
    return child ? child->id.load() : 0;
}

// Only the roles set here change; the rest keep a new QPalette's defaults.
QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xa8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

} // namespace

// Returns 2 on wrong arguments and 1 if any step or picture failed. Each grab is written first in
// "GrabWindow(...) && ok", so it still runs after an earlier failure.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: contents_screenshots OUTPUT_FOLDER PROJECT_FILE SITE_ADDRESS\n");
        return 2;
    }
    UseIconTheme();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString copy = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir work;
    // The registry must be written before CVQApp is made from its path; UseRibbonUI is 0 so the
    // window starts without the ribbon.
    const std::string registryPath =
        PrepareDesktopRegistry(work.path(), [&](CVQRegistry& registry) {
            registry.WriteInt("Options", "UseRibbonUI", 0);
        });

    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    app.InitInstance({});
    CVQMainFrame* frame = app.MainFrame();
    CVQContentsPanel* panel = vq::ContentsPanel(*frame);
    // A failed open is remembered, but the pictures are still taken.
    bool ok = frame->OpenProject(copy);
    frame->Pane(CVQMainFrame::VQPane::kContents)->raise();
    frame->resizeDocks({frame->Pane(CVQMainFrame::VQPane::kContents)}, {420}, Qt::Horizontal);
    panel->ExpandAll();
    CVQDoc& doc = *frame->Host().Doc();
    panel->SelectNode(SomePage(doc));
    // Gives the browser and the tree time to fill before the grab.
    Settle(3000);
    ok = GrabWindow(frame, out, QStringLiteral("contents-structure")) && ok;

    // Switches the pane to its other view for contents-map and back afterwards, so later pictures
    // show the structure again.
    panel->ShowStructure(false);
    panel->ExpandAll();
    Settle(800);
    ok = GrabWindow(frame, out, QStringLiteral("contents-map")) && ok;
    panel->ShowStructure(true);

    {
        // Each dialog lives in its own block, so it is gone before the next picture.
        CVQNodePropertiesDlg properties(doc, {SomePage(doc)}, std::nullopt, frame);
        properties.show();
        Settle(500);
        ok = GrabWindow(&properties, out, QStringLiteral("contents-properties")) && ok;
        std::uint32_t root = 0;
        {
            // Reads the root's id under the lock and releases the lock before the dialog, which
            // takes the document, is made.
            std::lock_guard lock(doc.TreeLock());
            root = doc.Tree().Root()->id;
        }
        CVQNodePropertiesDlg website(doc, {root}, std::nullopt, frame);
        website.show();
        Settle(500);
        ok = GrabWindow(&website, out, QStringLiteral("contents-website-properties")) && ok;
    }
    {
        CVQFindDlg find(app.Options().findList, frame);
        find.SetText(QStringLiteral("tent"));
        find.show();
        Settle(500);
        ok = GrabWindow(&find, out, QStringLiteral("contents-find")) && ok;
    }
    {
        CVQConvertScopeDlg scope(kConvertNewFiles, frame);
        scope.show();
        Settle(500);
        ok = GrabWindow(&scope, out, QStringLiteral("contents-convert-scope")) && ok;
    }

    // The pictures on a dark palette.
    QApplication::setPalette(DarkPalette());
    Settle(800);
    ok = GrabWindow(frame->Pane(CVQMainFrame::VQPane::kContents), out,
                    QStringLiteral("contents-dark")) &&
         ok;
    // Back to the style's palette, so nothing after this is dark.
    QApplication::setPalette(QApplication::style()->standardPalette());
    // Clears the modified mark before another project is opened in this window.
    doc.SetModified(false);

    // A download on screen, slowed down so that it is caught running.
    const QString site = SiteProject(work.path(), argv[3]);
    // OpenProject is not tried when the project could not be saved.
    ok = !site.isEmpty() && frame->OpenProject(site) && ok;
    frame->Commands().Trigger(VQCommand::kStartNew);
    // The speed is set on the run that kStartNew just began.
    frame->Host().Doc()->Run().speedLevel = 3;
    frame->MainView()->setCurrentIndex(static_cast<int>(CVQMainFrame::VQTab::kDownloadInfo));
    Settle(2500);
    panel->ExpandAll(); // the tree grows beside the figures
    Settle(2000);
    ok = GrabWindow(frame, out, QStringLiteral("download-info")) && ok;
    frame->Commands().Trigger(VQCommand::kStop);
    // Waits up to 20000 ms for the stopped download to end before the window closes; a download
    // still running counts as a failure.
    ok = SettleUntil([&] { return !frame->Host().DownloadRuns(); }, 20000) && ok;

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
