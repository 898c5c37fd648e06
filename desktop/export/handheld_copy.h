// Export kinds 1 and 2: a copy for the handheld viewer on the device (its folder stand-in) or on a
// storage card in a card reader. The project's files go below <destination>/<project name>/,
// shrunk when the reduce factor asks; the contents file <destination>/<project name>.vqx comes
// last, so that a viewer never lists a file that is not there.
#pragma once

#include "desktop/export/export_request.h"
#include "desktop/export/file_copier.h"

class CVQDoc;
class CVQExportSteps;

class CVQHandheldCopy {
public:
    CVQHandheldCopy(CVQDoc& doc, const CVQExportRequest& request, CVQExportSteps& steps);

    // Every failure is told (unless cancelled) and ends the copy with false.
    bool Run();

private:
    struct CVQCopyItem;

    bool Fail(int textId, const std::string& file = {});
    bool OpenDestination(std::string& folder);
    bool CopyFiles(const std::string& folder, const std::string& projectName);
    bool CopyOne(CVQFileCopier& copier, const CVQCopyItem& item);
    VQCopyResult Shrunk(CVQFileCopier& copier, const CVQCopyItem& item);
    void Pause() const;
    bool WriteContentsFile(const std::string& folder, const std::string& projectName);

    CVQDoc& m_doc;
    const CVQExportRequest& m_request;
    CVQExportSteps& m_steps;
    bool m_device;
    bool m_told = false; // the failure was told, naming the file
    int m_factor = 1;
    bool m_resize = false;
    bool m_newFactor = false;
};
