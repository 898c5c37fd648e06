// "Export Project" through the export wizard.
#include "desktop/shell/export/export_commands.h"

#include "core/export/export_request.h"
#include "core/project/doc.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/export/autosync_dlg.h"
#include "desktop/shell/export/export_job_runner.h"
#include "desktop/shell/export/export_wizard.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ui_text.h"
#include "platform/device_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

namespace {

constexpr int kMessageMs = 10000;

// A folder or archive name the user typed without a folder goes beside the project file.
std::string BesideProject(const std::string& path, const QString& projectPath) {
    const QString name = QString::fromStdString(path);
    if (QFileInfo(name).isAbsolute())
        return path;
    return QFileInfo(projectPath).absoluteDir().absoluteFilePath(name).toStdString();
}

void ShowResult(CVQFrame& frame, CVQExportJobRunner::VQResult result, int kind,
                const std::string& destination, const std::string& failure) {
    const bool zip = kind == kExportToZip;
    switch (result) {
    case CVQExportJobRunner::VQResult::kDone:
        frame.ShowStatus(vq::UiFormat(zip ? IDS_ZIP_EXPORT_DONE : IDS_EXPW_DONE,
                                      QString::fromStdString(destination)),
                         kMessageMs);
        break;
    case CVQExportJobRunner::VQResult::kCancelled:
        frame.ShowStatus(vq::UiText(zip ? IDS_ZIP_EXPORT_CANCELLED : IDS_EXPW_CANCELLED),
                         kMessageMs);
        break;
    case CVQExportJobRunner::VQResult::kFailed: {
        // The export said why in its message; the status bar keeps it in one line.
        const QString why = QString::fromStdString(failure).simplified();
        frame.ShowStatus(why.isEmpty() ? vq::UiText(IDS_EXPW_FAILED)
                                       : vq::UiFormat(IDS_EXPW_FAILED_WHY, why),
                         kMessageMs);
        break;
    }
    }
}

// The device's folder chosen in the wizard becomes the option "DeviceRoot" unless it is the one
// the option or the environment names already, so that the next export and AutoSync find it.
void RememberDeviceRoot(CVQFrame& frame, const std::string& chosen) {
    if (chosen.empty())
        return;
    CVQProgramOptions& options = frame.Options();
    const std::optional<CVQDeviceFolder> known = CVQDeviceFolder::Find(options.deviceRoot);
    if (!known || known->Root() != CVQDeviceFolder(chosen).Root())
        options.deviceRoot = chosen;
}

} // namespace

namespace vq {

void SetExportHandlers(CVQFrame& frame) {
    frame.Commands().SetHandler(VQCommand::kExport, [&frame] { ExportProject(frame); });
    frame.Commands().SetHandler(VQCommand::kCopyToPhone, [&frame] { ExportProject(frame, true); });
}

void ExportProject(CVQFrame& frame, bool atApp) {
    CVQProjectHost& host = frame.Host();
    CVQDoc* doc = host.Doc();
    if (!doc || host.DownloadRuns())
        return;
    // The export takes the project as it is now: an unsaved project is saved first.
    if (doc->PathName().empty())
        frame.Commands().Trigger(VQCommand::kSaveAs);
    else if (doc->IsModified())
        host.Save();
    if (doc->PathName().empty())
        return;
    const QString project = QString::fromStdString(doc->PathName());

    const CVQPrjSettings before = *doc->Settings();
    CVQExportWizard wizard(*doc, before, CVQExportWizard::VQMode::kExport, &frame.Window());
    if (atApp)
        wizard.StartAtApp();
    if (wizard.exec() != QDialog::Accepted)
        return;
    CVQPrjSettings chosen = wizard.Settings();
    RememberDeviceRoot(frame, wizard.DeviceRoot());
    if (chosen.copyPrTo == kExportToFolder || chosen.copyPrTo == kExportToZip)
        chosen.copyPrDirName = BesideProject(chosen.copyPrDirName, project);
    // The wizard edited a copy of the whole record while nothing else could change it.
    doc->EditSettings([&chosen](CVQPrjSettings& settings) { settings = chosen; });
    doc->SetModified();
    host.Save();

    CVQExportRequest request = vq::ExportRequestOf(*doc);
    // Pages shrunk by another factor before are copied again whatever their time stamps.
    request.previousReduceFactor = before.prevScaleLevel;
    std::string failure;
    const CVQExportJobRunner::VQResult result =
        CVQExportJobRunner::Run(*doc, request, &frame.Window(), &failure);
    const std::string shown =
        request.kind == kExportToApp ? request.appAddress : vq::WrittenFolder(request);
    ShowResult(frame, result, request.kind, shown, failure);
}

bool EditExportSettings(QWidget* parent, CVQDoc* doc, std::string& deviceRoot, bool autoSync,
                        CVQPrjSettings& settings) {
    if (autoSync) {
        CVQAutoSyncDlg dialog(settings, deviceRoot, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        settings = dialog.Settings();
        return true;
    }
    if (!doc)
        return false;
    CVQExportWizard wizard(*doc, settings, CVQExportWizard::VQMode::kSaveOnly, parent);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    settings = wizard.Settings();
    if (!wizard.DeviceRoot().empty())
        deviceRoot = wizard.DeviceRoot();
    return true;
}

} // namespace vq
