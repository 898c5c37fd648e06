// Draws the "Go To" dialog with its ">>" button, the "Import" dialog on the browsers of $HOME
// with a bookmark chosen and while it reads, and the "New Version" dialog as PNG files:
// import_screenshots OUTPUT_FOLDER (run under a display, as scripts/screenshots does).
#include "desktop/shell/dialogs/go_to_dlg.h"
#include "desktop/shell/import/import_dlg.h"
#include "desktop/shell/version/new_version_dlg.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool GoToShot(const QString& folder) {
    CVQGoToDlg dialog(nullptr);
    dialog.findChild<QLineEdit*>()->setText(QStringLiteral("http://www.lanternvalley.example/"));
    return Shot(&dialog, folder, QStringLiteral("go-to"));
}

bool ImportShot(const QString& folder) {
    const CVQBkmResult result = CVQBkmark::ReadBrowsers(vq::ImportHome().toStdString());
    if (result.root.children.empty()) {
        std::fprintf(stderr, "no browser profile in %s\n", qPrintable(vq::ImportHome()));
        return false;
    }
    CVQImportDlg dialog(VQBkmSource::kBrowsers, result.root, nullptr);
    auto* tree = dialog.findChild<QTreeWidget*>();
    const QList<QTreeWidgetItem*> links = tree->findItems(
        QStringLiteral("Lantern Valley Outfitters"), Qt::MatchRecursive | Qt::MatchStartsWith);
    if (!links.isEmpty())
        tree->setCurrentItem(links.front());
    return Shot(&dialog, folder, QStringLiteral("import-bookmarks"));
}

// The dialog while a slow source is read (a large places database).
bool ImportReadingShot(const QString& folder) {
    CVQImportDlg dialog(
        VQBkmSource::kBrowsers,
        [] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return CVQBkmResult();
        },
        nullptr);
    return Shot(&dialog, folder, QStringLiteral("import-bookmarks-reading"));
}

bool NewVersionShot(const QString& folder) {
    CVQVersionInfo info;
    info.version = "5.1";
    info.features = "Bookmarks imported from Firefox, Chromium and Google Chrome.\n"
                    "A dark theme.\nFaster updates of large sites.";
    CVQNewVersionDlg dialog(info, nullptr);
    return Shot(&dialog, folder, QStringLiteral("new-version"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: import_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = GoToShot(folder);
    ok = ImportShot(folder) && ok;
    ok = ImportReadingShot(folder) && ok;
    ok = NewVersionShot(folder) && ok;
    return ok ? 0 : 1;
}
