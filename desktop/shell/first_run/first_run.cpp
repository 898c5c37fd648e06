// The first start's dialogs.
#include "desktop/shell/first_run/first_run.h"

#include "desktop/resources/data_folder.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/app.h"
#include "desktop/shell/dialogs/connection_wizard.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "desktop/shell/first_run/first_run_settings.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QFileInfo>

namespace {

// The language files live in the data folder; a chosen one that is not there leaves the built-in
// texts in use, and says so.
void CheckLanguageFile(const CVQProgramOptions& options, QWidget* parent) {
    if (!options.useLngFile || options.lngFile.empty())
        return;
    const QString path = QString::fromStdString(vq::DataFolder() + "/" + options.lngFile);
    if (!QFileInfo(path).isFile())
        vq::MessageBox(parent, vq::UiFormat(IDS_CANNOT_OPEN_FILE, path), QMessageBox::Critical);
}

} // namespace

namespace vq {

void RunFirstRunDialogs(CVQApp& app) {
    QWidget* window = app.MainFrame();
    CVQProgramOptions options = app.Options();
    if (const auto named = ReadLanguageIni(DataFolder() + "/Language.ini")) {
        options.useLngFile = true;
        options.lngFile = *named;
        CheckLanguageFile(options, window);
        app.ApplyOptions(options);
    }

    CVQLanguageDlg language(options.useLngFile, options.lngFile, window);
    if (language.exec() == QDialog::Accepted &&
        (language.UseLngFile() != options.useLngFile || language.LngFile() != options.lngFile)) {
        options.useLngFile = language.UseLngFile();
        options.lngFile = language.LngFile();
        CheckLanguageFile(options, window);
        app.ApplyOptions(options);
    }

    CVQProgramOptions connection = app.Options();
    ApplySystemProxy(connection);
    CVQConnectionWizard wizard(connection, app.Ras(), window);
    if (wizard.exec() == QDialog::Accepted)
        app.ApplyOptions(wizard.Options());
}

} // namespace vq
