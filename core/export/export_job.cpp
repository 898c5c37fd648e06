// Choosing the job for the export kind.
#include "core/export/export_job.h"

#include "core/export/app_upload.h"
#include "core/export/export_steps.h"
#include "core/export/folder_copy.h"
#include "core/export/handheld_copy.h"
#include "core/export/zip_export.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"

bool CVQExportJob::Run(CVQDoc& doc, const CVQExportRequest& request, CVQExportProgress* progress) {
    switch (request.kind) {
    // Device and card share the handheld copy and its "synchronizing" status text.
    case kExportToDevice:
    case kExportToCard: {
        CVQExportSteps steps(doc, progress, VQText(IDS_DEVICE_SYNCHRONIZING));
        return CVQHandheldCopy(doc, request, steps).Run();
    }
    case kExportToZip:
        // The zip export takes the progress window itself, without a steps object.
        return vq::ExportToZip(
            doc,
            {request.destination, request.zipPassword, request.copyProject, request.copyDownloaded},
            progress);
    case kExportToApp: {
        CVQExportSteps steps(doc, progress, VQText(IDS_EXPORTING));
        CVQAppUpload upload(doc, request, steps);
        const bool sent = upload.Run();
        // No message follows a cancel or a user's stop, so only a real failure is reported, as Run
        // promises.
        if (!sent && !steps.Cancelled() && !upload.StoppedByUser())
            doc.Message(VQText(IDS_UPLOAD_FAILED), VQIcon::Stop);
        return sent;
    }
    // Folder copies and any unknown kind.
    default: {
        CVQExportSteps steps(doc, progress, VQText(IDS_EXPORTING));
        return CVQFolderCopy(doc, request, steps).Run();
    }
    }
}

CVQAutoSync* CVQExportAutoSync::Instance() {
    // A function-local static, made once on first use.
    static CVQExportAutoSync autoSync;
    return &autoSync;
}

void CVQExportAutoSync::Export(CVQDoc& doc) {
    CVQExportRequest request = vq::ExportRequestOf(doc);
    // Kinds other than device and card return without copying anything.
    if (request.kind != kExportToDevice && request.kind != kExportToCard)
        return;
    // Both copy flags are forced on whatever the settings say. No progress window is passed, so
    // the status line shows the progress.
    request.copyProject = true;
    request.copyDownloaded = true;
    CVQExportJob::Run(doc, request);
}
