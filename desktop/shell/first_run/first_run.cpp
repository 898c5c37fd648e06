// The first start's dialogs.
#include "desktop/shell/first_run/first_run.h"

#include "desktop/resources/data_folder.h"
#include "desktop/shell/app.h"
#include "desktop/shell/dialogs/connection_wizard.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "desktop/shell/first_run/first_run_settings.h"
#include "desktop/shell/main_frame.h"
#include "platform/user_dirs.h"

namespace {

// Language.ini beside the language files: the program's data folder's, else the per-user one's.
std::optional<std::string> FirstRunLanguage() {
    if (auto named = vq::ReadLanguageIni(vq::DataFolder() + "/Language.ini"))
        return named;
    return vq::ReadLanguageIni(vq::ProgramDataFolder() + "/Language.ini");
}

} // namespace

namespace vq {

void RunFirstRunDialogs(CVQApp& app) {
    QWidget* window = app.MainFrame();
    CVQProgramOptions options = app.Options();
    if (const auto named = FirstRunLanguage()) {
        options.useLngFile = true;
        options.lngFile = *named;
        app.ApplyOptions(options); // loads it, or says that it cannot
    }

    CVQLanguageDlg language(options.useLngFile, options.lngFile, window);
    if (language.exec() == QDialog::Accepted &&
        (language.UseLngFile() != options.useLngFile || language.LngFile() != options.lngFile)) {
        options.useLngFile = language.UseLngFile();
        options.lngFile = language.LngFile();
        app.ApplyOptions(options);
    }

    CVQProgramOptions connection = app.Options();
    ApplySystemProxy(connection);
    CVQConnectionWizard wizard(connection, app.Ras(), window);
    if (wizard.exec() == QDialog::Accepted)
        app.ApplyOptions(wizard.Options());
}

} // namespace vq
