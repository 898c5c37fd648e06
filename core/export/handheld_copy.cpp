// The copy for the handheld viewer.
#include "core/export/handheld_copy.h"

#include "common/contents_file/contents_file.h"
#include "core/export/contents_export.h"
#include "core/export/export_steps.h"
#include "core/export/page_shrinker.h"
#include "core/export/shrink_pool.h"
#include "core/export/stored_files.h"
#include "core/export/temporary_file.h"
#include "core/project/doc.h"
#include "core/resources/string_table.h"
#include "platform/card_readers.h"
#include "platform/device_folder.h"
#include "platform/picture_scaler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kGroupHtml = 1;
constexpr int kGroupImage = 2;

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
    std::size_t node = 0;                             // its place in the tree's pre-order
    std::size_t shrunk = CVQHandheldCopy::kNotShrunk; // its number in the shrink pool
};

bool CVQHandheldCopy::Fail(int textId, const std::string& file) {
    return m_steps.Fail(file.empty() ? VQText(textId) : VQFormat(textId, file.c_str()));
}

// The message, a blank line and why: the path and the system's reason.
bool CVQHandheldCopy::FailWhy(int textId, const std::string& why) {
    return m_steps.Fail(VQText(textId) + "\n\n" + why);
}

// The destination is made below the device's folder or the card's mount point, never the
// folder or the mount point itself: a device or card that is not there is told, not faked by
// an empty folder on the desktop's disk.
bool CVQHandheldCopy::OpenDestination(std::string& folder) {
    std::string within;
    if (m_device) {
        const std::optional<CVQDeviceFolder> device = CVQDeviceFolder::Find(m_request.deviceRoot);
        if (!device)
            return Fail(IDS_DEVICE_NO_FOLDER);
        within = device->Root();
        if (const int error = CVQCardReaders::Unusable(within))
            return FailWhy(IDS_DEVICE_CANT_CONNECT, VQFormat(IDS_EXPORT_FOLDER_UNUSABLE,
                                                             within.c_str(), std::strerror(error)));
        folder = device->LocalPath(m_request.destination);
    } else {
        if (m_request.destination.empty())
            return FailWhy(IDS_DEVICE_CARD_FAILED_DIR, VQText(IDS_DEVICE_NO_READER));
        folder = vq::NormalPath(m_request.destination);
        within = fs::path(folder).parent_path().string();
    }
    if (const std::string why = vq::MakeFolder(folder, within); !why.empty())
        return FailWhy(m_device ? IDS_DEVICE_FAILED_DIR : IDS_DEVICE_CARD_FAILED_DIR, why);
    return true;
}

bool CVQHandheldCopy::Run() {
    m_factor = std::clamp(m_request.reduceFactor, 1, 5);
    m_resize = m_factor > 1 && m_request.resizePictures && CVQPictureScaler::Available();
    m_newFactor = m_factor != m_request.previousReduceFactor;
    std::string folder;
    if (!OpenDestination(folder))
        return false;
    const std::string projectName = vq::ContentsExportOf(m_doc).projectName;
    if (!CopyFiles(folder, projectName))
        return m_steps.Cancelled()
                   ? false
                   : Fail(m_device ? IDS_DEVICE_FAILED_FILES : IDS_DEVICE_CARD_FAILED_FILES);
    return WriteContentsFile(folder, projectName);
}

// The stored files the copy takes, in the tree's pre-order, with the pages and pictures to be
// shrunk numbered for the shrink pool.
std::vector<CVQHandheldCopy::CVQCopyItem> CVQHandheldCopy::Items(const std::string& folder,
                                                                 const std::string& projectName,
                                                                 std::size_t& nodeCount) const {
    const CVQContentsExport how = vq::ContentsExportOf(m_doc);
    std::vector<CVQContentsSource> nodes;
    {
        std::lock_guard lock(m_doc.TreeLock());
        nodes = vq::ContentsSources(m_doc.Tree());
    }
    nodeCount = nodes.size();
    const std::string base = CVQContentsWriter::ExportBaseFolder(nodes, how);
    const CVQFileCopier copier(folder);
    std::vector<CVQCopyItem> items;
    std::size_t shrunk = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CVQContentsSource& node = nodes[i];
        if (node.localPath.empty() || (node.group & m_request.fileTypeMask) == 0 ||
            !vq::IsRegularFile(node.localPath))
            continue;
        const std::string stored =
            CVQContentsWriter::StoredLocalPath(node.localPath, base, projectName);
        CVQCopyItem item{node.localPath, ResolveContentsPath(stored, folder), node.group, i};
        const bool shrink =
            m_factor > 1 && (item.group == kGroupHtml || (item.group == kGroupImage && m_resize));
        if (shrink && !item.target.empty() && copier.Inside(item.target) &&
            (item.group == kGroupImage || vq::FileSize(item.source) <= kPageInMemory))
            item.shrunk = shrunk++;
        items.push_back(std::move(item));
    }
    return items;
}

