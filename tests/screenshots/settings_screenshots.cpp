// Draws every page of the project settings dialog, the "URL Filter" dialog and every page of
// the new-project wizard as PNG files: settings_screenshots OUTPUT_FOLDER
// (run under a display, as scripts/screenshots does).
#include "core/project/program_options.h"
#include "desktop/shell/settings/project_settings_dlg.h"
#include "desktop/shell/settings/project_wizard.h"
#include "desktop/shell/settings/url_filter_dlg.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>

namespace {

// Starts from Reset's defaults, then sets a title, start address, folder, three URL filter rules
// and privacy fields, so the dialog's pages show filled-in values.
CVQPrjSettings DemoSettings(const CVQProgramOptions& options) {
    CVQPrjSettings settings;
    settings.Reset(options, "/home/user/Documents");
    settings.title = "Lantern Valley Outfitters";
    settings.startUrl = {"http://www.lanternvalley.example/"};
    settings.projectDir = "/home/user/Documents/My Downloads/Lantern Valley Outfitters/";
    settings.limDs = 1;
    settings.urlFilter = {{0, 15, "ads.*", "", ""},
                          {1, 1, "www.lanternvalley.example", "catalog", "*.htm"},
                          {0, 15, "", "cgi-bin", ""}};
    settings.encryptProjectFiles = 1;
    settings.privacyPassword = "secret";
    return settings;
}

bool SettingsShots(const QString& folder, CVQProgramOptions& options) {
    using Page = CVQPrjSettingsDlg::VQPage;
    using Tab = CVQPrjSettingsDlg::VQAdvancedTab;
    // One dialog serves all the shots; ShowPage and ShowAdvancedTab switch it between pages, and
    // Shot moves and raises it again each time.
    CVQPrjSettingsDlg dialog(DemoSettings(options), options);
    bool ok = true;
    const std::pair<Page, const char*> pages[] = {{Page::kGeneral, "settings-general"},
                                                  {Page::kDownload, "settings-download"},
                                                  {Page::kContentsTree, "settings-tree"},
                                                  {Page::kReport, "settings-report"}};
    // A failed shot is recorded in ok, but the remaining pages are still taken.
    for (const auto& [page, name] : pages) {
        dialog.ShowPage(page);
        ok = Shot(&dialog, folder, QString::fromLatin1(name)) && ok;
    }
    const std::pair<Tab, const char*> tabs[] = {{Tab::kDownload, "settings-advanced"},
                                                {Tab::kFileFilters, "settings-file-filters"},
                                                {Tab::kUrlFilters, "settings-url-filters"},
                                                {Tab::kLinks, "settings-links"},
                                                {Tab::kPrivacy, "settings-privacy"}};
    for (const auto& [tab, name] : tabs) {
        dialog.ShowAdvancedTab(tab);
        ok = Shot(&dialog, folder, QString::fromLatin1(name)) && ok;
    }
    // Built on an empty address; the address is then typed into the URL field and passed to
    // SplitUrl before the shot.
    CVQUrlFilterDlg filter(CVQUrl{});
    filter.UrlField()->setText(
        QStringLiteral("http://www.lanternvalley.example/catalog/tents.htm"));
    filter.SplitUrl(filter.UrlField()->text());
    ok = Shot(&filter, folder, QStringLiteral("url-filter")) && ok;
    return ok;
}

// Moves the wizard forward with Next, filling in the fields each page needs. The picture names
// carry the page number, so the import page (4) is taken before the address page (3).
bool WizardShots(const QString& folder, CVQProgramOptions& options) {
    CVQPrjSettings settings;
    // A fresh settings object reset from options, not DemoSettings, so the wizard starts from
    // defaults.
    settings.Reset(options, "/home/user/Documents");
    CVQPrjWiz wizard(settings, options, QStringLiteral("http://www.lanternvalley.example/"));
    bool ok = Shot(&wizard, folder, QStringLiteral("wizard-0-welcome"));
    wizard.Next();
    wizard.findChild<QLineEdit*>(QStringLiteral("VQ_TITLE"))->setText("Lantern Valley Outfitters");
    ok = Shot(&wizard, folder, QStringLiteral("wizard-1-title")) && ok;
    wizard.Next();
    ok = Shot(&wizard, folder, QStringLiteral("wizard-2-address")) && ok;
    // The import page, then back to the address typed.
    wizard.PageWidget(VQWizPage::kAddressMethod)
        ->findChildren<QRadioButton*>()
        .at(1)
        ->setChecked(true);
    wizard.Next();
    ok = Shot(&wizard, folder, QStringLiteral("wizard-4-import")) && ok;
    wizard.Back();
    wizard.PageWidget(VQWizPage::kAddressMethod)
        ->findChildren<QRadioButton*>()
        .at(0)
        ->setChecked(true);
    wizard.Next();
    wizard.findChild<QLineEdit*>(QStringLiteral("VQ_START_URL"))
        ->setText("http://www.lanternvalley.example/");
    ok = Shot(&wizard, folder, QStringLiteral("wizard-3-url")) && ok;
    wizard.Next();
    ok = Shot(&wizard, folder, QStringLiteral("wizard-5-authentication")) && ok;
    wizard.Next();
    ok = Shot(&wizard, folder, QStringLiteral("wizard-6-directory")) && ok;
    wizard.Next();
    // The second option on the options page is chosen before the shot, and the following Next
    // leads to the page taken as wizard-8-custom.
    wizard.PageWidget(VQWizPage::kOptions)->findChildren<QRadioButton*>().at(1)->setChecked(true);
    ok = Shot(&wizard, folder, QStringLiteral("wizard-7-options")) && ok;
    wizard.Next();
    ok = Shot(&wizard, folder, QStringLiteral("wizard-8-custom")) && ok;
    wizard.Next();
    ok = Shot(&wizard, folder, QStringLiteral("wizard-9-finish")) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_screenshots OUTPUT_FOLDER ICON\n");
        return 2;
    }
    // The window icon from argv[2] becomes the default for every dialog shown afterwards.
    QApplication::setWindowIcon(QIcon(QString::fromLocal8Bit(argv[2])));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    CVQProgramOptions options;
    // The same options object goes to both groups of shots.
    options.lastFilesDir = "/home/user/Documents/My Downloads";
    // && skips WizardShots once SettingsShots fails, so a failed settings shot leaves no wizard
    // pictures.
    const bool ok = SettingsShots(folder, options) && WizardShots(folder, options);
    return ok ? 0 : 1;
}
