// Export kinds 1 and 2: a copy for the handheld viewer on the device (its folder stand-in) or on a
// storage card in a card reader. The project's files go below <destination>/<project name>/,
// shrunk when the reduce factor asks; the contents file <destination>/<project name>.vqx comes
// last, so that a viewer never lists a file that is not there.
#pragma once

#include "core/export/export_request.h"
#include "core/export/file_copier.h"

#include <cstdint>
#include <optional>
#include <vector>

class CVQDoc;
class CVQExportSteps;
class CVQShrinkPool;

class CVQHandheldCopy {
public:
    CVQHandheldCopy(CVQDoc& doc, const CVQExportRequest& request, CVQExportSteps& steps);

    // Every failure is told (unless cancelled) and ends the copy with false.
    bool Run();

private:
    struct CVQCopyItem;
    static constexpr std::size_t kNotShrunk = static_cast<std::size_t>(-1);
    // Pages up to this size are shrunk in memory on the pool's threads.
    static constexpr std::uintmax_t kPageInMemory = 16u << 20;

    bool Fail(int textId, const std::string& file = {});
    // The message, a blank line and why (the path and the system's reason).
    bool FailWhy(int textId, const std::string& why);
    bool OpenDestination(std::string& folder);
    bool CopyFiles(const std::string& folder, const std::string& projectName);
    std::vector<CVQCopyItem> Items(const std::string& folder, const std::string& projectName,
                                   std::size_t& nodeCount) const;
    bool CopyOne(CVQFileCopier& copier, CVQShrinkPool& pool, const CVQCopyItem& item);
    VQCopyResult Shrunk(CVQFileCopier& copier, CVQShrinkPool& pool, const CVQCopyItem& item);
    std::optional<std::string> ShrinkInMemory(const CVQCopyItem& item) const;
    VQCopyResult ShrinkLargePage(CVQFileCopier& copier, const CVQCopyItem& item);
    void Pause() const;
    bool WriteContentsFile(const std::string& folder, const std::string& projectName);

    CVQDoc& m_doc;
    const CVQExportRequest& m_request;
    CVQExportSteps& m_steps;
    bool m_device;
    int m_factor = 1;
    bool m_resize = false;
    bool m_newFactor = false;
};
