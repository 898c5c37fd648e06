// The ZIP export: which files go into the archive, under which names, with progress.
#include "core/export/zip_export.h"

#include "core/export/export_steps.h"
#include "core/export/file_copier.h"
#include "core/export/stored_files.h"
#include "core/project/doc.h"
#include "core/project/project_lock.h"
#include "core/resources/string_table.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Collecting the files is quick; writing the archive is the work that the percentage follows.
constexpr int kCollectShare = 5;

// The archive library writes "NAME.zip.XXXXXX" beside the archive and renames it into place; an
// interrupted export leaves it. Only a file of exactly that form that holds a ZIP archive's
// beginning (or nothing yet) is one: a file of the user's of a similar name stays.
bool IsInterruptedArchive(const fs::directory_entry& entry, const std::string& archiveName) {
    const std::string name = entry.path().filename().string();
    if (name.size() != archiveName.size() + 7 || !name.starts_with(archiveName + "."))
        return false;
    const bool random = std::all_of(name.end() - 6, name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    std::error_code ec;
    if (!random || !entry.is_regular_file(ec) || entry.is_symlink(ec))
        return false;
    char start[2] = {};
    std::ifstream in(entry.path(), std::ios::binary);
    return !in.read(start, 2) ? in.gcount() == 0 : start[0] == 'P' && start[1] == 'K';
}

// Called while the archive's lock is held: no export of this program writes it meanwhile.
void RemoveInterruptedArchives(const fs::path& target) {
    const std::string name = target.filename().string();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), ec))
        if (IsInterruptedArchive(entry, name))
            fs::remove(entry.path(), ec);
}

} // namespace

namespace vq {

std::string ArchiveFailureText(const CZipArchive& archive, const std::string& archivePath) {
    const fs::path target(archivePath);
    if (archive.NoRoomLeft())
        return VQFormat(IDS_DISK_FULL_AT, target.parent_path().string().c_str());
    return VQFormat(IDS_ARCHIVE_NOT_WRITTEN, archivePath.c_str(), archive.LastErrorText().c_str());
}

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
    // Two exports to one archive would each remove the other's unfinished file.
    CVQProjectLock targetLock;
    int holder = 0;
    std::string lockError;
    if (ok &&
        targetLock.Acquire(target.string(), holder, lockError) == CVQProjectLock::VQResult::Held) {
        doc.Message(VQFormat(IDS_ARCHIVE_IN_USE, target.string().c_str(), holder,
                             CVQProjectLock::HolderCommand(holder).c_str()),
                    VQIcon::Stop);
        return false;
    }
    if (ok && targetLock.Held())
        RemoveInterruptedArchives(target);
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
        if (progress && !steps.Cancelled()) {
            std::string text = VQText(IDS_FAILED_COPY_PROJECT);
            if (archive.LastError() != VQZipError::None)
                text += '\n' + ArchiveFailureText(archive, target.string());
            doc.Message(text, VQIcon::Stop);
        }
    }
    return ok;
}

} // namespace vq
