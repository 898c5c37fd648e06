// Draws the Projects pane and the "Schedule" dialog as PNG files:
//   projects_screenshots OUTPUT_FOLDER PROJECT_FILE
// PROJECT_FILE is a downloaded copy; the list around it and the schedule are made up here.
#include "core/project/doc.h"
#include "desktop/model/projects_list_file.h"
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/dialogs/schedule_dlg.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/panes/project_tree.h"
#include "desktop/shell/panes/projects_panel.h"
#include "platform/registry.h"
#include "tests/screenshots/desktop_registry.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <cstdio>

namespace {

// A list with folders and entries in each state the icons show.
void WriteList(const std::string& path, const std::string& copy, const std::string& folder) {
    // The root holds two expanded folders with three entries each, an empty Archive folder and one
    // entry at the top level; only the first entry points at the real copy, and the rest point at
    // paths under folder.
    CVQProjectsList list("All Projects");
    CVQProjectNode& shops = list.AddFolder(list.Root(), "Shops");
    shops.expanded = true;
    list.AddProject(shops, "Lantern Valley Outfitters", copy);
    list.AddProject(shops, "Harbour Books", folder + "/harbour.vqp", 1);
    list.AddProject(shops, "Corner Bakery", folder + "/bakery.vqp", 4);
    CVQProjectNode& docs = list.AddFolder(list.Root(), "Documentation");
    docs.expanded = true;
    list.AddProject(docs, "Library Manual", folder + "/manual.vqp", 2);
    list.AddProject(docs, "Old Wiki", folder + "/wiki.vqp", 3);
    list.AddProject(docs, "Release Notes", folder + "/notes.vqp", 5);
    list.AddFolder(list.Root(), "Archive");
    list.AddProject(list.Root(), "Weather Station", folder + "/weather.vqp", 6);
    vq::SaveProjectsList(path, list);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: projects_screenshots OUTPUT_FOLDER PROJECT_FILE\n");
        return 2;
    }
    UseIconTheme();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString copy = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir work;
    const std::string registryPath =
        PrepareDesktopRegistry(work.path(), [&](CVQRegistry& registry) {
            // ProjectQuant 3 matches the three numbered entries below, whose key suffixes run from
            // 01 to 03.
            registry.WriteInt("Schedule", "ProjectQuant", 3);
            registry.WriteString("Schedule", "FieName01", copy.toStdString());
            // The value is 2 + 5 · 65536 = 327682.
            registry.WriteInt("Schedule", "Data01", 2 | 5 << 16); // weekly on Friday
            // Puts 30 in the second byte and 2 in the third: 30 << 8 | 2 << 16 is 7680 + 131072 =
            // 138752.
            registry.WriteInt("Schedule", "Time01", 30 << 8 | 2 << 16);
            registry.WriteInt("Schedule", "Other01", 1 << 8);
            registry.WriteString("Schedule", "FieName02",
                                 work.path().toStdString() + "/harbour.vqp");
            registry.WriteInt("Schedule", "Data02", 6);
            registry.WriteString("Schedule", "FieName03",
                                 work.path().toStdString() + "/manual.vqp");
            registry.WriteInt("Schedule", "Data03", 3 | 14 << 8);
        });
    // Written before InitInstance, so the list file is on disk when the program starts.
    WriteList(vq::ProjectsListPath(), copy.toStdString(), work.path().toStdString());

    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    app.InitInstance({});
    CVQMainFrame* frame = app.MainFrame();
    bool ok = frame->OpenProject(copy);
    // The Projects pane is raised so that it, and not the contents, is in front for the picture.
    frame->Pane(CVQMainFrame::VQPane::kProjects)->raise();
    Settle(3000);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-projects")) && ok;

    // lastDir starts empty and is passed to the dialog together with app.Schedule() and the copy's
    // path.
    std::string lastDir;
    CVQScheduleDlg dialog(app.Schedule(), lastDir, copy, frame);
    dialog.show();
    Settle(500);
    ok = GrabWindow(&dialog, out, QStringLiteral("desktop-schedule")) && ok;
    dialog.close();

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
