// The copy to a folder.
#include "core/export/folder_copy.h"

#include "core/address/text_util.h"
#include "core/export/export_steps.h"
#include "core/export/file_copier.h"
#include "core/export/stored_files.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

// Keeps references to the document, the request and the steps, so all three must outlive this
// object.
CVQFolderCopy::CVQFolderCopy(CVQDoc& doc, const CVQExportRequest& request, CVQExportSteps& steps)
    : m_doc(doc), m_request(request), m_steps(steps) {}

bool CVQFolderCopy::Fail(int textId, const std::string& file) {
    // The message names the file only when one is given. Callers return this result as their own.
    return m_steps.Fail(file.empty() ? VQText(textId) : VQFormat(textId, file.c_str()));
}

bool CVQFolderCopy::Run() {
    // An empty destination fails before any folder is made.
    if (m_request.destination.empty())
        return Fail(IDS_DEVICE_FAILED_DOWNLOADED);
    const std::string folder = vq::NormalPath(m_request.destination);
    // MakeFolder returns an empty string on success, otherwise the reason, which goes after a
    // blank line below the general message.
    if (const std::string why = vq::MakeFolder(folder); !why.empty())
        return m_steps.Fail(VQText(IDS_DEVICE_FAILED_DOWNLOADED) + "\n\n" + why);
    // The project file goes first. A failure there has already been told by Fail, so only false is
    // passed on.
    if (m_request.copyProject && !CopyProjectFiles(folder))
        return false;
    if (m_request.copyDownloaded && !CopyDownloaded(folder))
        return m_steps.Cancelled() ? false : Fail(IDS_DEVICE_FAILED_DOWNLOADED);
    return true;
}

bool CVQFolderCopy::CopyProjectFiles(const std::string& folder) {
    const std::string project = vq::NormalPath(m_doc.PathName());
    const std::string target = (fs::path(folder) / fs::path(project).filename()).string();
    // For example, project /a/p.vqp copied to folder /a gives target /a/p.vqp. Paths are compared
    // without regard to case, so the copy is refused rather than written over its own source.
    if (vq::EqualsIgnoreCase(target, project))
        return Fail(IDS_DEVICE_ORIGINAL_LOCATION);
    // The copier takes no link as a source: a project file reached through one is copied from
    // where it lies.
    std::error_code ec;
    // When the project file cannot be resolved, for example because it is missing, ec is set and
    // the copy fails below.
    const std::string projectFile = fs::canonical(project, ec).string();
    CVQFileCopier copier(folder);
    // Only kCopied counts here; any other result, kUnchanged included, fails the project copy.
    if (ec || copier.Copy(projectFile, target, true) != VQCopyResult::kCopied)
        return Fail(IDS_DEVICE_FAILED_PROJECT_FILES);
    const std::string log = m_doc.Log().Path();
    // The log is copied only when it exists, and its result is ignored, so a missing or failed log
    // never stops the export.
    if (vq::IsRegularFile(log))
        copier.Copy(log, (fs::path(folder) / fs::path(log).filename()).string(), true);
    return true;
}

// The files keep their places below the base folder, as in a ZIP export.
bool CVQFolderCopy::CopyDownloaded(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& path : vq::StoredFilePaths(m_doc))
        files.push_back(vq::NormalPath(path));
    const std::string base = vq::SiteBaseFolder(m_doc, files, m_request.copyProject);
    CVQFileCopier copier(folder);
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file is taken to begin with base. With base /s/ and file /s/a/b.html, the target is
        // prefix + a/b.html. The short-circuit skips Step after a failed file, and a false from
        // Step ends the loop as a cancel.
        if (!CopyOne(copier, files[i], prefix + files[i].substr(base.size())) ||
            !m_steps.Step(i + 1, files.size()))
            return false;
    }
    return true;
}

bool CVQFolderCopy::CopyOne(CVQFileCopier& copier, const std::string& source,
                            const std::string& target) {
    // A missing source counts as done. Outside and failed files are only logged, while a full or
    // removed destination ends the copy.
    switch (copier.Copy(source, target)) {
    case VQCopyResult::kCopied:
    case VQCopyResult::kUnchanged:
    case VQCopyResult::kNoSource: // a file the copy no longer has
        return true;
    case VQCopyResult::kOutside:
        m_doc.Log().Text(VQFormat(IDS_DEVICE_LOG_OUTSIDE, source.c_str()));
        return true;
    case VQCopyResult::kFailed:
        m_doc.Log().Text(VQFormat(IDS_DEVICE_ERROR_COPYING, source.c_str()));
        return true;
    case VQCopyResult::kFull:
        return Fail(IDS_DEVICE_TARGET_FULL, source);
    case VQCopyResult::kGone:
        return Fail(IDS_DEVICE_TARGET_GONE, source);
    }
    // Reached only for a result not listed above, which counts as done.
    return true;
}
