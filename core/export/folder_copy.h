// Export kind 3: the project file with its log, and every stored file, copied into a folder in
// the layout they have on this disk, so that the copy opens and browses from there.
#pragma once

#include "core/export/export_request.h"

class CVQDoc;
class CVQExportSteps;
class CVQFileCopier;

class CVQFolderCopy {
public:
    CVQFolderCopy(CVQDoc& doc, const CVQExportRequest& request, CVQExportSteps& steps);

    // Every failure is told (unless cancelled) and ends the copy with false.
    bool Run();

private:
    bool Fail(int textId, const std::string& file = {});
    bool CopyProjectFiles(const std::string& folder);
    bool CopyDownloaded(const std::string& folder);
    // False when the copy has to end (a full or removed destination).
    bool CopyOne(CVQFileCopier& copier, const std::string& source, const std::string& target);

    CVQDoc& m_doc;
    const CVQExportRequest& m_request;
    CVQExportSteps& m_steps;
};
