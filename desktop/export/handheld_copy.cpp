// The copy for the handheld viewer.
#include "desktop/export/handheld_copy.h"

#include "common/contents_file/contents_file.h"
#include "desktop/export/contents_export.h"
#include "desktop/export/export_steps.h"
#include "desktop/export/page_shrinker.h"
#include "desktop/export/stored_files.h"
#include "desktop/export/temporary_file.h"
#include "desktop/project/doc.h"
#include "desktop/resources/string_table.h"
#include "platform/device_folder.h"
#include "platform/picture_scaler.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Group bits of a node. CopyFiles tests them against fileTypeMask, and CopyOne uses them to decide
// shrinking: pages always when the factor is above 1, pictures only when resizing is on.
constexpr int kGroupHtml = 1;
constexpr int kGroupImage = 2;

// Extension of the file name only, with the dot, so the temporary file keeps the type. Example:
// a/b.tar.gz gives .gz, and a.b/c gives an empty string.
std::string Extension(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

CVQHandheldCopy::CVQHandheldCopy(CVQDoc& doc, const CVQExportRequest& request,
                                 CVQExportSteps& steps)
    : m_doc(doc), m_request(request), m_steps(steps), m_device(request.kind == kExportToDevice) {}

struct CVQHandheldCopy::CVQCopyItem {
    std::string source;
    std::string target; // empty when the stored name leads out of the destination
    int group = 0;
};

// Tells only the first failure, and nothing after a cancel, and always returns false. Because
// m_told stays set, the general failure text from Run never follows a message that names a file.
bool CVQHandheldCopy::Fail(int textId, const std::string& file) {
    if (!m_steps.Cancelled() && !m_told)
        m_doc.Message(file.empty() ? VQText(textId) : VQFormat(textId, file.c_str()), VQIcon::Stop);
    m_told = true;
    return false;
}

// For a device, the device folder must be found and its root must be a directory before the
// destination is mapped to a local path. In both cases the folder is created if missing and must
// be a directory afterwards.
bool CVQHandheldCopy::OpenDestination(std::string& folder) {
    if (m_device) {
        const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(m_request.deviceRoot);
        if (!device)
            return Fail(IDS_DEVICE_NO_ACTIVESYNC);
        std::error_code ec;
        if (!fs::is_directory(device->Root(), ec))
            return Fail(IDS_DEVICE_CANT_CONNECT);
        folder = device->LocalPath(m_request.destination);
    } else {
        folder = m_request.destination;
    }
    std::error_code ec;
    if (!folder.empty())
        fs::create_directories(folder, ec);
    if (folder.empty() || !fs::is_directory(folder, ec))
        return Fail(m_device ? IDS_DEVICE_FAILED_DIR : IDS_DEVICE_CARD_FAILED_DIR);
    return true;
}

bool CVQHandheldCopy::Run() {
    // Example: a reduce factor of 7 becomes 5, and 0 becomes 1; a factor of 1 means no shrinking.
    m_factor = std::clamp(m_request.reduceFactor, 1, 5);
    m_resize = m_factor > 1 && m_request.resizePictures && CVQPictureScaler::Available();
    // Passed as force in Shrunk, so a changed factor rewrites every shrunk file even where its
    // times and size still match the old copy.
    m_newFactor = m_factor != m_request.previousReduceFactor;
    std::string folder;
    if (!OpenDestination(folder))
        return false;
    const std::string projectName = vq::ContentsExportOf(m_doc).projectName;
    // A cancel ends the copy without a message; any other failure of the file loop is told here,
    // unless CopyOne already told one.
    if (!CopyFiles(folder, projectName))
        return m_steps.Cancelled()
                   ? false
                   : Fail(m_device ? IDS_DEVICE_FAILED_FILES : IDS_DEVICE_CARD_FAILED_FILES);
    // The contents file is written only after the file loop has finished without failure.
    return WriteContentsFile(folder, projectName);
}

bool CVQHandheldCopy::CopyFiles(const std::string& folder, const std::string& projectName) {
    const CVQContentsExport how = vq::ContentsExportOf(m_doc);
    std::vector<CVQContentsSource> nodes;
    {
        // The sources are read under the tree lock, and the long copy below runs without holding
        // it.
        std::lock_guard lock(m_doc.TreeLock());
        nodes = vq::ContentsSources(m_doc.Tree());
    }
    const std::string base = CVQContentsWriter::ExportBaseFolder(nodes, how);
    // The contents file of an earlier copy would list files this one is about to replace.
    std::error_code ec;
    // The error is ignored, since a missing file is the normal case.
    fs::remove(fs::path(folder) / (projectName + ".vqx"), ec);

    CVQFileCopier copier(folder);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CVQContentsSource& node = nodes[i];
        // A node is copied only when it has a local file, its group is selected by the mask, and
        // the file still exists as a regular file.
        if (!node.localPath.empty() && (node.group & m_request.fileTypeMask) != 0 &&
            vq::IsRegularFile(node.localPath)) {
            const std::string stored =
                CVQContentsWriter::StoredLocalPath(node.localPath, base, projectName);
            // The target is empty when the stored name leads out of the folder; CopyOne then logs
            // the file as outside.
            const CVQCopyItem item{node.localPath, ResolveContentsPath(stored, folder), node.group};
            if (!CopyOne(copier, item))
                return false;
        }
        // Progress counts every node, copied or not, and a false Step ends the copy.
        if (!m_steps.Step(i + 1, nodes.size()))
            return false;
    }
    return true;
}

