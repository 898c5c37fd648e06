// Draws the desktop program switched to German while it runs, with its classic menus and the
// Options dialog opened afterwards, as PNG files:
//   language_screenshots OUTPUT_FOLDER PROJECT_FILE [LANGUAGE_FILE]
// PROJECT_FILE is a downloaded copy; LANGUAGE_FILE (default: the data folder's german.wlg) is put
// into the per-user data folder and chosen from the "Language" menu.
#include "desktop/model/language_list.h"
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/main_frame.h"
#include "platform/registry.h"
#include "platform/user_dirs.h"
#include "tests/screenshots/desktop_registry.h"
#include "tests/screenshots/screen_grab.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Chooses the language shown as name from the window's "Language" menu.
bool Choose(CVQMainFrame& frame, const QString& name) {
    for (QAction* item : frame.Commands().Action(VQCommand::kLanguage)->menu()->actions()) {
        if (item->text() == name) {
            item->trigger();
            Settle(300);
            return true;
        }
    }
    std::fprintf(stderr, "no language %s in the menu\n", qPrintable(name));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: language_screenshots OUTPUT_FOLDER PROJECT_FILE "
                             "[LANGUAGE_FILE]\n");
        return 2;
    }
    UseIconTheme();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString copy = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir work;
    const std::string registryPath = PrepareDesktopRegistry(work.path());
    QString language = QStringLiteral("German");
    if (argc == 4) {
        const QString file = QString::fromLocal8Bit(argv[3]);
        const QString folder = QString::fromStdString(vq::ProgramDataFolder());
        QDir().mkpath(folder);
        const QString name = QStringLiteral("preview-") + QFileInfo(file).fileName();
        QFile::copy(file, folder + QLatin1Char('/') + name);
        language = QString::fromStdString(vq::LanguageDisplayName(name.toStdString()));
    }

    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    app.InitInstance({});
    CVQMainFrame* frame = app.MainFrame();
    bool ok = frame->OpenProject(copy);
    frame->Pane(CVQMainFrame::VQPane::kContents)->raise();
    Settle(2000);
    ok = Choose(*frame, language) && ok;
    Settle(2000);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-german")) && ok;

    frame->UseRibbon(false);
    Settle(500);
    if (QMenuBar* bar = frame->findChild<QMenuBar*>()) {
        // The "Project" menu open, as the longest labels are there.
        bar->setActiveAction(bar->actions().value(2));
        Settle(500);
    }
    ok = GrabWindow(frame, out, QStringLiteral("desktop-german-classic")) && ok;
    if (QMenuBar* bar = frame->findChild<QMenuBar*>())
        bar->setActiveAction(nullptr);

    CVQOptionsDlg options(app.Options(), app.Ras(), frame);
    options.show();
    Settle(500);
    ok = GrabWindow(&options, out, QStringLiteral("desktop-german-options")) && ok;
    options.ShowPage(CVQOptionsDlg::VQPage::kLanguage);
    Settle(300);
    ok = GrabWindow(&options, out, QStringLiteral("desktop-german-options-language")) && ok;
    options.ShowPage(CVQOptionsDlg::VQPage::kAdvanced);
    Settle(300);
    ok = GrabWindow(&options, out, QStringLiteral("desktop-german-options-advanced")) && ok;
    options.close();

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
