// The ZIP export: which files go into the archive, under which names, with progress.
#include "desktop/export/zip_export.h"

#include "desktop/export/export_steps.h"
#include "desktop/export/file_copier.h"
#include "desktop/export/stored_files.h"
#include "desktop/project/doc.h"
#include "desktop/resources/string_table.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Collecting the files is quick; writing the archive is the work that the percentage follows.
constexpr int kCollectShare = 5;

} // namespace

namespace vq {

CVQZipExport ZipExportOf(const CVQDoc& doc) {
    const std::shared_ptr<const CVQPrjSettings> held = doc.Settings();
    const CVQPrjSettings& s = *held;
    return {s.copyPrDirName, s.copyPrZipPassword, s.copyProject != 0, s.copyDownload != 0};
}

bool ExportToZip(CVQDoc& doc, const CVQZipExport& how, CVQExportProgress* progress) {
    if (how.archivePath.empty())
        return false;
    CVQExportSteps steps(doc, progress, VQText(IDS_EXPORTING));
    // The project file and its log at the archive's top; the stored files keep their places
    // below the base folder, as in a folder copy.
    std::vector<std::string> files;
    std::size_t projectFiles = 0;
    bool ok = true;
    if (how.copyProject) {
        ok = IsRegularFile(doc.PathName());
        files.push_back(doc.PathName());
        if (IsRegularFile(doc.Log().Path()))
            files.push_back(doc.Log().Path());
        projectFiles = files.size();
    }
    if (ok && how.copyDownloaded) {
        const std::vector<std::string> stored = StoredFilePaths(doc);
        for (std::size_t i = 0; ok && i < stored.size(); ++i) {
            // A file deleted since the download is left out.
            if (IsRegularFile(stored[i]))
                files.push_back(NormalPath(stored[i]));
            ok = steps.Show(static_cast<int>(kCollectShare * (i + 1) / stored.size()));
        }
    }
    const std::string base =
        SiteBaseFolder(doc,
                       std::vector<std::string>(
                           files.begin() + static_cast<std::ptrdiff_t>(projectFiles), files.end()),
                       how.copyProject);

    std::error_code ec;
    const fs::path target = fs::absolute(how.archivePath, ec);
    if (ok && target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    CZipArchive archive;
    ok = ok && archive.Open(target.string(), CZipArchive::kCreate);
    archive.SetPassword(how.password);
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        const bool projectFile = i < projectFiles;
        ok = archive.AddNewFile(files[i], !projectFile, base);
    }
    archive.SetProgress([&steps](double done) {
        return steps.Show(kCollectShare + static_cast<int>((100 - kCollectShare) * done));
    });
    ok = ok && archive.Close();
    if (!ok) {
        archive.Close(true);
        if (progress && !steps.Cancelled())
            doc.Message(VQText(IDS_FAILED_COPY_PROJECT), VQIcon::Stop);
    }
    return ok;
}

} // namespace vq