bool CVQHandheldCopy::CopyFiles(const std::string& folder, const std::string& projectName) {
    std::size_t nodeCount = 0;
    const std::vector<CVQCopyItem> items = Items(folder, projectName, nodeCount);
    // The contents file of an earlier copy would list files this one is about to replace.
    std::error_code ec;
    fs::remove(fs::path(folder) / (projectName + ".vqx"), ec);

    std::vector<const CVQCopyItem*> shrunk;
    for (const CVQCopyItem& item : items)
        if (item.shrunk != kNotShrunk)
            shrunk.push_back(&item);
    CVQShrinkPool pool(shrunk.size(), m_request.shrinkThreads,
                       [this, &shrunk](std::size_t i) { return ShrinkInMemory(*shrunk[i]); });
    CVQFileCopier copier(folder);
    auto item = items.begin();
    for (std::size_t node = 0; node < nodeCount; ++node) {
        if (item != items.end() && item->node == node && !CopyOne(copier, pool, *item++))
            return false;
        if (!m_steps.Step(node + 1, nodeCount))
            return false;
    }
    return true;
}

bool CVQHandheldCopy::CopyOne(CVQFileCopier& copier, CVQShrinkPool& pool, const CVQCopyItem& item) {
    const bool shrink =
        m_factor > 1 && (item.group == kGroupHtml || (item.group == kGroupImage && m_resize));
    VQCopyResult result = VQCopyResult::kOutside;
    if (!item.target.empty())
        result = shrink ? Shrunk(copier, pool, item) : copier.Copy(item.source, item.target);
    switch (result) {
    case VQCopyResult::kCopied:
    case VQCopyResult::kUnchanged:
    case VQCopyResult::kNoSource: // gone since the copy started
        return true;
    case VQCopyResult::kOutside:
        m_doc.Log().Text(VQFormat(IDS_DEVICE_LOG_OUTSIDE, item.source.c_str()));
        return true;
    case VQCopyResult::kFailed:
        m_doc.Log().Text(VQFormat(IDS_DEVICE_ERROR_COPYING, item.source.c_str()));
        return true;
    case VQCopyResult::kFull:
        return Fail(IDS_DEVICE_TARGET_FULL, item.source);
    case VQCopyResult::kGone:
        return Fail(IDS_DEVICE_TARGET_GONE, item.source);
    }
    return true;
}

// Runs on the shrink pool's threads: reads only the item and the pause's settings.
std::optional<std::string> CVQHandheldCopy::ShrinkInMemory(const CVQCopyItem& item) const {
    std::string bytes;
    if (item.group == kGroupImage)
        return CVQPictureScaler::Scale(item.source, m_factor, item.target, bytes)
                   ? std::optional<std::string>(std::move(bytes))
                   : std::nullopt;
    if (!vq::ReadWholeFile(item.source, bytes))
        return std::nullopt;
    return CVQPageShrinker::Shrink(bytes, m_factor, [this] { Pause(); });
}

VQCopyResult CVQHandheldCopy::Shrunk(CVQFileCopier& copier, CVQShrinkPool& pool,
                                     const CVQCopyItem& item) {
    if (!copier.Inside(item.target))
        return VQCopyResult::kOutside;
    if (item.shrunk == kNotShrunk)
        return ShrinkLargePage(copier, item);
    const std::optional<std::string> bytes = pool.Take(item.shrunk);
    if (!bytes && item.group == kGroupHtml)
        return VQCopyResult::kFailed;
    if (!bytes) // a picture the library cannot read goes as it is
        return copier.Copy(item.source, item.target);
    // The shrunk file carries the source's times, so that the next export recognises it.
    return copier.CopyData(*bytes, item.source, item.target, m_newFactor);
}

// A page too large to hold in memory is shrunk through a temporary file.
VQCopyResult CVQHandheldCopy::ShrinkLargePage(CVQFileCopier& copier, const CVQCopyItem& item) {
    const CVQTemporaryFile temporary(Extension(item.source));
    if (temporary.Path().empty() ||
        !CVQPageShrinker::ShrinkFile(item.source, temporary.Path(), m_factor, [this] { Pause(); }))
        return VQCopyResult::kFailed;
    CVQFileCopier::CopyTimes(item.source, temporary.Path());
    return copier.Copy(temporary.Path(), item.target, m_newFactor);
}

// Shrinking pages is slow work on a large copy: it leaves the desktop some breath, as the
// download's speed level asks.
void CVQHandheldCopy::Pause() const {
    const int level = std::clamp(m_doc.Run().speedLevel.load(), 1, 10);
    if (level == 10 && m_doc.Options().noPacing)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds((10 - level) * 1000 / 9 + 25));
}

bool CVQHandheldCopy::WriteContentsFile(const std::string& folder, const std::string& projectName) {
    // Written beside its place and renamed into it, so that a card that fills up leaves no half
    // contents file; a link planted under the name is removed, never followed.
    const std::string target = (fs::path(folder) / (projectName + ".vqx")).string();
    const std::string part = target + ".part";
    std::error_code ec;
    fs::remove(part, ec);
    errno = 0;
    if (!vq::WriteContentsFile(m_doc, part, vq::ContentsExportOf(m_doc))) {
        const int error = errno ? errno : EIO;
        ec = std::error_code(error, std::generic_category());
    } else {
        fs::rename(part, target, ec);
    }
    if (!ec)
        return true;
    std::error_code ignored;
    fs::remove(part, ignored);
    return FailWhy(m_device ? IDS_DEVICE_FAILED_COPY_CONTENTS : IDS_DEVICE_CARD_FAILED_CONTENTS,
                   VQFormat(IDS_EXPORT_FILE_NOT_WRITTEN, target.c_str(), ec.message().c_str()));
}
