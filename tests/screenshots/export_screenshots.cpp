// Draws the "Export Project" wizard page by page, the "Select Storage" list and the "AutoSync
// Settings" dialog as PNG files:
//   export_screenshots OUTPUT_FOLDER PROJECT_FILE DEVICE_FOLDER
// PROJECT_FILE is a downloaded copy; DEVICE_FOLDER stands for the handheld.
#include "desktop/project/doc.h"
#include "desktop/project/program_options.h"
#include "desktop/shell/export/autosync_dlg.h"
#include "desktop/shell/export/export_wizard.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

namespace {

using VQPage = CVQExportWizard::VQPage;

bool Shoot(QWidget* window, const QString& out, const QString& name) {
    window->show();
    Settle(300);
    return GrabWindow(window, out, name);
}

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
    if (!doc.Load(argv[2])) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    bool ok = true;
    CVQPrjSettings settings = *doc.Settings();
    settings.copyPrTo = 1;
    {
        CVQExportWizard wizard(doc, settings, CVQExportWizard::VQMode::kExport);
        ok &= Shoot(&wizard, out, "desktop-export-welcome");
        wizard.Next();
        ok &= Shoot(&wizard, out, "desktop-export-kind");
        wizard.Next();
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
        CVQExportWizard wizard(doc, settings, CVQExportWizard::VQMode::kExport);
        wizard.StartAtApp();
        ok &= Shoot(&wizard, out, "desktop-export-app");
    }
    {
        settings.copyPrTo = 2;
        settings.fileTypeMask = 1 | 2;
        settings.scaleLevel = 2;
        CVQAutoSyncDlg dialog(settings, options.deviceRoot);
        ok &= Shoot(&dialog, out, "desktop-autosync");
    }
    return ok ? 0 : 1;
}
