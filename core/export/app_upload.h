// Export kind 10: the project's stored files posted to the handheld app, one request a file,
// each marked with the project's title and its upload identifier.
#pragma once

#include "core/export/export_request.h"

#include <string>

class CVQDoc;
class CVQExportSteps;

enum class VQAppCheck {
    kUnreachable, // the status page could not be fetched
    kTooOld,      // the app does not take project uploads
    kAccepts,
};

class CVQAppUpload {
public:
    CVQAppUpload(CVQDoc& doc, const CVQExportRequest& request, CVQExportSteps& steps);

    // Fetches "status.html" below the address and reads the value between
    // "<velloquin_uploads>" and "</velloquin_uploads>": "yes" in any case accepts.
    static VQAppCheck Check(CVQDoc& doc, const std::string& address);
    // The status page's address: the app's address, a "/" unless it ends with one, "status.html".
    static std::string StatusAddress(const std::string& address);

    // Uploads every stored file that exists, in pre-order. A failed file is logged and the user
    // asked whether to go on. True only when every file went; a cancel ends it without a word.
    bool Run();

    // Whether the user answered No to going on after a failed file (which needs no further word).
    bool StoppedByUser() const { return m_stoppedByUser; }

    // The project's upload identifier, made from the tick count the first time.
    static std::string SyncId(CVQDoc& doc);

private:
    bool UploadFile(const std::string& path, const std::string& relativeName, bool first,
                    int& status);

    CVQDoc& m_doc;
    const CVQExportRequest& m_request;
    CVQExportSteps& m_steps;
    std::string m_title;
    std::string m_syncId;
    bool m_stoppedByUser = false;
};
