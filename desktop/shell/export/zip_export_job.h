// The ZIP export run from the window: the archive written on a thread of its own while a modal
// progress window shows how far it got and offers Cancel. A cancelled or failed export leaves no
// archive behind (whatever was there before stays).
#pragma once

#include "desktop/export/zip_export.h"

class CVQDoc;
class QWidget;

class CVQZipExportJob {
public:
    enum class VQResult { kWritten, kCancelled, kFailed };

    // The export's failure message, if any, comes through the project's observer.
    static VQResult Run(CVQDoc& doc, const CVQZipExport& how, QWidget* parent);
};
