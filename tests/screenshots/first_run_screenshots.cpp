// Draws the dialogs of the first run as PNG files: "Choose the Language" and each page of the
// connection wizard: first_run_screenshots OUTPUT_FOLDER (run under a display, as
// scripts/screenshots does).
#include "core/net/dial_up.h"
#include "core/project/program_options.h"
#include "desktop/shell/dialogs/connection_wizard.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <cstdio>

namespace {

bool LanguageShot(const QString& folder) {
    CVQLanguageDlg dialog(false, "", nullptr);
    return Shot(&dialog, folder, QStringLiteral("first-run-language"));
}

// One picture a page, in the order a user meets them with a proxy chosen.
bool WizardShots(const QString& folder) {
    CVQProgramOptions options;
    options.connType = 0; // a network of its own: the proxy page follows
    options.useProxy = true;
    options.proxyAddress = "proxy.example.net";
    options.proxyPort = 8080;
    CVQRas ras(options);
    CVQConnectionWizard wizard(options, ras, nullptr);
    bool ok = Shot(&wizard, folder, QStringLiteral("first-run-wizard-1"));
    for (int page = 2; page <= 3; ++page) {
        wizard.next();
        ok = Shot(&wizard, folder, QStringLiteral("first-run-wizard-%1").arg(page)) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_run_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = LanguageShot(folder);
    ok = WizardShots(folder) && ok;
    return ok ? 0 : 1;
}
