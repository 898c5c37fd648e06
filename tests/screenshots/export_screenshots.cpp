// Draws the "Export Project" wizard page by page, the "Select Storage" list and the "AutoSync
// Settings" dialog as PNG files, the card page also with no card known:
//   export_screenshots OUTPUT_FOLDER PROJECT_FILE DEVICE_FOLDER
// PROJECT_FILE is a downloaded copy; DEVICE_FOLDER stands for the handheld.
#include "core/project/doc.h"
#include "core/project/program_options.h"
#include "desktop/shell/export/autosync_dlg.h"
#include "desktop/shell/export/export_wizard.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using VQPage = CVQExportWizard::VQPage;

// Shows the window and lets 300 ms of events pass so it is drawn, then returns GrabWindow's
// result.
bool Shoot(QWidget* window, const QString& out, const QString& name) {
    window->show();
    Settle(300);
    return GrabWindow(window, out, name);
}

// Next, and the check it starts (a drive, the app) answered.
void NextAndSettle(CVQExportWizard& wizard) {
    // Next may start a check; the wait ends when Busy is false or after 10000 ms. A timeout is not
    // counted as a failure.
    wizard.Next();
    SettleUntil([&] { return !wizard.Busy(); }, 10000);
}

// An address that takes the connection and never answers: the app page while it checks.
std::string SilentAddress(int& socket) {
    // Binds a loopback socket to port 0 so the system picks a free port, listens without ever
    // accepting, and reads the chosen port back with getsockname. Connections wait in the backlog
    // and never get a reply. Any failed step gives an empty string; the caller closes the socket.
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket, 4) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
}

// Mnemonic ampersands are removed before comparing, and every matching button is clicked, not just
// the first.
void Click(QWidget* parent, const QString& text) {
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
        if (button->text().remove('&') == text)
            button->click();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: export_screenshots OUTPUT_FOLDER PROJECT_FILE DEVICE_FOLDER\n");
        return 2;
    }
    UseIconTheme();
    const QString out = QString::fromLocal8Bit(argv[1]);
    CVQProgramOptions options;
    options.deviceRoot = argv[3];
    CVQDoc doc(options);
    // Exits with 1 before any window opens when the copy cannot be loaded.
    if (!doc.Load(argv[2])) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    bool ok = true;
    // The wizards work on this copy of the project's settings. Each block changes a few fields,
    // and the changes carry over to later blocks.
    CVQPrjSettings settings = *doc.Settings();
    settings.copyPrTo = 1;
    {
        CVQExportWizard wizard(doc, settings, CVQExportWizard::VQMode::kExport);
        // &= runs Shoot every time, even after a failure.
        ok &= Shoot(&wizard, out, "desktop-export-welcome");
        wizard.Next();
        ok &= Shoot(&wizard, out, "desktop-export-kind");
        NextAndSettle(wizard);
        Click(&wizard, "Copy SELECTED file types");
        ok &= Shoot(&wizard, out, "desktop-export-device");
        // "Select Storage" over the device page, answered once it is drawn.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* list = qobject_cast<QInputDialog*>(top)) {
                    ok &= Shoot(list, out, "desktop-export-storage");
                    list->reject();
                }
        });
        for (QPushButton* button : wizard.findChildren<QPushButton*>())
            if (button->text() == QLatin1String("...") && button->isVisible())
                button->click();
        wizard.Next();
        Click(&wizard, "Reduce all pages size");
        ok &= Shoot(&wizard, out, "desktop-export-advanced");
        wizard.Next();
        ok &= Shoot(&wizard, out, "desktop-export-finish");
    }
    {
        // The card page with no card known: the kind page's "Please connect ..." answered OK.
        settings.copyPrTo = 2;
        settings.copyPrDirName.clear();
        settings.readerDrive = 0;
        CVQExportWizard wizard(doc, settings, CVQExportWizard::VQMode::kExport);
        wizard.show();
        wizard.Next();
        Click(&wizard, "Copy files to Card Reader (for mobile device)");
        // Clicks OK on any modal message box every 50 ms while the wizard checks, and stops once
        // the wait is over.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Ok)->click();
        });
        answer.start(50);
        NextAndSettle(wizard);
        answer.stop();
        ok &= Shoot(&wizard, out, "desktop-export-card");
    }
    // Save-only wizards for kinds 4 and 3, each shown two pages on; only kind 3 also goes on to
    // its finish page.
    for (const auto& [kind, name] :
         {std::pair{4, "desktop-export-zip"}, {3, "desktop-export-folder"}}) {
        settings.copyPrTo = kind;
        CVQExportWizard wizard(doc, settings, CVQExportWizard::VQMode::kSaveOnly);
        wizard.Next();
        wizard.Next();
        ok &= Shoot(&wizard, out, name);
        if (kind == 3) {
            wizard.Next();
            ok &= Shoot(&wizard, out, "desktop-export-finish-save");
        }
    }
    {
        // Uses the settings as the loop left them, with copyPrTo 3.
        CVQExportWizard wizard(doc, settings, CVQExportWizard::VQMode::kExport);
        wizard.StartAtApp();
        ok &= Shoot(&wizard, out, "desktop-export-app");
        int silent = -1;
        wizard.findChild<QLineEdit*>("appAddress")
            ->setText(QString::fromStdString(SilentAddress(silent)));
        wizard.Next();
        // Busy must still be true, since the silent address never answers; && skips the picture
        // otherwise.
        ok &= wizard.Busy() && Shoot(&wizard, out, "desktop-export-app-checking");
        // The wizard is rejected first, so the socket stays open for as long as the wizard still
        // waits on it.
        wizard.reject();
        ::close(silent);
    }
    {
        settings.copyPrTo = 2;
        settings.fileTypeMask = 1 | 2;
        settings.scaleLevel = 2;
        CVQAutoSyncDlg dialog(settings, options.deviceRoot);
        ok &= Shoot(&dialog, out, "desktop-autosync");
    }
    // Returns 0 only if every picture was taken.
    return ok ? 0 : 1;
}