bool CVQHandheldCopy::CopyOne(CVQFileCopier& copier, const CVQCopyItem& item) {
    // Example: with factor 3 and resizing off, pages are shrunk but pictures are copied as they
    // are.
    const bool shrink =
        m_factor > 1 && (item.group == kGroupHtml || (item.group == kGroupImage && m_resize));
    VQCopyResult result = VQCopyResult::kOutside;
    if (!item.target.empty())
        result = shrink ? Shrunk(copier, item) : copier.Copy(item.source, item.target);
    switch (result) {
    case VQCopyResult::kCopied:
    case VQCopyResult::kUnchanged:
        return true;
    // Files that are outside or fail to copy are logged and skipped, and the copy goes on.
    case VQCopyResult::kOutside:
        m_doc.Log().Text(VQFormat(IDS_DEVICE_LOG_OUTSIDE, item.source.c_str()));
        return true;
    case VQCopyResult::kFailed:
        m_doc.Log().Text(VQFormat(IDS_DEVICE_ERROR_COPYING, item.source.c_str()));
        return true;
    // A full or removed destination ends the whole copy with a message naming the file.
    case VQCopyResult::kFull:
        return Fail(IDS_DEVICE_TARGET_FULL, item.source);
    case VQCopyResult::kGone:
        return Fail(IDS_DEVICE_TARGET_GONE, item.source);
    }
    return true;
}

VQCopyResult CVQHandheldCopy::Shrunk(CVQFileCopier& copier, const CVQCopyItem& item) {
    // Checked before the temporary file is made, so a file bound outside the destination is never
    // shrunk.
    if (!copier.Inside(item.target))
        return VQCopyResult::kOutside;
    const CVQTemporaryFile temporary(Extension(item.source));
    if (temporary.Path().empty())
        return VQCopyResult::kFailed;
    bool made = false;
    if (item.group == kGroupHtml)
        made = CVQPageShrinker::ShrinkFile(item.source, temporary.Path(), m_factor,
                                           [this] { Pause(); });
    else
        made = CVQPictureScaler::Scale(item.source, temporary.Path(), m_factor);
    // A page that cannot be shrunk is a failed file, which is logged and skipped and never copied
    // at full size.
    if (!made && item.group == kGroupHtml)
        return VQCopyResult::kFailed;
    if (!made) // a picture the library cannot read goes as it is
        return copier.Copy(item.source, item.target);
    // The shrunk file carries the source's times, so that the next export recognises it.
    CVQFileCopier::CopyTimes(item.source, temporary.Path());
    return copier.Copy(temporary.Path(), item.target, m_newFactor);
}

// Shrinking pages is slow work on a large copy: it leaves the desktop some breath, as the
// download's speed level asks.
void CVQHandheldCopy::Pause() const {
    // Example of the sleep: level 1 waits 1025 ms, level 5 waits 580 ms and level 10 waits 25 ms,
    // or not at all when noPacing is set.
    const int level = std::clamp(m_doc.Run().speedLevel.load(), 1, 10);
    if (level == 10 && m_doc.Options().noPacing)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds((10 - level) * 1000 / 9 + 25));
}

bool CVQHandheldCopy::WriteContentsFile(const std::string& folder, const std::string& projectName) {
    const CVQTemporaryFile temporary;
    if (temporary.Path().empty())
        return Fail(IDS_DEVICE_FAILED_TEMP);
    if (!vq::WriteContentsFile(m_doc, temporary.Path(), vq::ContentsExportOf(m_doc)))
        return Fail(IDS_DEVICE_FAILED_CONTENTS);
    // Put in place by a rename, so that a card that fills up leaves no half contents file.
    const std::string target = (fs::path(folder) / (projectName + ".vqx")).string();
    // The .part file lies in the same folder, so the copier's Inside check accepts it; force
    // copies it even if an old part looks the same.
    const std::string part = target + ".part";
    CVQFileCopier copier(folder);
    const VQCopyResult copied = copier.Copy(temporary.Path(), part, true);
    std::error_code ec;
    if (copied == VQCopyResult::kCopied)
        fs::rename(part, target, ec);
    // On a failed copy or rename the part is removed, so no contents file remains, because
    // CopyFiles already removed the earlier one.
    if (copied != VQCopyResult::kCopied || ec) {
        fs::remove(part, ec);
        return Fail(m_device ? IDS_DEVICE_FAILED_COPY_CONTENTS : IDS_DEVICE_CARD_FAILED_CONTENTS);
    }
    return true;
}
