// The export job: one export of a project, of any kind, with its progress and its messages.
// It runs on the caller's thread; a window runs it on a thread of its own behind a progress
// window, AutoSync on the download's control thread with the status line showing the progress.
#pragma once

#include "core/engine/engine_hooks.h"
#include "core/export/export_request.h"

class CVQDoc;
class CVQExportProgress;

class CVQExportJob {
public:
    // Runs the export the request describes; false when it failed (after its message) or was
    // cancelled (without one). Without a progress window the status line shows the progress
    // and the download's stop request cancels.
    static bool Run(CVQDoc& doc, const CVQExportRequest& request,
                    CVQExportProgress* progress = nullptr);
};

// AutoSync: after a download the project is copied to the device or the card its settings
// choose (kinds 1 and 2 only), both copy flags on, without a progress window.
class CVQExportAutoSync : public CVQAutoSync {
public:
    // The one a download's hooks point to (it keeps no state).
    static CVQAutoSync* Instance();
    void Export(CVQDoc& doc) override;
};
