// "Export Project" as a ZIP archive.
#include "desktop/shell/export/export_commands.h"

#include "desktop/project/doc.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/dialogs/zip_export_dlg.h"
#include "desktop/shell/export/zip_export_job.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/ui_text.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

namespace {

constexpr int kZipKind = 4; // VQ_COPYPRTO of a ZIP archive
constexpr int kMessageMs = 10000;

// An archive name the user typed without a folder goes beside the project file.
QString BesideProject(const QString& path, const QString& projectPath) {
    if (QFileInfo(path).isAbsolute())
        return path;
    return QFileInfo(projectPath).absoluteDir().absoluteFilePath(path);
}

} // namespace

namespace vq {

void SetExportHandlers(CVQMainFrame& frame) {
    frame.Commands().SetHandler(VQCommand::kExport, [&frame] { ExportProjectToZip(frame); });
}

void ExportProjectToZip(CVQMainFrame& frame) {
    CVQProjectHost& host = frame.Host();
    CVQDoc* doc = host.Doc();
    if (!doc || host.DownloadRuns())
        return;
    // The archive holds the project as it is now: an unsaved project is saved first.
    if (doc->PathName().empty())
        frame.Commands().Trigger(VQCommand::kSaveAs);
    else if (doc->IsModified())
        host.Save();
    if (doc->PathName().empty())
        return;
    const QString project = QString::fromStdString(doc->PathName());

    CVQZipExport how = vq::ZipExportOf(*doc);
    if (doc->Settings()->copyPrTo != kZipKind)
        how.archivePath.clear(); // the name of another kind's destination
    const QFileInfo projectFile(project);
    const QString suggested =
        projectFile.absoluteDir().absoluteFilePath(projectFile.completeBaseName() + ".zip");
    CVQZipExportDlg dialog(how, suggested, &frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    how = dialog.Export();
    how.archivePath = BesideProject(QString::fromStdString(how.archivePath), project).toStdString();
    doc->EditSettings([&how](CVQPrjSettings& settings) {
        settings.copyPrTo = kZipKind;
        settings.copyPrDirName = how.archivePath;
        settings.copyPrZipPassword = how.password;
        settings.copyProject = how.copyProject ? 1 : 0;
        settings.copyDownload = how.copyDownloaded ? 1 : 0;
    });
    doc->SetModified();

    const QString archive = QString::fromStdString(how.archivePath);
    switch (CVQZipExportJob::Run(*doc, how, &frame)) {
    case CVQZipExportJob::VQResult::kWritten:
        frame.statusBar()->showMessage(vq::UiFormat(IDS_ZIP_EXPORT_DONE, archive), kMessageMs);
        break;
    case CVQZipExportJob::VQResult::kCancelled:
        frame.statusBar()->showMessage(vq::UiText(IDS_ZIP_EXPORT_CANCELLED), kMessageMs);
        break;
    case CVQZipExportJob::VQResult::kFailed:
        break; // the export said why
    }
}

} // namespace vq
