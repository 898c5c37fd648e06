// The first start's dialogs.
#include "desktop/shell/first_run/first_run.h"

#include "core/resources/data_folder.h"
#include "desktop/model/first_run_settings.h"
#include "desktop/shell/dialogs/connection_wizard.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "desktop/shell/frame.h"
#include "platform/user_dirs.h"

namespace {

// Language.ini beside the language files: the program's data folder's, else the per-user one's.
std::optional<std::string> FirstRunLanguage() {
    // The Language.ini under DataFolder is tried first; the one under ProgramDataFolder is read
    // only when the first read gives no name.
    if (auto named = vq::ReadLanguageIni(vq::DataFolder() + "/Language.ini"))
        return named;
    return vq::ReadLanguageIni(vq::ProgramDataFolder() + "/Language.ini");
}

} // namespace

namespace vq {

void RunFirstRunDialogs(CVQFrame& frame, CVQRas& ras) {
    QWidget* window = &frame.Window();
    // This is a copy: the changes below reach the program only through ApplyOptions.
    CVQProgramOptions options = frame.Options();
    if (const auto named = FirstRunLanguage()) {
        options.useLngFile = true;
        options.lngFile = *named;
        frame.ApplyOptions(options); // loads it, or says that it cannot
    }

    // The dialog starts from the copy, so a language named in Language.ini is already its choice.
    CVQLanguageDlg language(options.useLngFile, options.lngFile, window);
    // ApplyOptions runs only when the dialog is accepted and its choice differs, so accepting the
    // choice it started with reloads nothing.
    if (language.exec() == QDialog::Accepted &&
        (language.UseLngFile() != options.useLngFile || language.LngFile() != options.lngFile)) {
        options.useLngFile = language.UseLngFile();
        options.lngFile = language.LngFile();
        frame.ApplyOptions(options);
    }

    // A fresh copy is taken after the language step, so the system proxy fills only what the
    // wizard starts with and is kept only if the wizard is accepted.
    CVQProgramOptions connection = frame.Options();
    ApplySystemProxy(connection);
    CVQConnectionWizard wizard(connection, ras, window);
    if (wizard.exec() == QDialog::Accepted)
        frame.ApplyOptions(wizard.Options());
}

} // namespace vq
