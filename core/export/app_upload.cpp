// The upload to the handheld app.
#include "core/export/app_upload.h"

#include "core/address/text_util.h"
#include "core/export/export_steps.h"
#include "core/export/stored_files.h"
#include "core/export/upload_request.h"
#include "core/net/client.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The answer of the status page lies between these tags.
constexpr std::string_view kOpenTag = "<velloquin_uploads>";
constexpr std::string_view kCloseTag = "</velloquin_uploads>";

long long TickCount() {
    using namespace std::chrono;
    // Milliseconds of the steady clock; they seed both the boundaries and a new upload identifier.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The boundary of one request; a counter keeps two requests of the same millisecond apart.
std::string NextBoundary() {
    // Static and atomic, so it is shared by every call and thread; adding it to the masked tick
    // count keeps two boundaries of the same millisecond apart.
    static std::atomic<int> counter{0};
    return "--VQ-MULTIPARTS-FORM-DATA-" +
           std::to_string(static_cast<int>(TickCount() & 0x7FFFFFFF) + counter++);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The local path relative to the project file's folder, with backslashes as the app expects.
std::string RelativeName(const std::string& path, const std::string& projectPath) {
    const fs::path folder = fs::path(projectPath).parent_path();
    std::string relative = fs::path(path).lexically_relative(folder).string();
    // lexically_relative gives an empty path when the file cannot be expressed from the project's
    // folder; only its file name is sent then.
    if (relative.empty())
        relative = fs::path(path).filename().string();
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    // At most 260 characters are sent.
    return relative.substr(0, 260);
}

} // namespace

CVQAppUpload::CVQAppUpload(CVQDoc& doc, const CVQExportRequest& request, CVQExportSteps& steps)
    : m_doc(doc), m_request(request), m_steps(steps) {}

std::string CVQAppUpload::StatusAddress(const std::string& address) {
    return address + (!address.empty() && address.back() == '/' ? "" : "/") + "status.html";
}

VQAppCheck CVQAppUpload::Check(CVQDoc& doc, const std::string& address) {
    CVQInet inet;
    std::string page;
    // Only a failed fetch counts as unreachable; a page without the tags leaves the value empty.
    if (!inet.FetchToString(StatusAddress(address), doc, page))
        return VQAppCheck::kUnreachable;
    std::string_view value;
    const std::size_t open = page.find(kOpenTag);
    if (open != std::string::npos) {
        const std::size_t start = open + kOpenTag.size();
        const std::size_t close = page.find(kCloseTag, start);
        if (close != std::string::npos)
            value = std::string_view(page).substr(start, close - start);
    }
    // The whole text between the tags must be "yes" in any case; surrounding spaces make it too
    // old.
    return vq::EqualsIgnoreCase(value, "yes") ? VQAppCheck::kAccepts : VQAppCheck::kTooOld;
}

std::string CVQAppUpload::SyncId(CVQDoc& doc) {
    std::string id = doc.Settings()->appSyncId;
    if (!id.empty())
        return id;
    // Stored in the settings and the project marked modified, so later calls and later uploads
    // reuse the same identifier.
    id = std::to_string(static_cast<int>(TickCount() & 0x7FFFFFFF));
    doc.EditSettings([&id](CVQPrjSettings& s) { s.appSyncId = id; });
    doc.SetModified();
    return id;
}

bool CVQAppUpload::UploadFile(const std::string& path, const std::string& relativeName, bool first,
                              int& status) {
    CVQUploadFile file;
    file.title = m_title;
    file.syncId = m_syncId;
    file.relativeName = relativeName;
    file.contentType = CVQInet::ContentTypeForFile(m_doc, path);
    file.bytes = ReadWhole(path);
    file.first = first;
    // Each file gets a request of its own with a fresh boundary.
    const CVQUploadRequest request(file, NextBoundary());
    CVQInet inet;
    const bool sent = inet.Post(m_request.appAddress, m_doc, request.Headers(), request.Body());
    // The HTTP status is taken even after a failed post, for the log line and the question.
    status = inet.HttpStatus();
    return sent;
}

bool CVQAppUpload::Run() {
    m_title = m_doc.Settings()->title;
    m_syncId = SyncId(m_doc);
    const std::vector<std::string> paths = vq::StoredFilePaths(m_doc);
    bool first = true;
    bool allSent = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A path that is not a regular file is skipped but still advances the progress; first
        // stays true until a file is actually posted, so the flag goes with the first file sent.
        if (vq::IsRegularFile(paths[i])) {
            int status = 0;
            const bool sent =
                UploadFile(paths[i], RelativeName(paths[i], m_doc.PathName()), first, status);
            first = false;
            if (!sent) {
                allSent = false;
                m_doc.Log().Text(VQFormat(IDS_UPLOAD_LOG_FAILED, paths[i].c_str(), status));
                const std::string code = VQFormat(IDS_UPLOAD_HTTP_CODE, status);
                const std::string question =
                    VQFormat(IDS_UPLOAD_FILE_FAILED, code.c_str(), paths[i].c_str());
                // Only No ends the upload; any other answer goes on, and Run still returns false
                // at its end.
                if (m_doc.Ask(question, false, VQAnswer::Yes, VQAnswer::Yes) == VQAnswer::No) {
                    m_stoppedByUser = true;
                    return false;
                }
            }
        }
        // A false step ends the upload without setting m_stoppedByUser.
        if (!m_steps.Step(i + 1, paths.size()))
            return false;
    }
    return allSent;
}
